#pragma once

#include "app/MapFile.h"
#include "scripting/ScriptClass.h"

namespace tovan {

// The script members of a map file object.
const ScriptClass &mapFileScriptClass();

} // namespace tovan
