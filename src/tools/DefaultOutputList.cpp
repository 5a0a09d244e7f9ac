/*
 * Keeps two lists of raw document pointers, one for the documents that receive untargeted output
 * and one for those whose output is mirrored, and appends batches of output messages to the end of
 * each member. Each message is turned into bytes according to its kind. A member's whole batch is
 * joined and written with a single replaceText call at its end. Both lists hold raw pointers, so
 * forget must run before a document goes away.
 */
#include "DefaultOutputList.h"

#include "editor/SourceDoc.h"

#include <algorithm>

namespace tovan {

namespace {

// Adds or removes one pointer so that it appears at most once; adding a present item or removing
// an absent one changes nothing.
template <typename List, typename Item>
void include(List &list, Item *item, bool included)
{
    const auto found = std::find(list.begin(), list.end(), item);
    if (included && found == list.end())
        list.push_back(item);
    else if (!included && found != list.end())
        list.erase(found);
}

// The text a message leaves in a document: line kinds end their line, a process event starts on a fresh one.
QByteArray appendedText(const OutputMessage &message, bool lastLineEmpty)
{
    const QByteArray text = message.text.toUtf8();
    switch (message.kind) {
    case OutputKind::Text:
    case OutputKind::SessionOutput:
        return text;
    case OutputKind::Line:
    case OutputKind::ParserLine:
    case OutputKind::CountedLine:
        return text + "\r\n";
    // A process event gets a leading line end only when the text before it does not already end on
    // an empty line, so an event never shares a line with earlier output.
    case OutputKind::ProcessEvent:
        return lastLineEmpty ? text : "\r\n" + text;
    }
    // Reached only for a kind outside the listed ones, and such a message adds no text.
    return {};
}

} // namespace

bool DefaultOutputList::contains(const CSourceDoc &document) const
{
    return std::ranges::find(m_members, &document) != m_members.end();
}

void DefaultOutputList::setMember(CSourceDoc &document, bool member)
{
    include(m_members, &document, member);
}

bool DefaultOutputList::mirrors(const CSourceDoc &document) const
{
    return std::ranges::find(m_mirrored, &document) != m_mirrored.end();
}

void DefaultOutputList::setMirror(const CSourceDoc &document, bool mirror)
{
    include(m_mirrored, &document, mirror);
}

void DefaultOutputList::forget(const CSourceDoc &document)
{
    std::erase(m_members, &document);
    std::erase(m_mirrored, &document);
}

void DefaultOutputList::append(std::span<const OutputMessage> messages) const
{
    for (CSourceDoc *document : m_members) {
        const LineStore &lines = document->lines();
        QByteArray text;
        for (const OutputMessage &message : messages) {
            // Until this batch has text, the document's last line decides; after that, the batch
            // does. For example, after "a\r\n" the batch ends with '\n', so a following
            // ProcessEvent gets no extra line end.
            const bool lastLineEmpty = text.isEmpty() ? lines.lineAt(lines.lineCount() - 1)->length() == 0
                                                      : text.endsWith('\n');
            text += appendedText(message, lastLineEmpty);
        }
        if (text.isEmpty())
            continue;
        // An empty range at the end of the last line, so replaceText inserts without removing
        // anything.
        const int last = lines.lineCount() - 1;
        const TextPosition end{last, lines.lineAt(last)->length()};
        document->replaceText(TextRange{end, end}, text);
    }
}

} // namespace tovan
