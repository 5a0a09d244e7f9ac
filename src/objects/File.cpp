/*
 * Gives scripts a File object over one path string and the disk behind it. The path lives in
 * m_path behind a mutex. Getters copy it through path() and split it with nameStart and
 * extensionDot, so a "." inside a folder name is never an extension. Each path setter builds a
 * full new path and goes through moveTo, which renames on disk only when the old path exists and
 * then stores the new path. Editor checks and messages go through FileObjectServices, and any part
 * that is absent simply turns its step off.
 */
#include "File.h"

#include "objects/Host.h"
#include "objects/OpenDocuments.h"
#include "platform/DiskOperations.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptClass.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovan {

namespace {

QString posix(QString path)
{
    return path.replace(u'\\', u'/');
}

qsizetype nameStart(const QString &path)
{
    return path.lastIndexOf(u'/') + 1;
}

// The "." of the extension, or -1 when the name has none.
qsizetype extensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // With "a.b/c", the last "." at 1 lies before the name start at 4, so there is no extension.
    // ".profile" gives 0, which means an empty title and fileType "profile".
    return dot >= nameStart(path) ? dot : -1;
}

// A name a setter may give: no separator, not "." or "..".
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1StringView(".")
        && name != QLatin1StringView("..");
}

} // namespace

bool isCurrentlyOpened(const OpenDocuments *documents, const QString &path)
{
    if (!documents || path.isEmpty())
        return false;
    // A path counts as opened when an open document equals it or lies under it as a folder. The
    // target is made absolute and cleaned; the document paths are only cleaned.
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList open = documents->openDocumentPaths();
    return std::any_of(open.begin(), open.end(), [&](const QString &document) {
        const QString cleaned = QDir::cleanPath(document);
        return cleaned == target || cleaned.startsWith(target + u'/');
    });
}

CXFile::CXFile(const QString &path, FileObjectServices services) : m_path(posix(path)), m_services(std::move(services)) {}

QString CXFile::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

QString CXFile::name() const
{
    const QString current = path();
    return current.mid(nameStart(current));
}

QString CXFile::title() const
{
    const QString current = path();
    const qsizetype dot = extensionDot(current);
    return dot < 0 ? name() : current.mid(nameStart(current), dot - nameStart(current));
}

QString CXFile::directory() const
{
    const QString current = path();
    const qsizetype slash = current.lastIndexOf(u'/');
    // "/a/b.txt" gives "/a", "/b" gives "/", and a path with no slash gives an empty directory.
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : current.left(slash);
}

QString CXFile::fileType() const
{
    const QString current = path();
    const qsizetype dot = extensionDot(current);
    return dot < 0 ? QString() : current.mid(dot + 1);
}

bool CXFile::exists() const
{
    const QString current = path();
    return !current.isEmpty() && QFileInfo(current).exists();
}

bool CXFile::isDirectory() const
{
    const QString current = path();
    return !current.isEmpty() && QFileInfo(current).isDir();
}

QString CXFile::withFileType(const QString &path, const QString &type)
{
    const qsizetype dot = extensionDot(path);
    const bool dotted = type.startsWith(u'.');
    // A dotted type replaces the extension from the dot, an undotted one replaces what follows it,
    // so "d/a.txt" with "md" or ".md" both give "d/a.md". A path without an extension gets a "."
    // added when the type lacks one.
    if (dot >= 0)
        return path.left(dotted ? dot : dot + 1) + type;
    return path + (dotted ? QString() : QStringLiteral(".")) + type;
}

QString CXFile::baseFolderOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.isDir() ? path : info.absolutePath();
    // An existing folder is returned as given. A missing path with no extension is taken to be a
    // folder itself.
    return extensionDot(path) >= 0 ? info.absolutePath() : path;
}

ScriptResult<bool> CXFile::moveTo(const QString &newPath, const char *setter, bool allowed)
{
    const QString oldPath = path();
    const auto refused = [&] {
        return ScriptError{ScriptError::ObjectErrorCode, QStringLiteral("Cannot rename file ") + oldPath
                                                             + QLatin1StringView(setter) + newPath};
    };
    if (!allowed || newPath.isEmpty())
        return refused();
    // The disk is touched only when the old path exists and differs from the new one; otherwise
    // only the stored path changes. A rename is refused while the file, or a document under the
    // folder, is open in an editor.
    if (!oldPath.isEmpty() && QFileInfo(oldPath).exists() && oldPath != newPath) {
        if (isCurrentlyOpened(m_services.documents, oldPath) || !disk::move(oldPath, newPath).ok())
            return refused();
    }
    std::lock_guard lock(m_mutex);
    m_path = newPath;
    return true;
}

ScriptResult<bool> CXFile::setPath(const QString &newPath)
{
    return moveTo(posix(newPath), " in call to SetPath to ");
}

ScriptResult<bool> CXFile::setName(const QString &newName)
{
    const QString current = path();
    return moveTo(current.left(nameStart(current)) + newName, " in call to SetName to ", isPlainName(newName));
}

ScriptResult<bool> CXFile::setTitle(const QString &newTitle)
{
    const QString current = path();
    const qsizetype dot = extensionDot(current);
    // Only the part before the extension changes: "/d/a.txt" with "b" gives "/d/b.txt".
    return moveTo(current.left(nameStart(current)) + newTitle + (dot < 0 ? QString() : current.mid(dot)),
                  " in call to SetTitle to ", isPlainName(newTitle) && !newTitle.isEmpty());
}

ScriptResult<bool> CXFile::setDirectory(const QString &newDirectory)
{
    QString folder = posix(newDirectory);
    // A trailing "/" is dropped unless the folder is just "/", so "/x/" and "/x" give the same
    // target.
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return moveTo(folder + u'/' + name(), " in call to SetDirectory to ");
}

ScriptResult<bool> CXFile::setFileType(const QString &type)
{
    return moveTo(withFileType(path(), type), " in call to SetPath to ", !type.contains(u'/') && !type.contains(u'\\'));
}

bool CXFile::readOnly() const
{
    const QFileInfo info(path());
    return info.exists() && !info.isWritable();
}

void CXFile::setReadOnly(bool readOnly)
{
    const QString current = path();
    const std::optional<bool> modified =
        m_services.documents ? m_services.documents->isDocumentModified(current) : std::nullopt;
    // An open, modified document blocks the change, with a warning when an output exists. modified
    // holds a value only when documents exists.
    if (modified && *modified) {
        if (m_services.output)
            m_services.output->output(QStringLiteral("Warning: the read only status of the modified file \"") + current
                                          + QStringLiteral("\" can not be changed.\r\n"),
                                      OutputKind::Text);
        return;
    }
    QFile file(current);
    const QFileDevice::Permissions writable =
        QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QFileDevice::Permissions permissions = file.permissions();
    // Making the file read-only clears every write bit; making it writable again adds only the
    // owner and user bits.
    if (readOnly)
        permissions &= ~writable;
    else
        permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // The open document's read-only state is updated only when the disk change worked and the
    // document service gave a state for this path.
    if (file.setPermissions(permissions) && modified)
        m_services.documents->setDocumentReadOnly(current, readOnly);
}

double CXFile::lastModified() const
{
    const QFileInfo info(path());
    const QDateTime time = info.exists() ? info.lastModified()
                                         : QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    return double(time.toMSecsSinceEpoch());
}

ScriptValue CXFile::created() const
{
    const QFileInfo info(path());
    if (!info.exists())
        return {};
    const QDateTime birth = info.birthTime();
    // Without a valid birth time, the metadata change time is returned.
    return ScriptValue(double((birth.isValid() ? birth : info.metadataChangeTime()).toMSecsSinceEpoch()));
}

ScriptValue CXFile::open(bool show) const
{
    const QString current = path();
    if (current.isEmpty() || QFileInfo(current).isDir() || !m_services.openEditor)
        return {};
    return m_services.openEditor(current, show);
}

ScriptValue CXFile::newType(const QString &extension) const
{
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(withFileType(path(), extension), m_services)));
}

bool CXFile::setPathFromQuotedPath(const QString &quotedPath)
{
    QString text;
    qsizetype at = quotedPath.startsWith(u'"') ? 1 : 0;
    for (; at < quotedPath.size(); ++at) {
        const QChar c = quotedPath[at];
        // A closing quote is dropped only when it is the last character, and a doubled backslash
        // becomes one. So "C:\\x\\a.txt" in quotes gives C:\x\a.txt, which is stored as
        // C:/x/a.txt.
        if (c == u'"' && at == quotedPath.size() - 1)
            break;
        if (c == u'\\' && at + 1 < quotedPath.size() && quotedPath[at + 1] == u'\\')
            ++at;
        text += c;
    }
    {
        std::lock_guard lock(m_mutex);
        // The stored path changes without renaming anything on disk; the result only reports
        // whether the new path exists.
        m_path = posix(text);
    }
    return exists();
}

QString CXFile::getQuotedPath(const QString &relativeTo) const
{
    QString text = relativeTo.isEmpty() ? path() : getRelativePath(relativeTo);
    // Doubles backslashes and adds quotes, giving the form that setPathFromQuotedPath reads back.
    return u'"' + text.replace(QStringLiteral("\\"), QStringLiteral("\\\\")) + u'"';
}

QString CXFile::getRelativePath(const QString &fromPath) const
{
    QString relative = CXHost::getRelativePath(path(), baseFolderOf(posix(fromPath)));
    // Leading slashes are removed, so the result never starts with "/".
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    return relative;
}

bool CXFile::create() const
{
    const QString current = path();
    if (current.isEmpty())
        return false;
    const QFileInfo info(current);
    if (info.exists())
        return true;
    // A path without an extension is made as a folder, parents included. Otherwise the parent
    // folders are made first.
    if (extensionDot(current) < 0)
        return QDir().mkpath(current);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // O_EXCL fails if the file has appeared since the check, so an existing file is never
    // truncated. The mode is narrowed by the process umask, and the descriptor is closed at once,
    // leaving an empty file.
    const int created = ::open(QFile::encodeName(current).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (created < 0)
        return false;
    ::close(created);
    return true;
}

ScriptValue CXFile::copyTo(const QString &target, bool failIfExists) const
{
    const QString destination = posix(target);
    // The destination's parent folders are created before the copy and stay even when the copy
    // fails.
    if (destination.isEmpty() || !QDir().mkpath(QFileInfo(destination).absolutePath()))
        return {};
    // The opened-destination check applies only when failIfExists is false; disk::copy gets the
    // negation of failIfExists as its third argument.
    if (!failIfExists && isCurrentlyOpened(m_services.documents, destination))
        return {};
    if (!disk::copy(path(), destination, !failIfExists).ok())
        return {};
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(destination, m_services)));
}

bool CXFile::touch() const
{
    const QFileInfo info(path());
    // Only regular files are touched, with links followed. utimensat with null times sets both the
    // access and modification times to now.
    return info.isFile() && ::utimensat(AT_FDCWD, QFile::encodeName(info.filePath()).constData(), nullptr, 0) == 0;
}

const ScriptClass &CXFile::scriptClass()
{
    using namespace param;
    using F = CXFile;
    // The static class is built on the first call. Method errors are named "File.<name>()" and
    // properties "File.<name>".
    const auto call = [](const char *name) { return QStringLiteral("File.") + QLatin1StringView(name) + QStringLiteral("()"); };
    const auto member = [&](const char *name, auto fn, auto... params) {
        return method<F>(QLatin1StringView(name), call(name), fn, params...);
    };
    const auto renaming = [](const char *name, auto getter, auto setter) {
        return readWrite<F>(QLatin1StringView(name), QStringLiteral("File.") + QLatin1StringView(name), getter, setter,
                            OptionalString{});
    };
    static const ScriptClass fileClass({
        renaming("path", &F::path, &F::setPath),
        renaming("name", &F::name, &F::setName),
        renaming("title", &F::title, &F::setTitle),
        renaming("directory", &F::directory, &F::setDirectory),
        renaming("fileType", &F::fileType, &F::setFileType),
        tovan::readOnly<F>(QStringLiteral("urlpath"), &F::path),
        readWrite<F>(QStringLiteral("readOnly"), QStringLiteral("File.readOnly"), &F::readOnly, &F::setReadOnly,
                     OptionalBool{}),
        tovan::readOnly<F>(QStringLiteral("lastModified"), [](F &self) { return ScriptValue(self.lastModified()); }),
        tovan::readOnly<F>(QStringLiteral("created"), &F::created),
        member("open", &F::open, OptionalBool{true}).onUiThread(),
        member("exists", &F::exists),
        member("newType", &F::newType, OptionalString{}),
        member("setPathFromQuotedPath", &F::setPathFromQuotedPath, OptionalString{}),
        member("getQuotedPath", &F::getQuotedPath, OptionalString{}),
        member("getRelativePath", &F::getRelativePath, OptionalString{}),
        member("isDirectory", &F::isDirectory),
        member("create", &F::create),
        member("copyTo", &F::copyTo, OptionalString{}, OptionalBool{}),
        member("touch", &F::touch),
        member("toString", [](F &) { return QString(); }),
    });
    return fileClass;
}

} // namespace tovan
