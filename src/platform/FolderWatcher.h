#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QSocketNotifier;

namespace tovan {

class OutputSink;

// Tells which folders changed: files made, deleted, renamed, or rewritten in place (which a plain folder watch of
// the toolkit misses). One inotify instance for all folders, one watch per folder; changes are gathered for
// `settleTime` and reported once per folder. Folders beyond the watch budget, whose watch fails, or on remote file
// systems are polled every poll interval instead (their entries' names, times and sizes compared). A folder
// deleted and made again is watched anew through its parent. A lost event queue reports every folder once.
class FolderWatcher final : public QObject
{
    Q_OBJECT
public:
    struct Options {
        int budget = -1;               // watches at most; -1: min(8,192, a quarter of max_user_watches)
        int pollIntervalMs = 30000;    // the UpdateInterval setting; 0 gives 30 seconds
        int settleTimeMs = 200;
    };

    FolderWatcher(OutputSink &output, Options options, QObject *parent = nullptr);
    ~FolderWatcher() override;

    // Each real folder is watched once however often it is asked for; paths are compared after resolving links.
    void watch(const QString &folder);
    void unwatch(const QString &folder);
    QStringList watchedFolders() const;
    bool isPolled(const QString &folder) const;
    int watchCount() const { return int(m_byDescriptor.size()); }
    int pollCount() const { return int(m_polled.size()); }

    // The budget as the system allows it.
    static int defaultBudget();
    // Whether the folder lies on a file system whose change notifications cannot be trusted (nfs, cifs ...).
    static bool isRemote(const QString &folder);

signals:
    void foldersChanged(const QStringList &folders);

private:
    void readEvents();
    void changed(const QString &folder);
    void flush();
    void poll();
    bool addWatch(const QString &folder);
    void addPolled(const QString &folder, bool remote);
    void watchParentFor(const QString &folder);
    void reportPolling();

    struct Snapshot {
        QHash<QString, QPair<qint64, qint64>> entries; // name → modification time (ms), size
    };
    static Snapshot snapshotOf(const QString &folder);

    OutputSink &m_output;
    Options m_options;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QHash<int, QString> m_byDescriptor;
    QHash<QString, int> m_byFolder;
    QHash<QString, Snapshot> m_polled;
    QHash<QString, QSet<QString>> m_awaited; // parent folder → folders to watch again when made
    QSet<QString> m_pending;
    QTimer m_settle;
    QTimer m_poll;
    bool m_noticeGiven = false;
    bool m_remoteWarned = false;
};

} // namespace tovan
