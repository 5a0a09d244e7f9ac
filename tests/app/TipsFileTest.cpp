#include "app/TipsFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::ScratchDir;

TEST(TipsFile, TipsStepAndWrap)
{
    const ScratchDir folder;
    const TipsFile tips(folder.write("_tips.info", "; the tips\n\nFirst tip.\n\tcontinued\n second\nSecond tip.\n"));
    std::optional<TipsFile::Tip> tip = tips.next(0);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text, "First tip.");
    tip = tips.next(tip->nextPosition);
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text, "Second tip.");
    tip = tips.next(tip->nextPosition); // the end: round to the first again
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->text, "First tip.");
    EXPECT_EQ(tips.next(99999)->text, "First tip."); // a position past the end starts over
}

// A file without a usable line gives no tip after one pass; it does not search for ever.
TEST(TipsFile, NoUsableLineGivesNoTip)
{
    const ScratchDir folder;
    for (const QByteArray &text : {QByteArray(""), QByteArray("; only\n\tcomments\n \n\n")}) {
        const TipsFile tips(folder.write("_tips.info", text));
        EXPECT_FALSE(tips.next(0));
        EXPECT_FALSE(tips.next(3));
    }
    EXPECT_FALSE(TipsFile(folder.file("missing.info")).next(0));
}
