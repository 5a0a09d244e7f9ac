#include "Directories.h"

#include "app/Profile.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace tovan {

namespace {

const QString workspaceSection = QStringLiteral("Workspace");

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool isWritableFolder(const QString &path)
{
    return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The preferred folder, unless the installation tree it lies in cannot be written (judged by its nearest existing
// folder); then the per-user fallback.
QString usableFolder(const QString &preferred, const QString &fallback)
{
    QFileInfo existing(preferred);
    while (!existing.exists() && !existing.isRoot())
        existing.setFile(existing.path());
    return isWritableFolder(existing.filePath()) ? preferred : fallback;
}

// Creates one missing level, as the configuration names it; returns whether the directory now exists.
bool ensureDirectory(const QString &path)
{
    if (QFileInfo(path).isDir())
        return true;
    return !path.isEmpty() && QDir().mkdir(path) && QFileInfo(path).isDir();
}

QString invalidPathMessage(const QString &name, const QString &path, bool fatal)
{
    return QStringLiteral("The %1 Path, \"%2\", is not a valid path%3")
        .arg(name, path, fatal ? QStringLiteral(" - Program terminating") : QString());
}

} // namespace

Directories::Directories(QString root, QString userDataFolder)
    : m_root(std::move(root))
    , m_tools(m_root + QStringLiteral("/Tools"))
    , m_documents(m_root + QStringLiteral("/Documents"))
    , m_library(m_root + QStringLiteral("/Library"))
    , m_layout(m_root + QStringLiteral("/Layout"))
    , m_data(usableFolder(m_root + QStringLiteral("/Ide/Data"), userDataFolder + QStringLiteral("/Data")))
    , m_myProjects(usableFolder(m_root + QStringLiteral("/MyProjects"), userDataFolder + QStringLiteral("/MyProjects")))
{
    for (const QString *folder : {&m_tools, &m_documents, &m_library})
        ensureDirectory(*folder);
    // The per-user fallback may need its parents; the default below the root is one level, like the others.
    if (m_data.startsWith(m_root + u'/'))
        ensureDirectory(m_data);
    else
        QDir().mkpath(m_data);
}

QString Directories::masterIniPath() const
{
    return m_root + QStringLiteral("/Ide/master.ini");
}

QString Directories::helpFilePath() const
{
    return m_root + QStringLiteral("/Ide/Editors.hlp");
}

bool Directories::configure(const Profile &userProfile, Prompt &prompt, OutputSink &output)
{
    if (!QFileInfo::exists(masterIniPath()))
        return readFrom(userProfile, prompt);
    Profile masterIni(masterIniPath());
    masterIni.load(output); // a damaged file reads as empty: every directory keeps its default
    return readFrom(masterIni, prompt);
}

bool Directories::readFrom(const Profile &source, Prompt &prompt)
{
    const auto configured = [&](const char *key, const QString &current) {
        return source.readString(workspaceSection, QLatin1StringView(key), current);
    };
    const auto checked = [&](const QString &value) { return resolve(stripTrailingSeparator(mapUncPrefix(value))); };

    m_tools = checked(configured("ToolsPath", m_tools));
    if (!ensureDirectory(m_tools)) {
        prompt.tell(invalidPathMessage(QStringLiteral("Tools"), m_tools, true));
        return false;
    }
    struct OptionalFolder {
        const char *key;
        QString *folder;
        const char *name;
    };
    // Documents and Library are not required: an empty value is kept untested, a bad one is only reported.
    for (const OptionalFolder &entry : {OptionalFolder{"DocsPath", &m_documents, "Documents"},
                                        OptionalFolder{"LibraryPath", &m_library, "Library"}}) {
        const QString value = configured(entry.key, *entry.folder);
        *entry.folder = value.isEmpty() ? value : checked(value);
        if (!value.isEmpty() && !ensureDirectory(*entry.folder))
            prompt.tell(invalidPathMessage(QLatin1StringView(entry.name), *entry.folder, false));
    }
    // Layout documents are looked for only when one is opened; the path is taken as it stands.
    m_layout = resolve(configured("LayoutPath", m_layout));
    m_data = checked(configured("DataPath", m_data));
    if (!ensureDirectory(m_data)) {
        prompt.tell(invalidPathMessage(QStringLiteral("Data"), m_data, true));
        return false;
    }
    return true;
}

QString Directories::resolve(const QString &configured) const
{
    QString path = configured;
    path.replace(u'\\', u'/');
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    return m_root + u'/' + path;
}

QString Directories::mapUncPrefix(const QString &path)
{
    return path;
}

QString Directories::stripTrailingSeparator(const QString &path)
{
    if (path.size() < 2 || !isSeparator(path.back()))
        return path;
    return path.chopped(1);
}

} // namespace tovan
