#pragma once

#include <QString>

namespace tovan {

// The one order of help keywords, used by the indexer, the merge of index files and the typing in the Index view:
// case-insensitive, ties (within one file) by the exact text.
inline int compareKeywords(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive);
}

inline bool keywordLess(const QString &a, const QString &b)
{
    const int order = compareKeywords(a, b);
    return order != 0 ? order < 0 : a < b;
}

} // namespace tovan
