/*
 * Tests CEditorsDoc captions: how a path is shortened to the limit given to the constructor, the
 * asterisk for modified documents, and how read-only refuses the modified flag. It also tests how
 * CSourceDoc's text requests check line numbers, clamp character positions, report refusals to a
 * RecordingOutput only while tracing is on, and refuse all changes when read-only.
 */
#include "editor/SourceDoc.h"
#include "platform/OutputSink.h"

#include <QStringList>
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::RecordingOutput;

namespace {


} // namespace

// The root "/home/" stays, "..." replaces the middle, and as many trailing directories are kept as
// fit: at 48 the caption is 46 characters long, and adding "editor/" would make it 53. At 31 only
// "nested/" fits, and at 12 even "/home/.../x.java" (16 characters) is too long, so only the file
// name is left.
TEST(EditorsDoc, CaptionAbbreviatesThePath)
{
    struct Case {
        QString path;
        int limit;
        QString caption;
    };
    const Case cases[] = {
        {"/home/ann/work/tovan/src/editor/widgets/deeply/nested/LineStore.java", 48,
         "/home/.../widgets/deeply/nested/LineStore.java"},
        {"/home/ann/work/tovan/src/editor/widgets/deeply/nested/LineStore.java", 31, "/home/.../nested/LineStore.java"},
        {"/home/ann/work/tovan/src/editor/widgets/deeply/nested/LineStore.java", 30, "/home/.../LineStore.java"},
        {"/home/ann/a.java", 48, "/home/ann/a.java"},
        {"/home/ann/VeryLongFileNameThatCannotFitAnyway.java", 20, "VeryLongFileNameThatCannotFitAnyway.java"},
        {"/home/ann/projects/x.java", 12, "x.java"},                     // root and elision alone do not fit
        {"/home/ann/work/LineStore.java", 8, "LineStore"},              // below 9: bare name
        {"/home/ann/work/archive.tar.gz", 5, "archive.tar"},
    };
    for (const Case &c : cases) {
        CEditorsDoc doc(c.limit);
        doc.setPath(c.path);
        EXPECT_EQ(doc.caption().toStdString(), c.caption.toStdString()) << c.limit;
        // The caption never exceeds the limit unless the expected caption itself is longer, as
        // when the file name alone overflows.
        EXPECT_LE(doc.caption().size(), std::max<qsizetype>(c.limit, QStringView(c.caption).size()));
    }
}

TEST(EditorsDoc, ModifiedFlagRebuildsCaptionAndReadOnlyRefusesIt)
{
    CEditorsDoc doc(48);
    doc.setTitle("Untitled1");
    EXPECT_EQ(doc.caption(), "Untitled1");
    int captionChanges = 0;
    // Counts changes to check that each of the next four calls announces a new caption.
    QObject::connect(&doc, &CEditorsDoc::captionChanged, [&] { ++captionChanges; });
    doc.setModified(true);
    EXPECT_EQ(doc.caption(), "Untitled1*");
    doc.setTitle("Output*");
    EXPECT_EQ(doc.caption(), "Output*");   // no second asterisk
    doc.setPath("/tmp/a.txt");
    EXPECT_EQ(doc.caption(), "/tmp/a.txt*");
    doc.setModified(false);
    EXPECT_EQ(doc.caption(), "/tmp/a.txt");
    EXPECT_EQ(captionChanges, 4);

    // A read-only document refuses the modified flag, so it never needs saving.
    doc.setReadOnly(true);
    doc.setModified(true);
    EXPECT_FALSE(doc.isModified());
    EXPECT_EQ(doc.caption(), "/tmp/a.txt");
    EXPECT_FALSE(doc.needsSaving());
}

TEST(SourceDoc, NewDocumentHoldsOneEmptyExpandedTopLevelLine)
{
    CSourceDoc doc(48);
    ASSERT_EQ(doc.lines().lineCount(), 1);
    EXPECT_EQ(doc.lines().lineAt(0)->length(), 0);
    // The single line is expanded at delta 0.
    EXPECT_EQ(doc.lines().lineStates(0, 0), (LineStateList{{1, 0}}));
    EXPECT_FALSE(doc.isModified());
}

TEST(SourceDoc, TextRequestsRefuseMissingLinesAndTraceWhenAsked)
{
    CSourceDoc doc(48);
    RecordingOutput output;
    // The output is attached, but tracing stays off until setTracing, so the first refusal below
    // writes nothing.
    doc.setTraceOutput(&output);
    ASSERT_TRUE(doc.replaceText({{0, 0}, {0, 0}}, "one\ntwo"));
    EXPECT_TRUE(doc.isModified());

    EXPECT_FALSE(doc.getText({{0, 0}, {2, 0}}));
    EXPECT_TRUE(output.lines().isEmpty());   // tracing is off

    doc.setTracing(true);
    EXPECT_FALSE(doc.getText({{-1, 0}, {1, 0}}));
    EXPECT_FALSE(doc.getText({{1, 0}, {0, 0}}));
    EXPECT_FALSE(doc.deleteText({{0, 0}, {5, 0}}));
    EXPECT_FALSE(doc.replaceText({{3, 0}, {1, 0}}, "x"));
    // Each refused request writes one trace line, in the order the requests were made.
    EXPECT_EQ(output.lines(), (QStringList{"Trace: OnGetText - invalid line number(s)\r\n",
                                         "Trace: GetText - end line number less than start line number\r\n",
                                         "Trace: OnDeleteText - invalid line number(s)\r\n",
                                         "Trace: OnReplaceText - invalid line number(s)\r\n"}));

    // Characters beyond a line are taken as its end, negative ones as its start.
    EXPECT_EQ(doc.getText({{0, -3}, {1, 99}}), QByteArray("one\r\ntwo"));
    QByteArray removed;
    // Deleting from "e" of "one" through the "t" of "two" leaves "onwo" and hands back the removed
    // text with its CRLF break.
    ASSERT_TRUE(doc.deleteText({{0, 2}, {1, 1}}, &removed));
    EXPECT_EQ(removed, "e\r\nt");
    TextPosition end;
    // Replacing "o" with a two-line text gives "O\r\nNnwo", and the end of the inserted text is
    // (1, 1).
    ASSERT_TRUE(doc.replaceText({{0, 0}, {0, 1}}, "O\r\nN", &end));
    EXPECT_EQ(end, (TextPosition{1, 1}));
    EXPECT_EQ(doc.getText({{0, 0}, {1, 3}}), QByteArray("O\r\nNnw"));
}

TEST(SourceDoc, ReadOnlyDocumentRefusesChanges)
{
    CSourceDoc doc(48);
    doc.replaceText({{0, 0}, {0, 0}}, "keep");
    doc.setModified(false);
    doc.setReadOnly(true);
    EXPECT_FALSE(doc.replaceText({{0, 0}, {0, 4}}, "lost"));
    EXPECT_FALSE(doc.deleteText({{0, 0}, {0, 4}}));
    EXPECT_EQ(doc.getText({{0, 0}, {0, 4}}), QByteArray("keep"));
    // Refused changes leave the modified flag unset.
    EXPECT_FALSE(doc.isModified());
}
