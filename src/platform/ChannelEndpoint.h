#pragma once

#include <QString>

namespace tovan {

// Where the running IDE of a profile listens: a socket in a folder that only this user can reach
// (`$XDG_RUNTIME_DIR/tovan/`, else `tovan-<uid>` in the temporary folder), named after the profile folder so that
// each profile has one IDE, and the lock file beside it that the first start holds until its window shows.
struct ChannelEndpoint
{
    QString socketPath;
    QString lockPath;
    QString problem; // why there is no channel ("Warning: " text), when the paths are empty

    bool isUsable() const { return problem.isEmpty(); }

    // Makes the folder when it is missing; refuses one that is not ours, is a link, or is open to others.
    static ChannelEndpoint forProfile(const QString &profileFolder);
};

// Empty when `folder` is a real folder (not a link) owned by this user with mode 0700; else what is wrong with it.
QString privateFolderProblem(const QString &folder);

} // namespace tovan
