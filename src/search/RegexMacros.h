#pragma once

#include <QByteArray>
#include <QHash>

namespace tovan {

// Texts that the pattern escape `\:c` stands for, keyed by c. The IDE registers none, so `\:c` normally vanishes
// from a pattern; a caller with its own shorthand passes a table to the compiler.
using RegexMacros = QHash<char, QByteArray>;

} // namespace tovan
