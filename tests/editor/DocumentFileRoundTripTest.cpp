// A large document read from disk, edited in a few places and saved: the untouched lines go out straight from the
// bytes as read and the edited ones from their own text, and the file must be exactly the expected text.
#include "editor/DocumentFile.h"

#include "editor/SourceDoc.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

class NoPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &text, PromptButtons) override
    {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return PromptAnswer::Cancel;
    }
};

QByteArray joined(const std::vector<QByteArray> &lines, QByteArrayView lineBreak)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text.append(line).append(lineBreak);
    return text;
}

TEST(DocumentFileRoundTrip, AMillionLinesEditedInAFewSaveExactlyTheExpectedText)
{
    constexpr int kLines = 1'000'000;
    std::vector<QByteArray> lines;
    lines.reserve(kLines + 1);
    for (int i = 0; i < kLines; ++i)
        lines.push_back("    int value" + QByteArray::number(i) + " = compute(" + QByteArray::number(i % 97) + ");");
    const QByteArrayView breaks[] = {"\n", "\r\n", "\r"};
    ScratchDir dir;
    for (QByteArrayView lineBreak : breaks) {
        SCOPED_TRACE(lineBreak.size() == 2 ? "CR LF" : lineBreak == "\n" ? "LF" : "CR");
        const QString path = dir.write(QStringLiteral("Large.java"), joined(lines, lineBreak));
        RecordingOutput output;
        NoPrompt prompt;
        CSourceDoc document(48);
        DocumentFile file(document, FileServices{output, prompt}, FileOptions{});
        ASSERT_TRUE(file.read(path));
        ASSERT_EQ(document.lines().lineCount(), kLines);

        // The same edits on the store and on the expected lines: typing into a line, replacing one whole, taking
        // two out, splitting one, and adding a line at the end.
        LineStore &store = document.lines();
        std::vector<QByteArray> expected = lines;
        store.insertCharacters(*store.lineAt(10), 4, "final ");
        expected[10].insert(4, "final ");
        store.replaceRange({500'000, 0}, {500'000, store.lineAt(500'000)->length()}, "    replaced();");
        expected[500'000] = "    replaced();";
        store.deleteRange({700'000, 0}, {700'002, 0});
        expected.erase(expected.begin() + 700'000, expected.begin() + 700'002);
        store.insertText({900'000, 8}, "\n");
        expected.insert(expected.begin() + 900'001, expected[900'000].mid(8));
        expected[900'000].truncate(8);
        const int last = store.lineCount() - 1;
        store.insertText({last, store.lineAt(last)->length()}, "\r\n// appended");
        expected.push_back("// appended");

        ASSERT_EQ(file.save(), DocumentFile::SaveResult::Saved);
        const QByteArray saved = readBytes(path);
        EXPECT_TRUE(saved == joined(expected, lineBreak)) << "the saved file differs from the expected text";
    }
}

} // namespace
