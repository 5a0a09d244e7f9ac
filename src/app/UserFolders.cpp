/*
 * Builds the per-user configuration and data folders from the XDG variables, appends tovan to
 * each, and names the profile file in the configuration folder.
 */
#include "UserFolders.h"

#include <QDir>

namespace tovan {

namespace {

QString xdgFolder(const char *variable, const QString &fallbackBelowHome)
{
    QString base = qEnvironmentVariable(variable);
    // A relative value is ignored, so neither folder depends on the working directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir(QDir::homePath()).filePath(fallbackBelowHome); // also right when the home folder is "/"
    return base + QStringLiteral("/tovan");
}

} // namespace

UserFolders UserFolders::fromEnvironment()
{
    return {xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")),
            xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"))};
}

QString UserFolders::profilePath() const
{
    return configuration + QStringLiteral("/Tovan.ini");
}

} // namespace tovan
