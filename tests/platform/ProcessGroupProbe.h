#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <thread>

namespace tovan::test {

// The fields after the command name of a process's /proc stat line: state, parent, group, ...; empty when the
// process is gone.
inline QList<QByteArray> procStatFields(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = stat.readAll();
    // pid (comm) state ppid pgrp ...: the command name may hold blanks and parentheses, so read after the last ")".
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

// The children of a process that have ended but were not reaped (zombies).
inline QStringList zombieChildrenOf(qint64 parent)
{
    QStringList zombies;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QList<QByteArray> fields = procStatFields(entry);
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toLongLong() == parent)
            zombies << entry;
    }
    return zombies;
}

// How many processes of the group are still alive (zombies waiting to be reaped do not count), read from /proc.
inline int liveProcessesInGroup(pid_t group)
{
    int live = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QList<QByteArray> fields = procStatFields(entry);
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z" && fields[0] != "X")
            ++live;
    }
    return live;
}

// What is left of the group after it was ended. A killed process is still listed for a moment after its pipes
// close, so the count is read until it reaches 0 or a second has passed.
inline int processesLeftInGroup(pid_t group)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    int live = liveProcessesInGroup(group);
    while (live > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        live = liveProcessesInGroup(group);
    }
    return live;
}

} // namespace tovan::test
