// Java and JavaScript levels: each case's text is its own expectation (a line's leading tabs are its level, lines
// marked "~" keep theirs), read whole by Reformat's pass and line by line by smart indentation, which must agree.
#include "editor/CodeIndenter.h"
#include "editor/LineStore.h"
#include "editor/SmartKeyDispatch.h"

#include <QByteArrayList>
#include <gtest/gtest.h>

using namespace tovan;

namespace {

// One case: the text with its expected levels written as leading tabs, the options to indent with,
// and the language, which is Java unless given.
struct LevelCase
{
    const char *what;
    const char *text;
    IndentOptions options = {};
    CodeLanguage language = CodeLanguage::Java;
};

// Counts tabs only from the very start of the line, and a space stops the count, so "  x" has
// level 0.
int leadingTabs(QByteArrayView line)
{
    int tabs = 0;
    while (tabs < line.size() && line[tabs] == '\t')
        ++tabs;
    return tabs;
}

// Each '~' is stripped before the store is filled, so the indenter never sees it, and that line's
// expected level becomes -1. Every other line expects its count of leading tabs.
void expectLevels(const LevelCase &c)
{
    SCOPED_TRACE(c.what);
    QByteArrayList lines = QByteArray(c.text).split('\n');
    std::vector<int> expected;
    for (QByteArray &line : lines) {
        const bool kept = line.startsWith('~');
        if (kept)
            line.remove(0, 1);
        expected.push_back(kept ? -1 : leadingTabs(line));
    }
    LineStore store;
    store.assign(lines.join('\n'));
    const CodeIndenter indenter(c.language, c.options);
    // The whole pass must match on every line, including -1 for kept lines.
    const std::vector<int> all = indenter.allLevels(store);
    for (int i = 0; i < store.lineCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "line " << i << ": " << lines[i].toStdString());
        EXPECT_EQ(all[size_t(i)], expected[size_t(i)]);
        // Smart indentation places lines only inside a brace (or braces at the top); there it agrees.
        const int smart = indenter.levelFor(store, i);
        // levelFor answers -1 where it does not place a line. There only allLevels is checked,
        // except on kept lines, where both passes must say -1.
        if (smart >= 0 || expected[size_t(i)] < 0) {
            EXPECT_EQ(smart, expected[size_t(i)]);
        }
    }
}

// Used by the case whose braces sit at their block's level. Clearing only the first flag instead
// leaves just the close brace at the contents' level.
const IndentOptions kBracesIndented{4, true, true, true};

} // namespace

TEST(CodeIndenter, JavaConstructsWithBothBraceStyles)
{
    const LevelCase cases[] = {
        {"if without braces returns after the statement",
         "class A {\n\tvoid f() {\n\t\tif (x)\n\t\t\tfoo();\n\t\tbar();\n\t\twhile (y)\n\t\t\ty--;\n\t}\n}"},
        {"braces on their own lines",
         "class A\n{\n\tvoid f()\n\t{\n\t\tif (x)\n\t\t{\n\t\t\tfoo();\n\t\t}\n\t\telse\n\t\t\tbar();\n\t}\n}"},
        {"braces indented with the block (both options)",
         "class A\n\t{\n\tvoid f()\n\t\t{\n\t\tif (x)\n\t\t\t{\n\t\t\tfoo();\n\t\t\t}\n\t\t}\n\t}", kBracesIndented},
        {"close brace at the contents' level only",
         "class A {\n\tvoid f() {\n\t\tfoo();\n\t\t}\n\t}", IndentOptions{4, false, true, true}},
        {"for header semicolons pop nothing",
         "class A {\n\tvoid f() {\n\t\tfor (int i = 0; i < n; i++)\n\t\t\tfoo(i);\n\t\tbar();\n\t}\n}"},
        {"try with resources and catch",
         "class A {\n\tvoid f() {\n\t\ttry (A a = x; B b = y) {\n\t\t\tuse(a);\n\t\t} catch (E e) {\n\t\t\tlog(e);\n"
         "\t\t} finally {\n\t\t\tdone();\n\t\t}\n\t}\n}"},
        {"a statement continued on the next line",
         "class A {\n\tvoid f() {\n\t\tint x = a +\n\t\t\tb;\n\t\tfoo();\n\t}\n}"},
        {"multi-line lambda and anonymous class bodies",
         "class A {\n\tvoid f() {\n\t\tlist.forEach(x -> {\n\t\t\tfoo(x);\n\t\t});\n\t\tRunnable r = new Runnable() {\n"
         "\t\t\tpublic void run() {\n\t\t\t}\n\t\t};\n\t}\n}"},
        {"JavaScript knows try, catch and finally",
         "function f() {\n\ttry {\n\t\tg();\n\t} catch (e) {\n\t\th();\n\t} finally {\n\t\tk();\n\t}\n}", {},
         CodeLanguage::JavaScript},
    };
    // Each case runs both the whole pass and levelFor on every line.
    for (const LevelCase &c : cases)
        expectLevels(c);
}

TEST(CodeIndenter, JavaForms)
{
    const LevelCase cases[] = {
        {"an annotation line is no continuation",
         "class A {\n\t@Override\n\t@SuppressWarnings(\"x\")\n\tpublic void f() {\n\t\tfoo();\n\t}\n}"},
        {"enum constants are list elements", "enum E {\n\tA,\n\tB(1),\n\tC;\n\tint x;\n}"},
        {"array values are list elements", "class A {\n\tint[] a = {\n\t\t1,\n\t\t2\n\t};\n\tint b;\n}"},
        {"default before a method is a modifier", "interface I {\n\tdefault void f() {\n\t\tfoo();\n\t}\n}"},
        {"a block opened on a case line belongs to the case",
         "class A {\n\tvoid f() {\n\t\tswitch (x) {\n\t\tcase 1: {\n\t\t\tfoo();\n\t\t}\n\t\tcase 2 -> {\n\t\t\tbar();\n"
         "\t\t}\n\t\tdefault:\n\t\t\tbaz();\n\t\t}\n\t}\n}"},
        {"labels", "class A {\n\tvoid f() {\n\t\touter:\n\t\tfor (;;) {\n\t\t\tbreak outer;\n\t\t}\n\t}\n}"},
        {"text block lines are never moved and feed nothing",
         "class A {\n\tString s = \"\"\"\n~   raw { text\n~      more\n~   \"\"\";\n\tint x;\n}"},
    };
    for (const LevelCase &c : cases)
        expectLevels(c);
}

TEST(CodeIndenter, MendedFaults)
{
    const LevelCase cases[] = {
        {"a brace in a Javadoc sample opens nothing",
         "class A {\n\t/**\n\t * Example: if (x) { y();\n\t */\n\tvoid f() {\n\t}\n\tint x;\n}"},
        {"a brace after a line comment's quote counts as code before it",
         "class A {\n\tvoid f() {\n\t\tif (x) {\n\t\t} // don't {\n\t\tfoo();\n\t}\n}"},
        {"braces in strings and character literals count for nothing",
         "class A {\n\tString s = \"{\";\n\tchar c = '}';\n\tint x;\n}"},
        {"a header over two lines starts the block at its first line",
         "class A {\n\tvoid f(int a,\n\t\tint b) {\n\t\tfoo();\n\t}\n\tint x;\n}"},
        {"an unmatched close brace keeps the base", "}\n}\nclass A {\n\tint x;\n}"},
        {"case at the top stays at level 0", "case 1:\nfoo();"},
    };
    for (const LevelCase &c : cases)
        expectLevels(c);
}

// Smart indentation of a line deep in a long class costs a bounded walk; its level is still that of a full pass.
TEST(CodeIndenter, FarFromItsBraceTheLevelMatchesTheFullPass)
{
    QByteArray text = "class Big {\n";
    for (int i = 0; i < 2000; ++i)
        text += "\tvoid m" + QByteArray::number(i) + "() {\n\t\tif (x)\n\t\t\tfoo();\n\t}\n";
    text += "\tint last;\n}";
    LineStore store;
    store.assign(text);
    const CodeIndenter indenter(CodeLanguage::Java, {});
    const std::vector<int> all = indenter.allLevels(store);
    for (int line : {5, 4000, store.lineCount() - 5, store.lineCount() - 3, store.lineCount() - 2})
        EXPECT_EQ(indenter.levelFor(store, line), all[size_t(line)]) << line;
    // An edit near the end invalidates only the checkpoints after it.
    store.insertText({store.lineCount() - 2, 0}, "\tint more;\n");
    // The insert goes before "int last;", so lineCount()-2 is still that line, one further down,
    // and it must still be at member level 1.
    EXPECT_EQ(indenter.levelFor(store, store.lineCount() - 2), 1);
}

// For the text before the caret, each case lists the keys tried for a typed space. The typed
// character ends every candidate, a bare " " is the last try in each case, and empty text gives
// only " ".
TEST(SmartKeys, CandidateKeysInTheOrderTheyAreTried)
{
    const struct
    {
        const char *before;
        QStringList keys;
    } cases[] = {
        {"\tif", {"if ", " "}},
        {"x = foo", {"foo ", " "}},
        {"call(if", {"call(if ", " "}},
        {"x (if", {"(if ", "if ", "f ", " "}},
        {"a ->", {"-> ", "> ", " "}},
        {"", {" "}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(smartKeyCandidates(QString::fromUtf8(c.before), u' '), c.keys) << c.before;
}
