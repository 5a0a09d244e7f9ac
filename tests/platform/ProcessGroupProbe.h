#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/types.h>

namespace tovan::test {

// How many processes of the group are still alive (zombies waiting to be reaped do not count), read from /proc.
inline int liveProcessesInGroup(pid_t group)
{
    int live = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toInt(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // pid (comm) state ppid pgrp ...: the command name may hold blanks and parentheses, so read after the last ")".
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toInt() == group && fields[0] != "Z" && fields[0] != "X")
            ++live;
    }
    return live;
}

} // namespace tovan::test
