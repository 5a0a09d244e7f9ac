#pragma once

// The JDK 17 sources unpacked once per run, and the CPU time of this process or its children.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <sys/resource.h>

namespace tovan::bench {

// The folder of the unpacked sources (one folder per module); empty when openjdk-17-source is not installed.
inline const QString &jdkSources()
{
    static QTemporaryDir folder;
    static const QString sources = [] {
        const QString zip = QStringLiteral("/usr/lib/jvm/openjdk-17/lib/src.zip");
        const std::string command = "unzip -qo " + zip.toStdString() + " -d " + folder.path().toStdString();
        if (!QFile::exists(zip) || std::system(command.c_str()) != 0)
            return QString();
        return folder.path();
    }();
    return sources;
}

// User and system seconds of this process (all its threads) or of its finished children.
inline double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace tovan::bench
