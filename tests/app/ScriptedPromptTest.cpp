/*
 * Tests ScriptedPrompt, which answers prompts from a comma-separated list. Words are trimmed,
 * matched in any letter case and used one per question. An unknown, unoffered or missing answer
 * falls back to the cautious choice among the buttons offered.
 */
#include "AppTestSupport.h"

#include <gtest/gtest.h>

using namespace tovan;
using tovan::test::CapturedPrompt;

TEST(ScriptedPrompt, AnswersInTurnThenCautiously)
{
    CapturedPrompt captured(ScriptedPrompt::parseAnswers(" Yes,no , OK,maybe,ok"));
    Prompt &prompt = captured.prompt();
    EXPECT_EQ(prompt.ask("one", PromptButtons::YesNo), PromptAnswer::Yes);
    EXPECT_EQ(prompt.ask("two", PromptButtons::YesNoCancel), PromptAnswer::No);
    EXPECT_EQ(prompt.ask("three", PromptButtons::OkCancel), PromptAnswer::Ok);
    EXPECT_EQ(prompt.ask("four", PromptButtons::YesNo), PromptAnswer::No);           // unknown word
    EXPECT_EQ(prompt.ask("five", PromptButtons::YesNoCancel), PromptAnswer::Cancel); // "ok" is not offered
    // The list is used up.
    EXPECT_EQ(prompt.ask("six", PromptButtons::YesNo), PromptAnswer::No);
    EXPECT_EQ(prompt.ask("seven", PromptButtons::OkCancel), PromptAnswer::Cancel);
    EXPECT_EQ(prompt.ask("eight", PromptButtons::Ok), PromptAnswer::Ok);
    // Every question is recorded in order, including those asked after the list ran out.
    EXPECT_EQ(captured.asked(), QStringList({"one", "two", "three", "four", "five", "six", "seven", "eight"}));
}
