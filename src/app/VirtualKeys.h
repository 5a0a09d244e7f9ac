#pragma once

#include <optional>

namespace tovan {

// The one table of virtual-key codes (1 to 254) and the toolkit's keys: what stored files (Hotkeys.bin) and the
// key members of scripts (simulateKeyPress, isKeyDown, getNextKey) name keys by. Inside the program keys stay the
// toolkit's (KeyText).
namespace VirtualKeys {

// The code of a Qt::Key value; 0 when the key has none.
int codeOf(int qtKey);
// The Qt::Key value of a code; none for a code outside 1 to 254 or one that names no key here.
std::optional<int> keyOf(int code);

} // namespace VirtualKeys

} // namespace tovan
