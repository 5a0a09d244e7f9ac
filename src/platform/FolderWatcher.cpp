/*
 * Turns inotify events and periodic folder listings into one sorted foldersChanged signal per
 * settle period. watch() resolves a folder to its canonical path and gives it either an inotify
 * watch, recorded both ways in m_byDescriptor and m_byFolder, or a baseline snapshot in m_polled.
 * readEvents() and poll() both feed changed(), which gathers folders in m_pending and starts the
 * single-shot settle timer whose timeout runs flush(). A folder whose watch vanishes is parked in
 * m_awaited under its parent until an event there names it again.
 */
#include "FolderWatcher.h"

#include "platform/OutputSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace tovan {

namespace {

// IN_ONLYDIR makes inotify_add_watch fail on a non-folder, so addWatch returns false and the path
// is polled; the SELF events let readEvents see the watched folder itself go away.
constexpr uint32_t watchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE
    | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The canonical path lets a link and its target share one entry; for a missing path
// canonicalFilePath is empty and the cleaned path is used, e.g. "/a/b/../c/" becomes "/a/c".
QString realFolder(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

} // namespace

FolderWatcher::FolderWatcher(OutputSink &output, Options options, QObject *parent)
    : QObject(parent), m_output(output), m_options(options)
{
    // Only a negative budget asks for the system default; a budget of 0 is kept and sends every
    // local folder to polling, since watchCount() >= 0 always holds.
    if (m_options.budget < 0)
        m_options.budget = defaultBudget();
    // Fixed before the poll timer and the remote warning read it.
    if (m_options.pollIntervalMs <= 0)
        m_options.pollIntervalMs = 30000;
    // Nonblocking so readEvents can drain the queue until read fails; on failure m_fd stays
    // negative, no notifier is made, and addWatch sends every folder to polling.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &FolderWatcher::readEvents);
    }
    // The first change starts it and later ones within settleTimeMs only join m_pending, so a
    // burst gives one flush.
    m_settle.setSingleShot(true);
    m_settle.setInterval(m_options.settleTimeMs);
    connect(&m_settle, &QTimer::timeout, this, &FolderWatcher::flush);
    m_poll.setInterval(m_options.pollIntervalMs);
    connect(&m_poll, &QTimer::timeout, this, &FolderWatcher::poll);
}

FolderWatcher::~FolderWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FolderWatcher::defaultBudget()
{
    QFile limits(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
    // Fallback when the limit cannot be read: 32768 / 4 gives 8192.
    int maximum = 8192 * 4;
    if (limits.open(QIODevice::ReadOnly))
        maximum = limits.readAll().trimmed().toInt();
    // A quarter of the limit, kept between 1 and 8192: 65536 gives 8192, 8192 gives 2048, and
    // unparsable text (toInt gives 0) gives 1.
    return std::min(8192, std::max(maximum / 4, 1));
}

bool FolderWatcher::isRemote(const QString &folder)
{
    static const QByteArrayList remoteTypes = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "9p", "afs", "ceph",
                                               "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2", "glusterfs"};
    // An empty or unlisted type, as for a path that does not exist, counts as local.
    const QByteArray type = QStorageInfo(folder).fileSystemType();
    return remoteTypes.contains(type);
}

void FolderWatcher::watch(const QString &folder)
{
    const QString real = realFolder(folder);
    // Repeats and non-folders are ignored here, so neither a watch nor a poll is ever set up for a
    // missing path.
    if (m_byFolder.contains(real) || m_polled.contains(real) || !QFileInfo(real).isDir())
        return;
    // Remote folders are polled without using any of the watch budget.
    if (isRemote(real)) {
        addPolled(real, true);
        return;
    }
    // Once the budget is reached addWatch is not tried at all.
    if (watchCount() >= m_options.budget || !addWatch(real))
        addPolled(real, false);
}

bool FolderWatcher::addWatch(const QString &folder)
{
    if (m_fd < 0)
        return false;
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), watchedEvents);
    if (wd < 0)
        return false;
    m_byDescriptor.insert(wd, folder);
    m_byFolder.insert(folder, wd);
    return true;
}

void FolderWatcher::addPolled(const QString &folder, bool remote)
{
    // The baseline is taken now, so the first poll reports only later changes.
    m_polled.insert(folder, snapshotOf(folder));
    if (!m_poll.isActive())
        m_poll.start();
    if (remote && !m_remoteWarned) {
        m_remoteWarned = true;
        m_output.output(QStringLiteral("Warning: Wait for directory change is not working on your remote directory"));
        m_output.output(QStringLiteral("You should define an update interval - see Documents/Ide/How to/Add a new "
                                       "tools tab"));
        m_output.output(QStringLiteral("A default temporary value of %1 milliseconds has been set.")
                            .arg(m_options.pollIntervalMs));
    }
    // Deferred to the event loop so folders added in one go are counted together in a single
    // notice.
    if (!remote)
        QTimer::singleShot(0, this, &FolderWatcher::reportPolling);
}

void FolderWatcher::reportPolling()
{
    // The notice is given at most once per watcher.
    if (m_noticeGiven || m_polled.isEmpty())
        return;
    m_noticeGiven = true;
    m_output.output(QStringLiteral("Notice: %1 folders are checked every %2 seconds instead of being watched; raise "
                                   "fs.inotify.max_user_watches to watch them all")
                        .arg(m_polled.size())
                        .arg(m_options.pollIntervalMs / 1000));
}

void FolderWatcher::unwatch(const QString &folder)
{
    const QString real = realFolder(folder);
    if (const auto found = m_byFolder.constFind(real); found != m_byFolder.cend()) {
        inotify_rm_watch(m_fd, *found);
        // With the descriptor gone, the IN_IGNORED event that inotify_rm_watch queues finds no
        // folder in readEvents and is skipped, instead of parking the folder under its parent.
        m_byDescriptor.remove(*found);
        m_byFolder.erase(found);
    }
    m_polled.remove(real);
    // The poll timer runs only while something is polled.
    if (m_polled.isEmpty())
        m_poll.stop();
}

QStringList FolderWatcher::watchedFolders() const
{
    QStringList folders = m_byFolder.keys() + m_polled.keys();
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool FolderWatcher::isPolled(const QString &folder) const
{
    return m_polled.contains(realFolder(folder));
}

void FolderWatcher::readEvents()
{
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        // Reads until the nonblocking descriptor is empty, so one activation handles the whole
        // queue.
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            break;
        // Events vary in length: a fixed header followed by event->len bytes of name.
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were lost: every folder is listed again, once.
                for (const QString &folder : m_byFolder.keys())
                    changed(folder);
                continue;
            }
            // Descriptors already dropped by unwatch or an earlier SELF event map to an empty
            // string and are skipped; this also drops the IN_IGNORED that follows IN_DELETE_SELF.
            const QString folder = m_byDescriptor.value(event->wd);
            if (folder.isEmpty())
                continue;
            const QString name = event->len ? QFile::decodeName(event->name) : QString();
            // A folder a vanished watch was waiting for gets its watch back and is reported; with
            // no continue, the parent is reported below too.
            if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                const QString made = folder + u'/' + name;
                if (m_awaited.value(folder).contains(made)) {
                    m_awaited[folder].remove(made);
                    watch(made);
                    changed(made);
                }
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // The folder itself went away: watch its parent for it to come back.
                m_byDescriptor.remove(event->wd);
                m_byFolder.remove(folder);
                watchParentFor(folder);
                changed(folder);
                continue;
            }
            changed(folder);
        }
    }
}

void FolderWatcher::watchParentFor(const QString &folder)
{
    const QString parent = QFileInfo(folder).path();
    // The root is its own parent and a missing parent cannot be watched; the folder is then simply
    // forgotten.
    if (parent == folder || !QFileInfo(parent).isDir())
        return;
    m_awaited[parent].insert(folder);
    watch(parent);
    // It may be back already.
    if (QFileInfo(folder).isDir()) {
        m_awaited[parent].remove(folder);
        watch(folder);
    }
}

void FolderWatcher::changed(const QString &folder)
{
    m_pending.insert(folder);
    if (!m_settle.isActive())
        m_settle.start();
}

void FolderWatcher::flush()
{
    // Copied and cleared before emitting, so changes raised during the signal go into the next
    // batch.
    QStringList folders(m_pending.cbegin(), m_pending.cend());
    m_pending.clear();
    std::sort(folders.begin(), folders.end());
    if (!folders.isEmpty())
        emit foldersChanged(folders);
}

FolderWatcher::Snapshot FolderWatcher::snapshotOf(const QString &folder)
{
    Snapshot snapshot;
    // Hidden entries count; folders get size 0, so only their times are compared.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &entry : entries)
        snapshot.entries.insert(entry.fileName(),
                                {entry.lastModified().toMSecsSinceEpoch(), entry.isDir() ? 0 : entry.size()});
    return snapshot;
}

void FolderWatcher::poll()
{
    for (auto entry = m_polled.begin(); entry != m_polled.end(); ++entry) {
        Snapshot now = snapshotOf(entry.key());
        // Any name added or removed, or any changed time or size, reports the folder once and
        // replaces its baseline.
        if (now.entries != entry.value().entries) {
            entry.value() = std::move(now);
            changed(entry.key());
        }
    }
}

} // namespace tovan
