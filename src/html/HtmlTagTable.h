#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tovan::html {

// What the checker does with a tag.
enum class TagRole {
    Element,  // opens an element that its end tag closes
    PassOver, // a tag without an end tag: its attributes are passed over
    Anchor, Applet, Body, Form, Input, Option, Script, Select, TextArea, // attributes checked by their own handler
};

struct TagInfo
{
    TagRole role = TagRole::PassOver;
    QString description; // the element's word in reports and the listing ("bold")
    // The end tag may be left out: an element still open when an outer one closes or the page ends is no fault.
    bool endTagOptional = false;
    // The name that stands in unmatched reports when several tags share an element ("S" and "STRIKE").
    QString unmatchedText;
};

// The tags the checker knows, by upper-case name: its own, and the elements with end tags that the shipped tag
// list (`html tags.data`, one key such as "<ARTICLE" or "</ARTICLE" a line) names besides them.
class HtmlTagTable
{
public:
    // `tagListPath` may be missing: then only the checker's own tags are known.
    static HtmlTagTable load(const QString &tagListPath);

    const TagInfo *find(const QByteArray &upperName) const;

private:
    QHash<QByteArray, TagInfo> m_tags;
};

} // namespace tovan::html
