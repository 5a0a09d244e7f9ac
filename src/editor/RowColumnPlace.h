#pragma once

#include "editor/TextPosition.h"

#include <QByteArrayView>

namespace tovan {

class LineStore;

// The byte index of display column `column` (from 1) in a line: walking its characters, a tab advances the count
// to the next multiple of `tabWidth` and any other character by one; the place is before the first character
// after which the count reaches the column. Column 0 or less, or an empty line, gives 0; a column past the end
// gives the line's end. A line that is not UTF-8 counts each byte as a character, as it is shown.
int byteOfDisplayColumn(QByteArrayView line, int column, int tabWidth);

// The place of row `row` (from 1, limited to the document) and display column `column`, unfolding whatever
// hides that line.
TextPosition revealRowAndColumn(LineStore &lines, int row, int column, int tabWidth);

} // namespace tovan
