#pragma once

#include <QString>

namespace tovan {

// The per-user folders: the profile `Tovan.ini` lives in the configuration folder; the data folder holds what the
// installation tree cannot when it is not writable. Both follow the XDG rules: a variable that is unset, empty or
// not absolute is ignored in favour of the default under the home folder.
struct UserFolders
{
    QString configuration; // $XDG_CONFIG_HOME/tovan, default ~/.config/tovan
    QString data;          // $XDG_DATA_HOME/tovan, default ~/.local/share/tovan

    static UserFolders fromEnvironment();
    QString profilePath() const;
};

} // namespace tovan
