/*
 * Test scaffolding for EditController: EditControllerTest owns one CSourceDoc, a RecordingFeedback
 * and an EditController built on both. Its helpers load text, type keys byte by byte and read back
 * the document. snapshotOf turns a LineStore into its text plus a depth/expanded pair per line, so
 * tests can compare a whole document, outline included, before and after undo and redo.
 */
#pragma once

#include "editor/EditController.h"
#include "editor/EditorFeedback.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"

#include <QByteArrayList>
#include <QStringList>
#include <gtest/gtest.h>

namespace tovan::test {

// Remembers what the editor told the user.
class RecordingFeedback : public EditorFeedback
{
public:
    void beep() override { ++beeps; }
    void showStatus(const QString &text) override { statuses << text; }
    void readOnlyEditRefused() override { ++readOnlyEvents; }

    int beeps = 0;
    int readOnlyEvents = 0;
    QStringList statuses;
};

// One line's place in the outline: its depth and whether it is expanded.
struct OutlineEntry
{
    int depth;
    bool expanded;
    friend bool operator==(const OutlineEntry &, const OutlineEntry &) = default;
};

// Text and outline of a whole document, to compare a document with an earlier state of itself.
struct DocumentSnapshot
{
    QByteArray text;
    std::vector<OutlineEntry> outline;
    friend bool operator==(const DocumentSnapshot &, const DocumentSnapshot &) = default;
};

// googletest calls this to print a snapshot in a failed assertion; a collapsed line gets a
// trailing '-', so depths 0 collapsed and 1 expanded print as " 0- 1".
inline void PrintTo(const DocumentSnapshot &snapshot, std::ostream *out)
{
    *out << '"' << snapshot.text.toStdString() << "\" depths";
    for (const OutlineEntry &entry : snapshot.outline)
        *out << ' ' << entry.depth << (entry.expanded ? "" : "-");
}

inline DocumentSnapshot snapshotOf(const LineStore &lines)
{
    DocumentSnapshot snapshot;
    // Reads lineAt(last), so the store must hold at least one line; the range ends after the last
    // line's final byte and so covers the whole text.
    const int last = lines.lineCount() - 1;
    snapshot.text = lines.copyRange({0, 0}, {last, lines.lineAt(last)->length()});
    for (int i = 0; i <= last; ++i)
        snapshot.outline.push_back({lines.lineAt(i)->depth(), lines.lineAt(i)->isExpanded()});
    return snapshot;
}

// A document with one editor on it.
class EditControllerTest : public ::testing::Test
{
protected:
    void setText(QByteArrayView text, LineStateList states = {})
    {
        doc.lines().assign(text.toByteArray(), &states);
        editor.setCaret({0, 0});
    }
    QByteArray text() const { return snapshotOf(doc.lines()).text; }
    DocumentSnapshot snapshot() const { return snapshotOf(doc.lines()); }
    std::vector<int> depths() const
    {
        std::vector<int> result;
        for (const OutlineEntry &entry : snapshot().outline)
            result.push_back(entry.depth);
        return result;
    }
    void type(QByteArrayView keys)
    {
        // Each byte is a separate one-byte typeCharacter call, as separate keystrokes would be.
        for (char key : keys)
            editor.typeCharacter(QByteArrayView(&key, 1));
    }
    QString undoLabel() const { return editor.commandStates().undo.label; }

    CSourceDoc doc{48};
    RecordingFeedback feedback;
    // Declared after doc and feedback because members are built in declaration order and the
    // editor is constructed from both.
    EditController editor{doc, feedback};
};

} // namespace tovan::test
