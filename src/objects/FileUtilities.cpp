/*
 * Gives scripts a FileUtilities object for path operations that aren't tied to one File: moving,
 * renaming, copying and deleting on disk, the working directory, configured folders, backup names
 * and folder search. Each path argument goes through FileArgument, which accepts a File object or
 * text. Moves, renames and copies share transfer, which refuses paths open in an editor and
 * reports each failure as a text line when an output exists; the script only gets false. search
 * walks folders recursively and returns a list of new File objects.
 */
#include "FileUtilities.h"

#include "app/Directories.h"
#include "editor/EditorsDoc.h"
#include "objects/Host.h"
#include "objects/List.h"
#include "objects/OpenDocuments.h"
#include "platform/DiskOperations.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"
#include "search/FileMask.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

namespace {

QString posix(QString path)
{
    return path.replace(u'\\', u'/');
}

// A "file" argument: a path, or a File object (an empty text takes a File's path).
struct FileArgument
{
    using Type = QString;
    // A File object gives its stored path. Any other argument is read as optional text, empty when
    // missing, with "\" turned into "/".
    std::optional<QString> convert(ScriptArguments &args, int position) const
    {
        if (const auto file = std::dynamic_pointer_cast<CXFile>(args.at(position).object()))
            return file->path();
        return posix(args.optionalString(position, QString()));
    }
};

void searchFolder(const QString &folder, const FileMask &mask, bool files, int depthLeft, CXList &found,
                  const FileObjectServices &services)
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Links to folders are neither matched nor entered, so recursion never follows a link. In
        // file mode, anything that isn't a folder, links to files included, is matched by its
        // UTF-8 name.
        const bool isFolder = entry.isDir() && !entry.isSymLink();
        if (files ? !entry.isDir() : isFolder)
            if (mask.matches(entry.fileName().toUtf8()))
                found.addTail(ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(entry.filePath(), services))));
        // depthLeft 1 stops at this folder. A depthLeft of 0 goes negative at each level and never
        // reaches 1, so the search has no limit. Depth 2 covers this folder and one level below.
        if (isFolder && depthLeft != 1)
            searchFolder(entry.filePath(), mask, files, depthLeft - 1, found, services);
    }
}

} // namespace

CXFileUtilities::CXFileUtilities(ConfiguredFolders folders, FileObjectServices services)
    : m_folders(std::move(folders)), m_services(std::move(services))
{
}

void CXFileUtilities::report(const QString &line) const
{
    if (m_services.output)
        m_services.output->output(line + QStringLiteral("\r\n"), OutputKind::Text);
}

bool CXFileUtilities::refusesOpened(const QString &path, const char *verb) const
{
    if (!isCurrentlyOpened(m_services.documents, path))
        return false;
    report(QStringLiteral("Error: Cannot ") + QLatin1StringView(verb) + QStringLiteral(" \"") + path
           + QStringLiteral("\" because it is currently opened"));
    return true;
}

bool CXFileUtilities::transfer(const QString &from, const QString &to, const char *verb, bool isMove) const
{
    // A move refuses an opened source, while a copy refuses an opened destination instead.
    if (from.isEmpty() || to.isEmpty() || (isMove && refusesOpened(from, verb)))
        return false;
    if (!isMove && isCurrentlyOpened(m_services.documents, to) && refusesOpened(to, verb))
        return false;
    const DiskResult result = isMove ? disk::move(from, to) : disk::copy(from, to, false);
    if (result.ok())
        return true;
    const QString head = QStringLiteral("Error: Cannot ") + QLatin1StringView(verb) + QStringLiteral(" \"") + from
        + QStringLiteral("\" to \"") + to + u'"';
    // Failures are only reported as text. TargetExists gets its own wording; other statuses get
    // the disk's error text.
    report(result.status == DiskResult::Status::TargetExists ? head + QStringLiteral(" because it already exists")
                                                             : head + QStringLiteral(": ") + result.error);
    return false;
}

bool CXFileUtilities::move(const QString &from, const QString &to) const
{
    return transfer(from, to, "move", true);
}

bool CXFileUtilities::rename(const QString &file, const QString &fileName) const
{
    // A name without "/" stays in the file's folder, so "b.txt" for "/d/a.txt" gives "/d/b.txt". A
    // name with "/" is taken as the whole target.
    const QString target = fileName.contains(u'/') ? fileName : QFileInfo(file).dir().filePath(fileName);
    return !fileName.isEmpty() && transfer(file, target, "rename", true);
}

bool CXFileUtilities::copy(const QString &file, const QString &destination) const
{
    return transfer(file, destination, "copy", false);
}

bool CXFileUtilities::deleteFile(const QString &file, bool toTrash) const
{
    if (file.isEmpty() || refusesOpened(file, "delete"))
        return false;
    const DiskResult result = disk::remove(file, toTrash);
    if (!result.ok())
        report(QStringLiteral("Error: Cannot delete \"") + file + QStringLiteral("\": ") + result.error);
    return result.ok();
}

bool CXFileUtilities::setDirectory(const QString &path) const
{
    // Changes the process's working directory, which every relative path then uses. A file path
    // moves it to the file's folder.
    return !path.isEmpty() && QDir::setCurrent(CXFile::baseFolderOf(path));
}

ScriptValue CXFileUtilities::getDirectory() const
{
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(QDir::currentPath(), m_services)));
}

ScriptValue CXFileUtilities::search(const QString &path, const QString &pattern, std::optional<int> depth) const
{
    auto found = std::make_shared<CXList>();
    QString folder = path;
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (QFileInfo(folder).isDir())
        searchFolder(folder, FileMask(pattern), pattern.contains(u'.'), depth ? std::max(*depth, 1) : 0, *found,
                     m_services);
    return ScriptValue(ScriptObjectPtr(found));
}

QString CXFileUtilities::relativeBackupPath(const QString &path)
{
    QString backup = path;
    // Only the last "." changes, and then a leading "//" and a drive colon are removed.
    // "C:/work/a.txt" becomes "C/work/a_txt.bak", and "//srv/x.js" becomes "srv/x_js.bak".
    const qsizetype dot = backup.lastIndexOf(u'.');
    if (dot >= 0)
        backup[dot] = u'_';
    if (backup.startsWith(QStringLiteral("//")))
        backup.remove(0, 2);
    if (backup.size() > 1 && backup[1] == u':')
        backup.remove(1, 1);
    return backup + QStringLiteral(".bak");
}

const ScriptClass &CXFileUtilities::scriptClass()
{
    using namespace param;
    using U = CXFileUtilities;
    const auto call = [](const char *name) {
        return QStringLiteral("FileUtilities.") + QLatin1StringView(name) + QStringLiteral("()");
    };
    const auto member = [&](const char *name, auto fn, auto... params) {
        return method<U>(QLatin1StringView(name), call(name), fn, params...);
    };
    // Makes a method that returns one configured folder, chosen by a pointer to a
    // ConfiguredFolders member.
    const auto folder = [&](const char *name, QString ConfiguredFolders::*field) {
        return member(name, [field](U &self) { return self.folders().*field; });
    };
    static const ScriptClass utilitiesClass({
        folder("getApplicationPath", &ConfiguredFolders::application),
        folder("getToolsPath", &ConfiguredFolders::tools),
        folder("getDataPath", &ConfiguredFolders::data),
        folder("getDocumentsPath", &ConfiguredFolders::documents),
        folder("getLibraryPath", &ConfiguredFolders::library),
        folder("getLayoutPath", &ConfiguredFolders::layout),
        member("getRelativePath", [](U &, const QString &forPath, const QString &fromPath) {
            // The temporary File has no services; its getRelativePath uses none.
            return CXFile(forPath).getRelativePath(fromPath);
        }, FileArgument{}, FileArgument{}),
        method<U>(QStringLiteral("setDirectory"), QStringLiteral("File.setDirectory()"), &U::setDirectory,
                  FileArgument{}),
        member("getDirectory", &U::getDirectory),
        member("move", &U::move, FileArgument{}, FileArgument{}),
        member("rename", &U::rename, FileArgument{}, FileArgument{}),
        member("copy", &U::copy, FileArgument{}, FileArgument{}),
        member("deleteFile", &U::deleteFile, FileArgument{}, OptionalBool{true}),
        member("exists", [](U &, const QString &path) { return !path.isEmpty() && QFileInfo::exists(path); },
               FileArgument{}),
        member("isReadOnly", [](U &, const QString &path) { return CXFile(path).readOnly(); }, FileArgument{}),
        member("mapToDriveBasedPath", [](U &, const QString &path) { return Directories::mapUncPrefix(path); },
               FileArgument{}),
        member("abbreviatePath", [](U &, const QString &path, int length) {
            return CEditorsDoc::abbreviatePath(path, length);
        }, FileArgument{}, OptionalInt{}),
        member("getRelativeBackupPath", [](U &, const QString &path) { return U::relativeBackupPath(path); },
               FileArgument{}),
        member("search", &U::search, FileArgument{}, OptionalString{}, MaybeInt{}),
        member("getFolderSize", [](U &, const QString &path) { return ScriptValue(double(disk::folderSize(path))); },
               FileArgument{}),
    });
    return utilitiesClass;
}

} // namespace tovan
