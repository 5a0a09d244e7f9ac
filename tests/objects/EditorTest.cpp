// The Editor object through a real script engine over a real document: spans, UTF-16 text units, one undo step per
// script change, and closing. The window side is a fake handle that records what the Editor asked of it.
#include "CollectionFixture.h"

#include "editor/EditController.h"
#include "editor/EditHistory.h"
#include "editor/EditorFeedback.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "objects/Editor.h"
#include "objects/File.h"
#include "objects/FindObjects.h"
#include "objects/Range.h"
#include "objects/Token.h"

#include <QPointer>

namespace tovan::test {
namespace {

// Every feedback callback does nothing, so the EditController in the undo test can apply user
// edits with no window or status line to report to.
class SilentFeedback final : public EditorFeedback
{
public:
    void beep() override {}
    void showStatus(const QString &) override {}
    void readOnlyEditRefused() override {}
};

// A window on a document, gone with it: closing asks nothing and answers as the test says.
class FakeEditor final : public EditorHandle
{
public:
    // The document is held through a QPointer, so document() turns null on its own once the
    // CSourceDoc is destroyed. Visible defaults to true; the close test passes false to see a
    // hidden window closed with Save instead of Ask.
    explicit FakeEditor(CSourceDoc &document, bool visible = true) : m_document(&document), m_visible(visible) {}
    CSourceDoc *document() const override { return m_document; }
    bool isVisible() const override { return m_visible; }
    // Each requested mode is appended to closeModes, so a test can check that exactly one close
    // was asked and in which mode. When closes is set the document pointer is dropped, and the
    // Editor then sees no document. Returning false stands for a cancel or a failed save, and the
    // document stays attached.
    bool close(EditorCloseMode mode) override
    {
        closeModes.push_back(mode);
        if (closes)
            m_document = nullptr;
        return closes;
    }
    // The path is logged in reopened. A new FakeEditor on reopenInto comes back when one is set,
    // otherwise null. The open test sets it so the document brought back is a separate CSourceDoc
    // with the same path.
    std::shared_ptr<EditorHandle> reopen(const QString &path, bool) override
    {
        reopened << path;
        return reopenInto ? std::make_shared<FakeEditor>(*reopenInto) : nullptr;
    }

    // The answer close() gives; the close test sets it per case to model a close that succeeds or
    // one that is refused.
    bool closes = true;
    std::vector<EditorCloseMode> closeModes;
    QStringList reopened;
    CSourceDoc *reopenInto = nullptr;

private:
    // A raw pointer here would dangle once a test's document went out of scope; the QPointer reads
    // null instead.
    QPointer<CSourceDoc> m_document;
    bool m_visible;
};

// Registers the script classes for Editor, Range, the find objects, File and Token, so scripts can
// read the objects that Editor methods hand back, such as Ranges from insert, FindData from
// findFirst and the lists from findNextDelimiters and getHtmlTag.
class EditorTest : public CollectionFixture
{
protected:
    EditorTest()
    {
        classes.add<CXEditor>(CXEditor::scriptClass());
        classes.add<CXRange>(CXRange::scriptClass());
        registerFindClasses(classes);
        classes.add<CXFile>(CXFile::scriptClass());
        classes.add<CXToken>(CXToken::scriptClass());
    }

    // Each call makes its own FakeEditor and CXEditor, even over a document already published. The
    // undo test depends on this: Ed and Other are two separate objects on one document. The shared
    // pointer is returned so C++ can call methods such as update directly.
    std::shared_ptr<CXEditor> publishEditor(const QString &name, CSourceDoc &document)
    {
        auto editor = std::make_shared<CXEditor>(std::make_shared<FakeEditor>(document), &output);
        engine.addNamedItem(name, editor, false);
        return editor;
    }

    // Copies from 0:0 to the end of the last line. Line breaks come back as CRLF, as copy(3, 0, 4,
    // 0) shows with %0D%0A, so they are turned into LF. That lets expected texts be written with
    // plain \n.
    static QByteArray textOf(const CSourceDoc &document)
    {
        const LineStore &lines = document.lines();
        const int last = lines.lineCount() - 1;
        return lines.copyRange({0, 0}, {last, lines.lineAt(last)->length()}).replace("\r\n", "\n");
    }

    static QString rangeScript() { return QStringLiteral("function at(r) { return r ? r.startLineIndex + ':' + r.startCharIndex + '-' + r.endLineIndex + ':' + r.endCharIndex : 'none'; }\n"); }
};

TEST_F(EditorTest, SpansCopyAndRemoveWithDefaultsClampingAndLongLines)
{
    const QByteArray longLine(40000, 'x');
    const QByteArray text = "l0\nl1\nl2\nline three\nline four\nline five\nline six\n" + longLine + "y";
    struct Case
    {
        const char *script;
        const char *result;
        QByteArray textAfter; // empty: unchanged
    };
    const Case cases[] = {
        {"return Ed.copy(3)", "line three", {}},
        {"return escape(Ed.copy(3, 0, 4, 0))", "line%20three%0D%0A", {}},
        {"return Ed.copy(3, 5, 4, 4)", "three\r\nline", {}},
        {"return Ed.copy(3, -4, 3, 99)", "line three", {}},
        {"return Ed.copy(-1) === undefined", "true", {}},
        {"return Ed.copy(4, 0, 3, 0) === undefined", "true", {}},
        {"return Ed.copy(99) === undefined", "true", {}},
        // A line longer than any fixed end: a missing end character is the end of the line.
        {"return Ed.copy(7).length + ',' + Ed.copy(7, 39999)", "40001,xy", {}},
        {"return Ed.remove(5)", "true", "l0\nl1\nl2\nline three\nline four\n\nline six\n" + longLine + "y"},
        {"return Ed.remove(5, 0, 6, 0)", "true", "l0\nl1\nl2\nline three\nline four\nline six\n" + longLine + "y"},
        {"return Ed.remove(5, 2, 5, 2)", "false", {}},
        {"return Ed.remove(5, -3, 5, 2)", "true", "l0\nl1\nl2\nline three\nline four\nne five\nline six\n" + longLine + "y"},
        {"return Ed.remove(9) + ',' + Ed.remove(-2)", "false,false", {}},
        {"return Ed.remove(7, 1)", "true", text.left(text.size() - 40000)},
        {"return Ed.remove(R)", "true", "l0\nne five\nline six\n" + longLine + "y"},
        {"return at(Ed.insert(99, 0, 'x'))", "8:0-8:1", text + "\nx"},
        {"return at(Ed.insert(-5, -5, 'x'))", "0:0-0:1", "x" + text},
        {"return at(Ed.insert(1, 99, 'a\\r\\nb'))", "1:2-2:1", "l0\nl1a\nb\nl2\nline three\nline four\nline five\nline six\n" + longLine + "y"},
        {"return at(Ed.replace('X', 3, 0, 4, 4))", "3:0-3:1", "l0\nl1\nl2\nX four\nline five\nline six\n" + longLine + "y"},
        {"return at(Ed.replace('Z', 0)) + ',' + at(Ed.append('!'))", "0:0-0:1,7:40001-7:40002", "Z\nl1\nl2\nline three\nline four\nline five\nline six\n" + longLine + "y!"},
        {"return at(Ed.getSelection()) + ',' + Ed.select(999, 0, 999, 999) + ',' + at(Ed.getSelection())", "0:0-0:0,true,7:0-7:999", {}},
        {"Ed.select(2, 5); return at(Ed.getSelection())", "2:2-2:2", {}},
        {"return error(function () { Ed.insert(0, 0, Ed); })", "Cannot use this Editor as data for this Editor in call to Editor.insert()", {}},
    };
    // Every case builds a fresh document and publishes Ed and R again under the same names, so
    // each one starts from text and no edit leaks into the next case.
    for (const Case &c : cases) {
        CSourceDoc document(48);
        document.lines().assign(text);
        publishEditor(QStringLiteral("Ed"), document);
        // R spans 1:0 to 5:2 and is used only by the remove(R) case.
        engine.addNamedItem(QStringLiteral("R"), std::make_shared<CXRange>(TextRange{{1, 0}, {5, 2}}), false);
        engine.evaluate(rangeScript(), QStringLiteral("r.js"), 1);
        EXPECT_EQ(run(QString::fromLatin1(c.script)), QString::fromUtf8(c.result)) << c.script;
        // An empty textAfter means the script must leave the document exactly as assigned.
        const QByteArray expected = c.textAfter.isEmpty() ? text : c.textAfter;
        EXPECT_TRUE(textOf(document) == expected) << c.script;
    }
}

TEST_F(EditorTest, IndexesAreUtf16UnitsOfTheDisplayedLine)
{
    CSourceDoc document(48);
    // UTF-8 with a character outside the basic plane, a Latin-1 line, and a line starting with a byte order mark.
    document.lines().assign("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" "b\ncaf\xE9 \xFF\n\xEF\xBB\xBF" "ab");
    publishEditor(QStringLiteral("Ed"), document);
    engine.evaluate(rangeScript(), QStringLiteral("r.js"), 1);
    EXPECT_EQ(run(QStringLiteral("var s = Ed.copy(0); return [Ed.getLineLength(0), s.length, Ed.copy(0, 3), Ed.copy(0, 4),"
                                 " Ed.getLineLength(1), escape(Ed.copy(1)), Ed.getLineLength(2)].join('|')")),
              QString::fromUtf8("6|6|😀b|😀b|6|caf%E9%20%FF|3"));

    // The match's Range agrees with JavaScript's indexOf on the copied line, on every line kind.
    EXPECT_EQ(run(QStringLiteral("var out = []; ['b', ' ', 'ab'].forEach(function (k, line) {"
                                 "  var fd = Ed.findFirst(k, line, 0);"
                                 "  out.push(fd.range.startCharIndex == Ed.copy(line).indexOf(k) && fd.range.endCharIndex == Ed.copy(line).indexOf(k) + k.length);"
                                 "}); return out.join()")),
              QStringLiteral("true,true,true"));

    // A unit inside a surrogate pair rounds down to the pair's start; a lone surrogate goes in as U+FFFD.
    EXPECT_EQ(run(QStringLiteral("return at(Ed.insert(0, 4, 'X')) + ' ' + at(Ed.insert(0, 3, 'Y')) + ' ' + at(Ed.insert(0, 0, '\\ud800'))")),
              QStringLiteral("0:3-0:4 0:3-0:4 0:0-0:1"));
    // Traced: X at unit 4 rounds to 3 and lands before the emoji. Y at 3 then goes before X,
    // pushing X right. The lone surrogate becomes U+FFFD, bytes EF BF BD, at the line start.
    EXPECT_TRUE(textOf(document).startsWith("\xEF\xBF\xBD" "a\xC3\xA9\xE2\x82\xAC" "YX\xF0\x9F\x98\x80" "b\n"));

    // Latin-1 text goes into a Latin-1 line one byte per character, so writing back a copied line is byte-exact.
    const QByteArray latin1Before = document.lines().lineAt(1)->text().toByteArray();
    EXPECT_EQ(run(QStringLiteral("var s = Ed.copy(1); Ed.replace(s, 1); return Ed.copy(1) == s")),
              QStringLiteral("true"));
    EXPECT_EQ(document.lines().lineAt(1)->text().toByteArray(), latin1Before);
    EXPECT_EQ(run(QStringLiteral("Ed.insert(1, 3, '\\u00e8'); return Ed.getLineLength(1)")), QStringLiteral("7"));
    EXPECT_EQ(document.lines().lineAt(1)->text().toByteArray(), QByteArray("caf\xE8\xE9 \xFF"));
}

TEST_F(EditorTest, EveryScriptChangeLandsInExactlyOneUndoStep)
{
    SilentFeedback feedback;
    const QByteArray original = "import a;\nimport b;\nclass X {}\n";
    CSourceDoc document(48);
    document.lines().assign(original);
    // Clearing the modified flag here lets the check after the undo prove that undoing back to the
    // original text marks the document unmodified again.
    document.setModified(false);
    EditHistory &history = EditHistory::of(document);
    // Stands in for keyboard edits and shares the document's EditHistory with the script objects,
    // so its typing and undo interleave with theirs.
    EditController user(document, feedback);
    publishEditor(QStringLiteral("Ed"), document);
    auto other = publishEditor(QStringLiteral("Other"), document);

    // Three edits and update with a name: one step under that name.
    run(QStringLiteral("Ed.insert(0, 0, '// x\\r\\n'); Ed.replace('c', 1, 7, 1, 8); Ed.remove(3, 0, 3, 6); Ed.update('Fix imports')"));
    // Three separate script edits followed by update('Fix imports') make one entry, and its label
    // is "&Undo " followed by the given name.
    ASSERT_EQ(history.undoCount(), 1);
    EXPECT_EQ(history.undoTop()->undoLabel(), QStringLiteral("&Undo Fix imports"));
    EXPECT_TRUE(user.undo());
    EXPECT_EQ(textOf(document), original);
    EXPECT_FALSE(document.isModified());
    history.clear();

    // Another object's edit, and the user's typing, push the pending step first: each change keeps its own entry,
    // so undoing them one by one gives the original text back (never shifted text).
    run(QStringLiteral("Ed.insert(0, 0, 'A')"));
    run(QStringLiteral("Other.insert(1, 0, 'B')"));
    user.setCaret({2, 0});
    user.typeCharacter("T");
    // Traced: Ed's pending step is pushed when Other edits, and Other's when the user types. Ed's
    // last insert is pushed by setActive. That gives four entries: three script edits plus the
    // typed character.
    run(QStringLiteral("Ed.insert(2, 0, 'C'); Ed.setActive()"));
    EXPECT_EQ(history.undoCount(), 4);
    EXPECT_EQ(textOf(document), "Aimport a;\nBimport b;\nCTclass X {}\n");
    // undo() returns false once the history is empty, so this loop unwinds every entry.
    while (user.undo()) {
    }
    EXPECT_EQ(textOf(document), original);
    history.clear();

    // A step never pushed when the object goes is pushed then, under "Script".
    auto loose = std::make_shared<CXEditor>(std::make_shared<FakeEditor>(document));
    loose->insert(0, 0, QStringLiteral("Z"));
    EXPECT_EQ(history.undoCount(), 0);
    EXPECT_EQ(history.commandStates(user).undo.label, QStringLiteral("&Undo Script"));
    // Destroying the object pushes its pending step, so the count becomes 1.
    loose.reset();
    ASSERT_EQ(history.undoCount(), 1);
    EXPECT_EQ(history.undoTop()->undoLabel(), QStringLiteral("&Undo Script"));
    history.clear();

    // A read-only document takes nothing, not even the new line an insert past the end would make.
    document.setReadOnly(true);
    EXPECT_EQ(run(QStringLiteral("return [Other.insert(0, 0, 'x'), Other.insert(99, 0, 'x'), Other.remove(0), Other.setIndentLevel(1, 2)].join()")),
              QStringLiteral(",,false,false"));
    // An update with nothing pending adds no entry, even though it gives a name.
    other->update(QStringLiteral("Nothing"));
    EXPECT_EQ(history.undoCount(), 0);
    EXPECT_EQ(document.lines().lineCount(), 4);
}

TEST_F(EditorTest, CloseAsksAsToldAndStaysAttachedWhenTheDocumentStaysOpen)
{
    struct Case
    {
        const char *call;
        bool visible;
        bool closes;
        EditorCloseMode mode;
        // The expected close answer, line count and path, joined with commas. A count of -1 means
        // the Editor has no document.
        const char *result; // close's answer, then the line count and path afterwards
    };
    // close() maps to Save. close(true, true) maps to Ask on a visible window and to Save on a
    // hidden one, and close(false, true) maps to Discard. The path survives a successful close. A
    // refused close keeps both lines.
    const Case cases[] = {
        {"Ed.close()", true, true, EditorCloseMode::Save, "true,-1,/tmp/x/A.java"},
        {"Ed.close(true, true)", true, true, EditorCloseMode::Ask, "true,-1,/tmp/x/A.java"},
        {"Ed.close(true, true)", false, true, EditorCloseMode::Save, "true,-1,/tmp/x/A.java"},
        {"Ed.close(false, true)", true, true, EditorCloseMode::Discard, "true,-1,/tmp/x/A.java"},
        // Cancel, or a save that failed: the document stays open and the Editor on it.
        {"Ed.close(true, true)", true, false, EditorCloseMode::Ask, "false,2,/tmp/x/A.java"},
        {"Ed.close()", true, false, EditorCloseMode::Save, "false,2,/tmp/x/A.java"},
    };
    // A fresh document and handle for each case, so closeModes holds only the mode from that
    // case's call.
    for (const Case &c : cases) {
        CSourceDoc document(48);
        document.setPath(QStringLiteral("/tmp/x/A.java"));
        document.lines().assign("a\nb");
        auto handle = std::make_shared<FakeEditor>(document, c.visible);
        handle->closes = c.closes;
        engine.addNamedItem(QStringLiteral("Ed"), std::make_shared<CXEditor>(handle), false);
        EXPECT_EQ(run(QStringLiteral("return [%1, Ed.getLineCount(), Ed.path].join()").arg(QLatin1StringView(c.call))),
                  QString::fromLatin1(c.result))
            << c.call;
        ASSERT_EQ(handle->closeModes.size(), 1u);
        EXPECT_EQ(handle->closeModes.front(), c.mode) << c.call;
    }

    // Detached: close answers false and forgets the path; ReleaseEditor from a script changes nothing.
    CSourceDoc document(48);
    document.lines().assign("a");
    auto handle = std::make_shared<FakeEditor>(document);
    engine.addNamedItem(QStringLiteral("Ed"), std::make_shared<CXEditor>(handle), false);
    // ReleaseEditor answers 0 and leaves the Editor attached, still seeing 1 line. The first close
    // succeeds. The second answers false because nothing is attached any more, and the count is
    // then -1.
    EXPECT_EQ(run(QStringLiteral("return [Ed.ReleaseEditor('/elsewhere'), Ed.getLineCount(), Ed.close(), Ed.close(), Ed.getLineCount(), Ed.path === ''].join()")),
              QStringLiteral("0,1,true,false,-1,true"));
}

TEST_F(EditorTest, OpenAfterClosingBringsTheDocumentBackAndEditsGoToIt)
{
    // A real file at the path, with the same text given to both documents below.
    const QString path = scratch.path() + QStringLiteral("/A.java");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("class A {}\n");
    file.close();
    // Two documents share one path: first is the window being closed, second is what reopen hands
    // back.
    CSourceDoc first(48), second(48);
    first.setPath(path);
    first.lines().assign("class A {}\n");
    second.setPath(path);
    second.lines().assign("class A {}\n");
    auto handle = std::make_shared<FakeEditor>(first);
    handle->reopenInto = &second;
    engine.addNamedItem(QStringLiteral("Ed"), std::make_shared<CXEditor>(handle), false);

    EXPECT_EQ(run(QStringLiteral("Ed.insert(0, 0, 'x'); var closed = Ed.close(false);"
                                 " return [closed, Ed.getLineCount(), Ed.open(), Ed.getLineCount(), Ed.copy(0)].join()")),
              QStringLiteral("true,-1,true,2,class A {}"));
    EXPECT_EQ(handle->reopened, QStringList{path});
    run(QStringLiteral("Ed.insert(0, 0, 'y'); Ed.update('Second')"));
    // Edits after open() record their step in second's history only.
    ASSERT_EQ(EditHistory::of(second).undoCount(), 1);
    EXPECT_EQ(EditHistory::of(second).undoTop()->undoLabel(), QStringLiteral("&Undo Second"));
    // The pending 'x' step was pushed to first when it closed and was not moved to the reopened
    // document.
    EXPECT_EQ(EditHistory::of(first).undoCount(), 1) << "the step made on the first document stays with it";
}

TEST_F(EditorTest, DelimiterPairsSkipCommentsStringsAndStrayClosers)
{
    struct Case
    {
        QByteArray text;
        const char *open;
        const char *close;
        const char *ranges;
    };
    // Pairs come out outer first. An opener with no closer gives the empty range 0:0-0:0. Closers
    // inside comments, strings, character literals and escaped quotes are skipped, and a stray
    // closer before any opener is ignored. Positions are UTF-16 units: after é the brace is at 1,
    // the emoji takes units 2 and 3, and the closing brace ends at 5.
    const Case cases[] = {
        {"{ a { b } c }", "{", "}", "0:0-0:13 0:4-0:9"},
        {"{ a", "{", "}", "0:0-0:0"},
        {"{ a /* } */ \"}\" '}' // }\n}", "{", "}", "0:0-1:1"},
        {"} { x }", "{", "}", "0:2-0:7"},
        {"<% x %> <%", "<%", "%>", "0:0-0:7"},
        {"/* {\n} */ {\n \"a\\\"}\" }", "{", "}", "1:5-2:9"},
        {"\xC3\xA9{\xF0\x9F\x98\x80}", "{", "}", "0:1-0:5"},
    };
    for (const Case &c : cases) {
        CSourceDoc document(48);
        document.lines().assign(c.text);
        publishEditor(QStringLiteral("Ed"), document);
        // The list is walked from getHeadPosition with getNext until the position's valid flag
        // turns false.
        EXPECT_EQ(run(QStringLiteral("var l = Ed.findNextDelimiters('%1', '%2', 0, 0), out = [], p = l.getHeadPosition();"
                                     "while (p.valid) { var r = l.getNext(p); out.push(r.startLineIndex + ':' + r.startCharIndex + '-' + r.endLineIndex + ':' + r.endCharIndex); }"
                                     "return out.join(' ')")
                          .arg(QLatin1StringView(c.open), QLatin1StringView(c.close))),
                  QString::fromLatin1(c.ranges))
            << c.text.toStdString();
    }
    CSourceDoc document(48);
    publishEditor(QStringLiteral("Ed"), document);
    EXPECT_EQ(run(QStringLiteral("return Ed.findNextDelimiters('{', '}', 3, 0) === undefined")), QStringLiteral("true"));
}

TEST_F(EditorTest, HtmlTagListsNameAndAttributesWithPositions)
{
    struct Case
    {
        QByteArray text;
        int line, character;
        // The tag's name is also its first attribute, with an empty value at the same position;
        // each attribute is listed with the position of its key and of its value.
        const char *tag; // name|key@line:char=value@line:char ...
    };
    const Case cases[] = {
        {"x <a href=\"x.htm\" target=main>", 0, 2, "a|a@0:3=@0:3 href@0:9=x.htm@0:17 target@0:24=main@0:29"},
        // A quoted ">" cuts the tag: its end is found before the attributes are read; the open quote then ends there.
        {"<img alt=\"a>b\">", 0, 0, "img|img@0:1=@0:1 alt@0:8=a>@0:12"},
        // Line breaks, inside a quoted value too, move positions to the next line.
        {"<p\n  title='one\ntwo' id=\\'x>", 0, 0, "p|p@0:1=@0:1 title@1:7=one\r\ntwo@2:4 id@2:7=\\'x@2:11"},
        {"<b x=\"a\\\"b\">", 0, 0, "b|b@0:1=@0:1 x@0:4=a\"b@0:11"},
    };
    for (const Case &c : cases) {
        CSourceDoc document(48);
        document.lines().assign(c.text);
        publishEditor(QStringLiteral("Ed"), document);
        EXPECT_EQ(run(QStringLiteral("var l = Ed.getHtmlTag(%1, %2), out = [], p = l.getHeadPosition();"
                                     "function t(k) { return k.string + '@' + k.lineIndex + ':' + k.charIndex; }"
                                     "while (p.valid) { var a = l.getNext(p); out.push(t(a.key) + '=' + t(a.value)); }"
                                     "return l.name + '|' + out.join(' ')")
                          .arg(c.line)
                          .arg(c.character)),
                  QString::fromLatin1(c.tag))
            << c.text.toStdString();
    }
    CSourceDoc document(48);
    document.lines().assign("a <b");
    publishEditor(QStringLiteral("Ed"), document);
    EXPECT_EQ(run(QStringLiteral("return [Ed.getHtmlTag(0, 2), Ed.getHtmlTag(0, 0), Ed.getHtmlTag(5, 0)].join()")),
              QStringLiteral(",,"));
}

TEST_F(EditorTest, NextWordWalksWordsAndMovesTheFindData)
{
    CSourceDoc document(48);
    document.lines().assign("  foo bar  \n\n\tbaz");
    publishEditor(QStringLiteral("Ed"), document);
    EXPECT_EQ(run(QStringLiteral("var fd = Ed.findFirst('foo', 0, 0); fd.startCharIndex = 0; var out = [];"
                                 "for (var i = 0; i < 3; ++i) out.push(Ed.getNextWord(fd, '', '', false) + '/' + fd.found);"
                                 "out.push(Ed.getNextWord(fd, ' \t', ' \t', true) + '@' + fd.range.startLineIndex + ':' + fd.range.startCharIndex);"
                                 "return out.join()")),
              QStringLiteral("foo/true,bar/true,undefined/false,baz@2:1"));
    // A first argument that is not a FindData is refused with this message instead of being read.
    EXPECT_EQ(run(QStringLiteral("return error(function () { Ed.getNextWord(Ed); })")),
              QStringLiteral("Invalid parameter 1 in call to Editor.getNextWord(). Expected FindData object."));
}

TEST_F(EditorTest, RangesCompareByPositionsTouchingCountsAsOverlap)
{
    engine.addNamedItem(QStringLiteral("A"), std::make_shared<CXRange>(TextRange{{1, 0}, {1, 5}}), false);
    // B starts exactly where A ends, at 1:5, and compare still answers 0, so touching counts as
    // overlap.
    engine.addNamedItem(QStringLiteral("B"), std::make_shared<CXRange>(TextRange{{1, 5}, {2, 0}}), false);
    // C starts one unit after A's end, so A compares as -1 against C and C as 1 against A.
    engine.addNamedItem(QStringLiteral("C"), std::make_shared<CXRange>(TextRange{{1, 6}, {2, 0}}), false);
    EXPECT_EQ(run(QStringLiteral("return [A.compare(B), A.compare(C), C.compare(A), A.empty(), error(function () { A.compare(1); })].join()")),
              QStringLiteral("0,-1,1,false,Invalid parameter 1 in call to Range.compare(). Expected Range object."));
    // Moving A's end back to 1:0, equal to its start, makes the range empty.
    EXPECT_EQ(run(QStringLiteral("A.endLineIndex = 1; A.endCharIndex = 0; return A.empty() + ',' + A.type")), QStringLiteral("true,Range"));
}

} // namespace
} // namespace tovan::test
