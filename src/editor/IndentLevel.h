#pragma once

#include <QByteArrayView>

namespace tovan {

// The leading white space of a line: its length in bytes and its width in columns (a tab counts as a full tab
// width, any other blank as one column).
struct LeadingSpace
{
    int bytes = 0;
    int columns = 0;

    // The indent level: the columns over the tab width, rounded up.
    int level(int tabWidth) const { return (columns + tabWidth - 1) / tabWidth; }
    bool isExact(int tabWidth) const { return columns % tabWidth == 0; }
};

inline bool isIndentSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

inline LeadingSpace leadingSpace(QByteArrayView text, int tabWidth)
{
    LeadingSpace space;
    while (space.bytes < text.size() && isIndentSpace(text[space.bytes]))
        space.columns += text[space.bytes++] == '\t' ? tabWidth : 1;
    return space;
}

} // namespace tovan
