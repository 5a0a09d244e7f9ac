#pragma once

#include <QByteArrayView>
#include <QString>

#include <vector>

namespace tovan {

// One entry of the search-index scripts that the JDK's documentation tool writes (`type-search-index.js` and its
// siblings): module, package, class, label and, where the anchor differs from the label, its url.
struct JavadocSearchEntry
{
    QString module;  // "m"
    QString package; // "p"
    QString type;    // "c"
    QString label;   // "l"
    QString url;     // "u"
};

struct JavadocSearchIndex
{
    std::vector<JavadocSearchEntry> entries;
    bool damaged = false; // some bytes were not a whole entry (the whole entries are kept)
};

// Reads the array of flat objects in such a script (`name = [{"l":"…",…},…];…`): every whole object with string
// values is an entry; anything else is stepped over and marks the index damaged.
JavadocSearchIndex readJavadocSearchIndex(QByteArrayView script);

} // namespace tovan
