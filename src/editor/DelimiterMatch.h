#pragma once

#include "editor/CodeLexer.h"
#include "editor/TextPosition.h"

#include <QByteArray>
#include <optional>

namespace tovan {

class LineStore;

// Finds the group delimiter that matches the one at `at`: forward from a start delimiter, backward from an end
// delimiter, the i-th start pairing with the i-th end. Nothing in comments, strings or character literals counts;
// lines are always lexed forward from the state they start in (going backward, span by span), so a quote after
// "//" cannot derail the search. None when `at` holds no delimiter of code or the match is missing.
std::optional<TextPosition> findMatchingDelimiter(const LineStore &lines, TextPosition at,
                                                  const QByteArray &starts, const QByteArray &ends,
                                                  CodeLanguage language);

} // namespace tovan
