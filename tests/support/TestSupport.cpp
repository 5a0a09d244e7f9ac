/*
 * Provides the shared test helpers for scratch folders, reading files back and folders that refuse
 * new files. ScratchDir throws when its temporary folder cannot be made, so no test runs against a
 * missing folder. UnwritableFolder first takes away write permission and probes with holds. Only
 * if a new file can still be made does it set the Linux immutable flag through the inode-flag
 * ioctls. The destructor clears that flag before restoring permissions, so the temporary folder
 * can be removed afterwards.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tovan::test {

ScratchDir::ScratchDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString ScratchDir::file(const QString &relative) const
{
    return m_dir.filePath(relative);
}

QString ScratchDir::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    // A short write counts as a failure just as a failed open does.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

QByteArray readBytes(const QString &path)
{
    QFile in(path);
    // A missing or unreadable file gives the same empty array as an empty file.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

namespace {

bool setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The flags are read first so that only the immutable bit changes and the others are written
    // back as they were.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

UnwritableFolder::UnwritableFolder(const QString &path) : m_path(path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (!holds())
        m_immutable = setImmutable(path, true);
}

UnwritableFolder::~UnwritableFolder()
{
    // The flag goes first, since an immutable folder takes no permission change; the owner then
    // gets read, write and execute whatever the mode was before.
    if (m_immutable)
        setImmutable(m_path, false);
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool UnwritableFolder::holds() const
{
    // A real file is created because the superuser ignores permission bits, so only an actual
    // attempt shows whether the folder takes new files; the probe is unlinked again.
    const QByteArray probe = QFile::encodeName(m_path + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return true;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}

} // namespace tovan::test
