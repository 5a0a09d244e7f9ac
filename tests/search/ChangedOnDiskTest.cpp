// A document keeps the text it read however the file changes on disk while it is open: reading its lines as the
// view does, searching it and saving it all see that text, never the file's new bytes.
#include "editor/DocumentFile.h"

#include "editor/SourceDoc.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "search/DocumentSearch.h"
#include "search/TextMatcher.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

// Whatever the save asks about the outside change, the answer is to write the document.
class OverwritingPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons buttons) override
    {
        return buttons == PromptButtons::Ok || buttons == PromptButtons::OkCancel ? PromptAnswer::Ok
                                                                                 : PromptAnswer::Yes;
    }
};

// Changes the file behind the document's back, keeping its inode, as another program writing in place would.
void changeInPlace(const QString &path, const QByteArray &bytes, off_t length)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0), bytes.size());
    ASSERT_EQ(::ftruncate(fd, length), 0);
    ::close(fd);
}

TEST(ChangedOnDisk, TheOpenDocumentKeepsItsTextThroughScrollingSearchingAndSaving)
{
    QByteArray original;
    for (int i = 0; i < 20'000; ++i)
        original += "line " + QByteArray::number(i) + (i == 19'990 ? " needle" : "") + "\n";
    const struct
    {
        const char *name;
        QByteArray bytes;
        off_t length;
    } changes[] = {
        {"truncated to nothing", {}, 0},
        {"cut in the middle", {}, off_t(original.size() / 2)},
        {"overwritten in place", QByteArray(original.size(), 'X'), off_t(original.size())},
        {"grown", QByteArray(original.size(), '\n'), off_t(original.size()) * 2},
    };
    ScratchDir dir;
    const TextMatcherCompilation needle = TextMatcher::compile("needle", {});
    ASSERT_TRUE(needle.matcher);
    for (const auto &change : changes) {
        SCOPED_TRACE(change.name);
        const QString path = dir.write(QStringLiteral("Open.txt"), original);
        RecordingOutput output;
        OverwritingPrompt prompt;
        CSourceDoc document(48);
        DocumentFile file(document, FileServices{output, prompt}, FileOptions{});
        ASSERT_TRUE(file.read(path));
        changeInPlace(path, change.bytes, change.length);

        // Scrolling reads every line, in order, as painting does.
        const LineStore &lines = document.lines();
        ASSERT_EQ(lines.lineCount(), 20'000);
        QByteArray seen;
        for (auto cursor = lines.cursorAt(0); !cursor.atEnd(); cursor.next())
            seen.append(cursor.line()->text()).append('\n');
        EXPECT_TRUE(seen == original);

        const DocumentSearchResult found = DocumentSearch(lines, *needle.matcher).forward({0, 0});
        ASSERT_TRUE(found.match);
        EXPECT_EQ(found.match->line, 19'990);

        ASSERT_EQ(file.save(), DocumentFile::SaveResult::Saved);
        EXPECT_TRUE(readBytes(path) == original);
    }
}

} // namespace
