/*
 * Runs the single open project through creation, opening, saving and closing. It reads and writes
 * the bytes with projectfile, wraps the content in a CWorkspaceDoc, and reports problems to the
 * OutputSink. The hooks run event scripts and supply or restore editor windows. An event script
 * can close the project, so save and close check m_project again after each runEvent. A file stamp
 * taken at open and at save lets save notice a change made by another program. Each file is
 * written through QSaveFile, which replaces the target only on commit.
 */
#include "ProjectSession.h"

#include "platform/OutputSink.h"
#include "workspace/ProjectPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tovan {

ProjectSession::ProjectSession(const ObjectRecordRegistry &registry, OutputSink &output, ProjectHooks &hooks,
                               QObject *parent)
    : QObject(parent), m_registry(registry), m_output(output), m_hooks(hooks)
{
}

ProjectSession::~ProjectSession() = default;

void ProjectSession::error(const QString &path, const QString &what)
{
    m_output.output(QStringLiteral("Error: Project file \"") + path + QStringLiteral("\" ") + what);
}

bool ProjectSession::newProject(const QString &path)
{
    // Normalised and made absolute so that the same file reached through different spellings
    // compares equal in openProject.
    const QString file = QFileInfo(projectpaths::normalised(path)).absoluteFilePath();
    if (QFileInfo::exists(file)) {
        error(file, QStringLiteral("exists already; it was not replaced"));
        return false;
    }
    if (!QDir().mkpath(projectpaths::directoryOf(file))) {
        error(file, QStringLiteral("cannot be created: its folder cannot be made"));
        return false;
    }
    // A valid empty project from the start, so that a project never filled still opens.
    QSaveFile empty(file);
    // write returns a negative count on failure; commit is the step that replaces the file.
    if (!empty.open(QIODevice::WriteOnly)
        || empty.write(projectfile::write(ProjectContent(), projectpaths::directoryOf(file), m_registry)) < 0
        || !empty.commit()) {
        error(file, QStringLiteral("cannot be created: ") + empty.errorString());
        return false;
    }
    // The old project is closed (and saved) only once the new file exists, so a failed creation
    // keeps it open.
    if (m_project)
        close();
    adopt(file, ProjectContent());
    m_project->setStamp(FileStamp::of(file));
    m_hooks.runEvent(ProjectEvent::NewProject);
    return true;
}

bool ProjectSession::openProject(const QString &path)
{
    const QString file = QFileInfo(projectpaths::normalised(path)).absoluteFilePath();
    // Reopening the open project succeeds without rereading it, so its unsaved changes stay.
    if (m_project && m_project->path() == file)
        return true;
    const QFileInfo info(file);
    if (info.isDir()) {
        error(file, QStringLiteral("cannot be read at byte offset 0: it is a folder"));
        return false;
    }
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        error(file, QStringLiteral("cannot be read at byte offset 0: ") + input.errorString());
        return false;
    }
    const QByteArray bytes = input.readAll();
    // The stamp is taken just after the bytes are read, so a later change by another program
    // differs from it at save time.
    const std::optional<FileStamp> stamp = FileStamp::of(file);
    projectfile::ReadResult read = projectfile::read(bytes, projectpaths::directoryOf(file), m_registry);
    if (!read.content) {
        error(file, QStringLiteral("is damaged at byte offset %1: %2").arg(read.damageOffset).arg(read.damage));
        return false;
    }
    for (const QString &warning : read.warnings)
        m_output.output(warning);
    if (m_project)
        close();
    // Copied before the content is moved into the document, whose moved-from source cannot be
    // relied on afterwards.
    const std::vector<OpenEditorEntry> editors = read.content->editors;
    const bool maximized = read.content->maximized;
    adopt(file, std::move(*read.content));
    m_project->setStamp(stamp);
    reportLoadWarnings();
    m_hooks.restoreEditors(editors, maximized);
    return true;
}

void ProjectSession::adopt(const QString &path, ProjectContent content)
{
    // The document calls back into this session, which owns it through m_project. A refused change
    // runs the ModifyReadOnly event, and a flipped modified flag emits changed().
    m_project = std::make_unique<CWorkspaceDoc>(
        path, std::move(content), [this] { m_hooks.runEvent(ProjectEvent::ModifyReadOnly); },
        [this] { emit changed(); });
    // Marked modified from the start, so that closing saves what the folders now hold.
    m_project->setModified(true);
    // Emitted after m_project is set, so slots already see the new project through current().
    emit opened(path);
}

void ProjectSession::reportLoadWarnings()
{
    for (const std::shared_ptr<CXPackage> &package : m_project->packages()) {
        const auto missingFolder = [&](const char *which, const QString &folder) {
            if (!QFileInfo(folder).isDir())
                m_output.output(QStringLiteral("Warning: ") + QLatin1StringView(which) + QStringLiteral(" path \"")
                                    + folder + QStringLiteral("\" not found for package \"") + package->name()
                                    + QStringLiteral("\""),
                                OutputKind::Line);
        };
        missingFolder("Source", package->sourcePath());
        missingFolder("Destination", package->destinationPath());
        package->dropMissingFiles([&](const QString &path) {
            m_output.output(QStringLiteral("Item \"") + path + QStringLiteral("\" not found for package \"")
                            + package->name() + QStringLiteral("\" Item has been removed from the file list."));
        });
    }
}

std::vector<JavaProjectPackage> ProjectSession::packages() const
{
    // Empty when no project is open; otherwise in the project's package order.
    std::vector<JavaProjectPackage> packages;
    if (m_project)
        for (const std::shared_ptr<CXPackage> &package : m_project->packages())
            packages.push_back({package->sourceRoot(), package->sourcePath(), package->packageType()});
    return packages;
}

bool ProjectSession::save()
{
    if (!m_project || m_project->isReadOnly())
        return false;
    m_hooks.runEvent(ProjectEvent::SaveProject);
    if (!m_project)
        return false; // the event script closed it
    const QString file = m_project->path();
    const std::optional<FileStamp> onDisk = FileStamp::of(file);
    // The user is asked only when both stamps are known and differ. A missing file or unknown
    // stamp writes without asking.
    if (onDisk && m_project->stamp() && *onDisk != *m_project->stamp() && !m_hooks.allowOverwriteChangedFile(file)) {
        m_output.output(QStringLiteral("Warning: Project file \"") + file
                        + QStringLiteral("\" was changed by another program; it was not overwritten"));
        return false;
    }
    bool maximized = true;
    // Stored just before writing, so the file holds the editor windows open now; the hook sets
    // maximized.
    m_project->setEditors(m_hooks.openEditors(maximized), maximized);
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly)
        || output.write(projectfile::write(m_project->content(), m_project->directory(), m_registry)) < 0
        || !output.commit()) {
        error(file, QStringLiteral("cannot be written: ") + output.errorString());
        return false;
    }
    // A fresh stamp, so the next save compares against this write and not the one at open.
    m_project->setStamp(FileStamp::of(file));
    m_project->setModified(false);
    return true;
}

bool ProjectSession::close()
{
    if (!m_project)
        return false;
    // The result of save is not checked: a failed save still closes the project.
    if (!m_project->isReadOnly())
        save();
    m_hooks.runEvent(ProjectEvent::CloseProject);
    // The close event script may already have closed the project, which still counts as closed.
    if (!m_project)
        return true;
    const QString path = m_project->path();
    // The path is copied first because the document is destroyed here. Slots of closed() then see
    // no current project.
    m_project.reset();
    emit closed(path);
    return true;
}

} // namespace tovan
