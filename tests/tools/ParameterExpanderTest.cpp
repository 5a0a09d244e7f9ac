/*
 * Checks ParameterExpander's $(name) substitution. Names match whatever their case, and an unknown
 * name or an empty $() stays as written and clears allKnown. A replacement is not scanned again,
 * so a value of "$(loop)" stays as it is. An unclosed "$(" is reported through the Prompt and
 * gives no expansion.
 */
#include "tools/ParameterExpander.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tovan;

namespace {

// Records each text it is asked to show and always answers Ok, so the tests can read back exactly
// what the user would have been told.
class ToldPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &text, PromptButtons) override
    {
        told << text;
        return PromptAnswer::Ok;
    }
    QStringList told;
};

TEST(ParameterExpanderTest, NamesAreCaseInsensitiveAndUnknownOnesStayAsWritten)
{
    ToldPrompt prompt;
    ParameterExpander expander(prompt);
    expander.set(QStringLiteral("Source Path"), QStringLiteral("/src"));
    expander.set(QStringLiteral("loop"), QStringLiteral("$(loop)"));
    struct Case {
        const char *input;
        const char *text;
        bool allKnown;
    };
    const Case cases[] = {
        {"$(Source Path)/classes", "/src/classes", true},
        {"$(SOURCE PATH)", "/src", true},
        {"a $(Other) b $(source path)", "a $(Other) b /src", false},
        {"$(loop)", "$(loop)", true}, // replacement text is not expanded again
        {"no parameters", "no parameters", true},
        {"$()", "$()", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const auto expansion = expander.expand(QString::fromLatin1(c.input));
        ASSERT_TRUE(expansion);
        EXPECT_EQ(expansion->text, QString::fromLatin1(c.text));
        EXPECT_EQ(expansion->allKnown, c.allKnown);
    }
    // Well-formed input never prompts, even when it has unknown names.
    EXPECT_TRUE(prompt.told.isEmpty());

    // Removal matches names without regard to case, so the parameter set as "Source Path" is gone.
    expander.remove(QStringLiteral("SOURCE path"));
    EXPECT_FALSE(expander.expand(QStringLiteral("$(Source Path)"))->allKnown);
}

TEST(ParameterExpanderTest, AnUnclosedParameterIsToldAndGivesNoValue)
{
    ToldPrompt prompt;
    ParameterExpander expander(prompt);
    // An empty result, rather than partial text, is what the caller gets for "a$(b".
    EXPECT_FALSE(expander.expand(QStringLiteral("a$(b")));
    EXPECT_EQ(prompt.told,
              QStringList{QStringLiteral("Closing ')' not found while trying to evaluate parmeter string \"a$(b\"")});
}

} // namespace
