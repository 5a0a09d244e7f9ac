#pragma once

#include "app/ToolsFolders.h"

#include <QString>

#include <optional>

namespace tovan {

// The script a menu item or toolbar button runs. A name without extension gets ".script"; any other extension is
// refused. A path that names an existing file stands as it is; an absolute one must exist; anything else is
// looked for below the Tools folder (the user's copy first) and must exist there. Backslashes are separators.
std::optional<QString> resolveCommandScriptPath(const QString &path, const ToolsFolders &tools);

} // namespace tovan
