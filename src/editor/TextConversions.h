#pragma once

#include "editor/FileOptions.h"

#include <QByteArray>
#include <QByteArrayView>

namespace tovan {

// The byte-level conversions applied to a file's text on the way in and out.
namespace TextConversions {

// Replaces control bytes that do not belong in text (every byte below 32 other than tab, LF, VT, FF and CR when
// `checkAll`, otherwise only NUL) by `replacement`. Returns how many were replaced.
qsizetype replaceInvalidCharacters(QByteArray &text, bool checkAll, char replacement);

// The first CR or LF decides: CR LF is Windows, LF is Unix, a lone CR is Macintosh; no break at all is the
// platform's format.
LineEndFormat detectLineEndFormat(QByteArrayView text);

// Whether the text ends with a line break (CR, LF, CR LF or LF CR).
bool endsWithLineBreak(QByteArrayView text);
// The text without its one final line break.
QByteArrayView withoutFinalLineBreak(QByteArrayView text);

// Appends `line` with every run of `tabSize` spaces that starts at a tab stop turned into a tab (only in the
// leading white space unless `entireLine`). An existing tab advances to the next tab stop.
void appendSpacesAsTabs(QByteArray &out, QByteArrayView line, int tabSize, bool entireLine);
// Appends `line` with each tab widened to spaces up to the next tab stop (only in the leading white space unless
// `entireLine`). A UTF-8 character counts as one column.
void appendTabsAsSpaces(QByteArray &out, QByteArrayView line, int tabSize, bool entireLine);

} // namespace TextConversions

} // namespace tovan
