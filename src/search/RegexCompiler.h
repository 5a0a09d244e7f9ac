#pragma once

#include "search/RegexCode.h"
#include "search/RegexMacros.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

namespace tovan::regex {

// Rewrites a pattern as typed into the pattern the parser reads: `\t` becomes a tab, `\:c` the macro text for c,
// and without case sensitivity every other byte is folded to lower case.
QByteArray prePass(QByteArrayView pattern, bool caseSensitive, const RegexMacros &macros);

// Compiles a pattern as typed. Returns null and sets `error` to the engine's message when the pattern is invalid.
std::shared_ptr<const RegexCode> compileRegex(QByteArrayView pattern, bool caseSensitive, const RegexMacros &macros,
                                              QString &error);

} // namespace tovan::regex
