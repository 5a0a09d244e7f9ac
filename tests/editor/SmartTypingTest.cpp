// Typing with the editor's hooks: smart keys fire on the blank after their word, Enter and typed delimiters indent
// by the editor's setting, and Reformat is one undoable step that leaves text blocks alone.
#include "EditControllerFixture.h"

#include "app/SmartKeyTable.h"
#include "editor/DelimiterMatch.h"
#include "editor/Reformat.h"
#include "editor/SmartKeyDispatch.h"
#include "editor/SmartTyping.h"

#include <gtest/gtest.h>

using namespace tovan;
using namespace tovan::test;

namespace {

// Records each smart-key call as handler path, line text and key joined by '|'. It answers with
// takes, which the tests read as whether the handler took the typed key.
class RecordingRunner final : public SmartKeyRunner
{
public:
    bool run(EditController &, const QString &handlerPath, const QString &lineText, const QString &key) override
    {
        calls << handlerPath + u'|' + lineText + u'|' + key;
        return takes;
    }
    QStringList calls;
    bool takes = true;
};

class SmartTypingTest : public EditControllerTest
{
protected:
    // Gives the document a .java path, installs the typing hooks and registers one smart key, "if
    // ". The table reaches the hooks through a lambda, so later changes to it are seen.
    void SetUp() override
    {
        doc.setPath(QStringLiteral("/tmp/Demo.java"));
        editor.setTypingHooks(&typing);
        editor.settings().tabWidth = 4;
        table.put({QStringLiteral("if "), QStringLiteral("/keys/if.script"), QStringLiteral("If"), true});
        typing.setSmartKeys([this] { return &table; }, &runner);
    }
    SmartTyping typing;
    SmartKeyTable table;
    RecordingRunner runner;
};

} // namespace

TEST_F(SmartTypingTest, ASmartKeyFiresOnTheBlankAfterItsWord)
{
    editor.settings().smartKeys = true;
    setText("\t");
    editor.setCaret({0, 1});
    // Typed after a tab, so the recorded line text "\tif" shows that the whole line is passed, not
    // only the word.
    type("if");
    EXPECT_TRUE(editor.typeCharacter(" "));
    EXPECT_EQ(runner.calls, QStringList{QStringLiteral("/keys/if.script|\tif|if ")});
    EXPECT_EQ(text(), QByteArray("\tif"));   // the handler took the blank
    type("x ");                                 // no key "ifx ", nor " " alone
    EXPECT_EQ(runner.calls.size(), 1);
    // With the setting off, the same word and blank reach no handler.
    editor.settings().smartKeys = false;
    setText("if");
    editor.setCaret({0, 2});
    type(" ");
    EXPECT_EQ(runner.calls.size(), 1);
}

TEST_F(SmartTypingTest, EnterAndTypedBraceIndentBySetting)
{
    setText("class A {\n\tvoid f() {\n\t\tif (x)");
    // Column 8 is the end of "\t\tif (x)", so Enter opens a new line after it.
    editor.setCaret({2, 8});
    editor.settings().autoIndentOption = 1;   // Default: the previous line's level
    editor.newLine();
    EXPECT_EQ(doc.lines().lineAt(3)->text(), QByteArrayView("\t\t"));
    // Two undo calls bring the text back to how it was before this Enter, so the next case starts
    // from the same lines.
    editor.undo();
    editor.undo();
    editor.settings().autoIndentOption = 2;   // Smart
    editor.setCaret({2, 8});
    editor.newLine();
    // Smart indent adds one level after the unbraced if.
    EXPECT_EQ(doc.lines().lineAt(3)->text(), QByteArrayView("\t\t\t"));
    type("y();");
    editor.newLine();
    // After the statement, the indent falls back to the level of the if.
    EXPECT_EQ(doc.lines().lineAt(4)->text(), QByteArrayView("\t\t"));
    type("}");
    // A typed closing brace pulls its line back to the level of the block it closes.
    EXPECT_EQ(doc.lines().lineAt(4)->text(), QByteArrayView("\t}"));
    editor.settings().autoIndentOption = 0;   // None
    editor.newLine();
    EXPECT_EQ(doc.lines().lineAt(5)->text(), QByteArrayView(""));
}

TEST_F(SmartTypingTest, ReformatChangesOnlyLeadingSpaceAsOneStepAndNeverTextBlocks)
{
    // Holds a text block whose body and closing quotes sit at two spaces. Those lines must stay as
    // they are while the code around them is re-indented with tabs.
    const QByteArray source = "class A {\n      void f() {\nint x = 1;\n    String s = \"\"\"\n  keep { this\n  \"\"\";\n}\n}";
    setText(source);
    ASSERT_TRUE(reformat(editor, SyntaxLanguage::Java));
    // The expected text also shows every line break written as CRLF.
    EXPECT_EQ(text(), QByteArray("class A {\r\n\tvoid f() {\r\n\t\tint x = 1;\r\n\t\tString s = \"\"\"\r\n  keep { this\r\n"
                                 "  \"\"\";\r\n\t}\r\n}"));
    EXPECT_EQ(undoLabel(), QStringLiteral("&Undo Reformat"));
    EXPECT_FALSE(reformat(editor, SyntaxLanguage::Java));   // already formatted: no step
    // The refused second reformat added no undo step.
    EXPECT_EQ(editor.history().undoCount(), 1);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(text(), QByteArray(source).replace("\n", "\r\n"));
    doc.setReadOnly(true);
    // A read-only document is not reformatted.
    EXPECT_FALSE(reformat(editor, SyntaxLanguage::Java));
}

TEST(DelimiterMatch, MatchesSkipCommentsStringsAndCharacters)
{
    LineStore lines;
    lines.assign("f() {\n  s = \"}\"; c = '{';\n  // } don't\n  /* { */ g();\n}\nx }");
    const struct
    {
        TextPosition at;
        std::optional<TextPosition> match;
    } cases[] = {
        {{0, 4}, TextPosition{4, 0}},
        {{4, 0}, TextPosition{0, 4}},
        {{5, 2}, std::nullopt},   // unmatched
        {{1, 7}, std::nullopt},   // inside a string
        {{0, 0}, std::nullopt},   // no delimiter
    };
    for (const auto &c : cases)
        EXPECT_EQ(findMatchingDelimiter(lines, c.at, "{", "}", CodeLanguage::Java), c.match)
            << c.at.line << ":" << c.at.character;
}
