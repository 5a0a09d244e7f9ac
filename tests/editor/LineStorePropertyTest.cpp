// Random edits checked against plain models: the document's text as one byte string, the line order as a vector,
// and visibility computed from scratch through each line's ancestors.
#include "editor/LineStore.h"

#include <QByteArrayList>
#include <gtest/gtest.h>
#include <random>

using namespace tovan;

namespace {

// Models how the store takes line breaks: each "\r", "\n", "\r\n" or "\n\r" becomes one "\r\n",
// while two equal break characters count as two breaks. For example, "a\n\rb" gives "a\r\nb" but
// "a\n\nb" gives "a\r\n\r\nb".
QByteArray withCrLfBreaks(QByteArrayView text)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            out += c;
            continue;
        }
        out += "\r\n";
        if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != c)
            ++i;
    }
    return out;
}

// Skips position.line CRLF breaks and then adds the character index; for "ab\r\ncd" and (1, 1) the
// break is found at 2, the line starts at 4, and the offset is 5. The position must lie within the
// model.
qsizetype offsetOf(const QByteArray &document, TextPosition position)
{
    qsizetype offset = 0;
    for (int line = 0; line < position.line; ++line)
        offset = document.indexOf("\r\n", offset) + 2;
    return offset + position.character;
}

// Visible when every ancestor (each nearest earlier line less deep than the last) is expanded.
void expectVisibilityFromAncestors(const LineStore &store)
{
    for (int i = 0; i < store.lineCount(); ++i) {
        bool visible = true;
        int depth = store.lineAt(i)->depth();
        // depth tracks the nearest ancestor found so far, and the walk stops once it reaches the
        // top level.
        for (int j = i - 1; j >= 0 && depth > 0; --j) {
            const LineRecord *candidate = store.lineAt(j);
            if (candidate->depth() < depth) {
                visible = visible && candidate->isExpanded();
                depth = candidate->depth();
            }
        }
        ASSERT_EQ(store.lineAt(i)->isVisible(), visible) << "line " << i;
    }
    // Rows must also map back: the line shown at each row reports that row.
    for (int row = 0; row <= store.lastRow(); ++row)
        ASSERT_EQ(store.rowOf(*store.lineAtRow(row)), row);
}

class RandomEdits
{
public:
    explicit RandomEdits(unsigned seed) : m_random(seed) {}

    // Returns 0 for any n up to 1, so it also works for empty stores and lines.
    int below(int n) { return n <= 0 ? 0 : int(m_random() % unsigned(n)); }

    QByteArray text()
    {
        // Break characters are included so that inserted text can span lines.
        static const char alphabet[] = {'a', 'b', ' ', '\r', '\n'};
        QByteArray text;
        for (int n = below(9); n > 0; --n)
            text += alphabet[below(5)];
        return text;
    }

    LineStateList states()
    {
        LineStateList list;
        for (int n = below(6); n > 0; --n)
            list.append({quint16(below(2)), qint16(below(7) - 3)});
        return list;
    }

    TextPosition position(const LineStore &store)
    {
        const int line = below(store.lineCount());
        // Lines are chosen from the store itself, so the position is always within it.
        return {line, below(store.lineAt(line)->length() + 1)};
    }

private:
    std::mt19937 m_random;
};

} // namespace

TEST(LineStoreProperty, RandomEditsKeepTextOutlineAndRowsConsistent)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        RandomEdits random(seed);
        LineStore store;
        store.assign("first\nsecond\nthird");
        // The model holds the same text with CRLF breaks.
        QByteArray model = "first\r\nsecond\r\nthird";
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
            switch (random.below(5)) {
            case 0: {
                const TextPosition at = random.position(store);
                const QByteArray text = random.text();
                LineStateList states = random.states();
                // Half of the insertions give states and half leave them to the store.
                store.insertText(at, text, random.below(2) ? &states : nullptr);
                model.insert(offsetOf(model, at), withCrLfBreaks(text));
                break;
            }
            case 1: {
                // The two positions are put in document order, so the range is never reversed.
                TextPosition start = random.position(store), end = random.position(store);
                if (end < start)
                    std::swap(start, end);
                const qsizetype from = offsetOf(model, start), to = offsetOf(model, end);
                ASSERT_EQ(store.lengthOfRange(start, end), to - from);
                // deleteRange returns the text it removed, which must equal the model's slice.
                ASSERT_EQ(store.deleteRange(start, end), model.mid(from, to - from));
                model.remove(from, to - from);
                break;
            }
            case 2: {
                LineRecord &line = *store.lineAt(random.below(store.lineCount()));
                // Only a visible line with children can fold or unfold, and only when its flag
                // actually changes.
                const bool foldable = line.isVisible() && store.hasChildren(line);
                const bool expanded = line.isExpanded();
                if (random.below(2))
                    ASSERT_EQ(store.collapse(line), foldable && expanded);
                else
                    ASSERT_EQ(store.expand(line), foldable && !expanded);
                break;
            }
            case 3: {
                const int count = store.lineCount();
                const int index = random.below(count + 1);
                // Breaks are replaced so that the text stays a single line.
                QByteArray text = random.text().replace('\r', 'r').replace('\n', 'n');
                store.insertLine(index, store.createLine(text, {quint16(random.below(2)), qint16(random.below(3) - 1)}));
                // A line inserted before an existing one brings its own break after it; a line
                // appended at the end needs a break in front.
                if (index < count)
                    model.insert(offsetOf(model, {index, 0}), text + "\r\n");
                else
                    model += "\r\n" + text;
                break;
            }
            default: {
                const int count = store.lineCount();
                // Stores with fewer than three lines are left alone; first is at most count - 2,
                // so one or two lines go.
                if (count < 3)
                    break;
                const int first = random.below(count - 1);
                const int last = first + random.below(2);
                // Removing the last line also removes the break in front of it.
                const qsizetype from = last + 1 < count ? offsetOf(model, {first, 0}) : offsetOf(model, {first, 0}) - 2;
                const qsizetype to = last + 1 < count ? offsetOf(model, {last + 1, 0}) : model.size();
                store.deleteLines(first, last);
                model.remove(from, to - from);
                break;
            }
            }
            // After every step, the outline, the full text and the visibility must all agree with
            // the models.
            ASSERT_EQ(store.checkConsistency(), QString());
            ASSERT_EQ(store.copyRange({0, 0}, {store.lineCount() - 1, store.lineAt(store.lineCount() - 1)->length()}),
                      model);
            expectVisibilityFromAncestors(store);
        }
    }
}

TEST(LineStoreProperty, ManyLinesKeepTheirOrderThroughTreeSplitsAndMerges)
{
    std::mt19937 random(7);
    LineStore store;
    std::vector<const LineRecord *> model;
    // Twenty thousand lines force the store to split and merge its tree.
    for (int i = 0; i < 20000; ++i)
        model.push_back(store.appendLine(store.createLine(QByteArray::number(i))));
    for (int step = 0; step < 400; ++step) {
        const int index = int(random() % unsigned(store.lineCount()));
        if (step % 3 == 0) {
            // last stays at or below count - 2, so at least one line survives. When index is the
            // final line, last falls below index and the model erases nothing.
            const int last = std::min(index + int(random() % 3000), store.lineCount() - 2);
            store.deleteLines(index, last);
            model.erase(model.begin() + index, model.begin() + std::max(index, last + 1));
        } else {
            // Each of the 200 lines goes in front of the one inserted before it, and the model
            // mirrors that by inserting the returned pointer at the same index.
            for (int n = 0; n < 200; ++n)
                model.insert(model.begin() + index, store.insertLine(index, store.createLine("new")));
        }
    }
    ASSERT_EQ(store.checkConsistency(), QString());
    ASSERT_EQ(size_t(store.lineCount()), model.size());
    // No line here is folded, so each line's row equals its index.
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(store.lineAt(int(i)), model[i]);
        ASSERT_EQ(store.indexOf(*model[i]), int(i));
        ASSERT_EQ(store.lineAtRow(int(i)), model[i]);
    }
}
