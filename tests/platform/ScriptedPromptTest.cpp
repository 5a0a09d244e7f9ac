#include "platform/ScriptedPrompt.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace tovan;

namespace {

// One list answers message boxes and dialogs in turn; what cannot be used gets the cautious answer.
TEST(ScriptedPrompt, AnswersButtonsAndDialogsFromOneList)
{
    ScriptedPrompt prompt(ScriptedPrompt::parseAnswers(" yes, =a;b , OK, no, =, cancel"), nullptr);
    using Kind = ScriptedPrompt::DialogAnswer::Kind;

    EXPECT_EQ(prompt.ask("Sure?", PromptButtons::YesNo), PromptAnswer::Yes);
    const ScriptedPrompt::DialogAnswer values = prompt.answerDialog("Pick");
    EXPECT_EQ(values.kind, Kind::Value);
    EXPECT_EQ(values.items(), QStringList({"a", "b"}));
    EXPECT_EQ(prompt.answerDialog("Name?").kind, Kind::Accept);
    // "no" is no answer for a dialog: it is cancelled.
    EXPECT_EQ(prompt.answerDialog("Path?").kind, Kind::Cancel);
    const ScriptedPrompt::DialogAnswer empty = prompt.answerDialog("Text?");
    EXPECT_EQ(empty.kind, Kind::Value);
    EXPECT_EQ(empty.value, QString());
    EXPECT_EQ(prompt.ask("Save?", PromptButtons::YesNoCancel), PromptAnswer::Cancel);
    // The list is used up.
    EXPECT_EQ(prompt.answerDialog("More?").kind, Kind::Cancel);
    EXPECT_EQ(prompt.ask("Really?", PromptButtons::YesNo), PromptAnswer::No);
}

TEST(ScriptedPrompt, EchoesEveryQuestion)
{
    std::FILE *echo = std::tmpfile();
    ASSERT_NE(echo, nullptr);
    ScriptedPrompt prompt({"=x"}, echo);
    prompt.answerDialog("Name?");
    prompt.ask("Done", PromptButtons::Ok);
    std::rewind(echo);
    char buffer[128] = {};
    const size_t read = std::fread(buffer, 1, sizeof buffer - 1, echo);
    std::fclose(echo);
    EXPECT_EQ(QByteArray(buffer, qsizetype(read)), QByteArray("Prompt: Name?\nPrompt: Done\n"));
}

} // namespace
