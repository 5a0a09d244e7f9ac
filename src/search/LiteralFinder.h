#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace tovan {

// Finds a fixed byte string in a line, optionally ignoring the case of ASCII letters. Patterns with a literal
// prefix or a literal every match must contain use it to skip the lines and columns that cannot match.
class LiteralFinder
{
public:
    LiteralFinder() = default;
    // A caseless needle must already be folded to lower case.
    LiteralFinder(QByteArray needle, bool foldCase);

    bool isEmpty() const { return m_needle.isEmpty(); }
    qsizetype size() const { return m_needle.size(); }

    // The first position at or after `from` where the needle starts, or -1.
    qsizetype find(QByteArrayView text, qsizetype from = 0) const;

private:
    bool equalsAt(const char *at) const;

    QByteArray m_needle;
    bool m_foldCase = false;
};

} // namespace tovan
