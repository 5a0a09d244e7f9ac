#include "Directories.h"

#include "app/Profile.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

namespace {

const QString workspaceSection = QStringLiteral("Workspace");

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

// The preferred folder, unless the installation tree it lies in is shared or cannot be written (judged by its
// nearest existing folder); then the per-user fallback.
QString usableFolder(const QString &preferred, const QString &fallback, Directories::Tree tree)
{
    if (tree == Directories::Tree::Shared)
        return fallback;
    QFileInfo existing(preferred);
    while (!existing.exists() && !existing.isRoot())
        existing.setFile(existing.path());
    return ToolsFolders::isWritableFolder(existing.filePath()) ? preferred : fallback;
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

Directories::Directories(QString root, QString userDataFolder, Tree tree)
    : m_root(std::move(root))
    , m_tree(tree)
    , m_userDataFolder(std::move(userDataFolder))
    , m_personalTools(m_userDataFolder + QStringLiteral("/Tools"))
    , m_tools(m_root + QStringLiteral("/Tools"))
    , m_documents(m_root + QStringLiteral("/Documents"))
    , m_library(m_root + QStringLiteral("/Library"))
    , m_layout(m_root + QStringLiteral("/Layout"))
    , m_data(usableFolder(m_root + QStringLiteral("/Ide/Data"), m_userDataFolder + QStringLiteral("/Data"), tree))
    , m_myProjects(
          usableFolder(m_root + QStringLiteral("/MyProjects"), m_userDataFolder + QStringLiteral("/MyProjects"), tree))
{
    if (m_tree == Tree::Private)
        for (const QString *folder : {&m_tools, &m_documents, &m_library})
            ensureDirectory(*folder);
    // The per-user fallback may need its parents; the default below the root is one level, like the others.
    if (m_data.startsWith(m_root + u'/'))
        ensureDirectory(m_data);
    else
        makeUserFolder(m_data);
    makeUserFolder(m_personalTools);
}

QString Directories::installedRoot(const QString &executableFolder, Tree &tree)
{
    const QDir beside(executableFolder);
    const bool ownTree = beside.exists(QStringLiteral("Ide"));
    tree = ownTree ? Tree::Private : Tree::Shared;
    return ownTree ? beside.absolutePath() : QDir::cleanPath(beside.absoluteFilePath(QStringLiteral("../share/tovan")));
}

void Directories::makeUserFolder(const QString &path)
{
    // A folder that is there (also through a symbolic link) is the user's and stays as it is; a link that leads
    // nowhere is left alone too, and the folder is simply missing.
    if (QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
        return;
    if (QDir().mkpath(path))
        m_madeUserFolders.append(path);
}

QString Directories::masterIniPath() const
{
    return m_root + QStringLiteral("/Ide/master.ini");
}

QString Directories::helpFilePath() const
{
    return m_root + QStringLiteral("/Ide/Help/index.html");
}

bool Directories::configure(const Profile &userProfile, Prompt &prompt, OutputSink &output)
{
    if (!m_madeUserFolders.isEmpty())
        output.output(QStringLiteral("Notice: made your own folders in \"%1\": %2\r\n")
                          .arg(m_userDataFolder, m_madeUserFolders.join(QStringLiteral(", "))),
                      OutputKind::Text);
    m_madeUserFolders.clear();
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

    if (!checkTools(checked(configured("ToolsPath", m_tools)), prompt))
        return false;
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
        if (!value.isEmpty() && !ensureFolder(*entry.folder))
            prompt.tell(invalidPathMessage(QLatin1StringView(entry.name), *entry.folder, false));
    }
    // Layout documents are looked for only when one is opened; the path is taken as it stands.
    m_layout = resolve(configured("LayoutPath", m_layout));
    m_data = checked(configured("DataPath", m_data));
    if (!ensureFolder(m_data)) {
        prompt.tell(invalidPathMessage(QStringLiteral("Data"), m_data, true));
        return false;
    }
    return true;
}

bool Directories::ensureFolder(const QString &path) const
{
    // A shared tree is only read: what is missing there is a damaged installation, not something to mend.
    if (m_tree == Tree::Shared && path.startsWith(m_root + u'/'))
        return QFileInfo(path).isDir();
    return ensureDirectory(path);
}

bool Directories::checkTools(const QString &configuredPath, Prompt &prompt)
{
    m_tools = configuredPath;
    if (ensureFolder(m_tools))
        return true;
    // The user's own scripts still run without the shipped ones.
    if (m_tree == Tree::Shared && m_tools.startsWith(m_root + u'/') && QFileInfo(m_personalTools).isDir()) {
        prompt.tell(invalidPathMessage(QStringLiteral("Tools"), m_tools, false)
                    + QStringLiteral(" - only your own scripts in \"%1\" are available").arg(m_personalTools));
        return true;
    }
    prompt.tell(invalidPathMessage(QStringLiteral("Tools"), m_tools, true));
    return false;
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
