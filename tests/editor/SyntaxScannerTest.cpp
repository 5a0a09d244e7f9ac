/*
 * Table-driven tests check how the syntax scanner colours text in each language, including state
 * carried from one line to the next. Each ScanCase gives a language, text with line breaks, and
 * one expected description per line. The expected descriptions come from ColouredDocument in the
 * support header, which writes each styled run as {style name|text}. The cases run as a
 * value-parameterised suite named after each case. Separate tests cover the generic scanner's
 * comment markers, a document keyword table with hyphenated words, and how the language is chosen
 * from an editor class and a file path.
 */
#include "SyntaxTestSupport.h"

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// The name labels the case when printed and becomes the suffix of the generated test name, so
// googletest needs it to be unique and made only of letters, digits and underscores.
struct ScanCase
{
    const char *name;
    SyntaxLanguage language;
    const char *text;
    QStringList expected;   // one description per line
};

// googletest finds PrintTo by argument-dependent lookup, so failure messages show the case name
// instead of the struct's raw bytes.
void PrintTo(const ScanCase &scanCase, std::ostream *os) { *os << scanCase.name; }

class SyntaxScannerTest : public ::testing::TestWithParam<ScanCase>
{
};

// Each case builds a fresh document, so no open comment or script section leaks in from an earlier
// case.
TEST_P(SyntaxScannerTest, ColoursEveryLine)
{
    const ScanCase &scanCase = GetParam();
    ColouredDocument document(scanCase.language);
    // The text is split at its line breaks; comparing all lines at once means a state wrongly
    // carried past a break shows up in the following entries.
    document.lines.assign(scanCase.text);
    EXPECT_EQ(document.all(), scanCase.expected);
}

const ScanCase kCases[] = {
    {"JavaKeywordsAndLineComment", SyntaxLanguage::Java, "int x = 1; // int",
     {"{java keywords|int} x = 1; {line comment|// int}"}},
    {"JavaGoesOnAfterCommentEnd", SyntaxLanguage::Java, "/* a */ int b; /* c\nstill */ return /* d */ x;",
     {"{comment|/* a */} {java keywords|int} b; {comment|/* c}",
      "{comment|still */} {java keywords|return} {comment|/* d */} x;"}},
    {"JavaStringsWithEscapes", SyntaxLanguage::Java, R"(String s = "a\"b // c" + '\'' + "\\";)",
     {R"({java types|String} s = {quoted string|"a\"b // c"} + {quoted string|'\''} + {quoted string|"\\"};)"}},
    {"JavaUnterminatedStringEndsWithLine", SyntaxLanguage::Java, "s = \"open\nint",
     {"s = {quoted string|\"open}", "{java keywords|int}"}},
    {"JavaNamesInsideNumbersAndDollarNamesArePlain", SyntaxLanguage::Java, "$int 3int intx int_ _",
     {"$int 3int intx int_ {java keywords|_}"}},
    {"JavaLiteralsAndModules", SyntaxLanguage::Java, "requires null;", {"{java modules|requires} {java literals|null};"}},
    {"JavaCommentOpeningAndClosingAtOnce", SyntaxLanguage::Java, "/**/ final /*/ x */ y",
     {"{comment|/**/} {java keywords|final} {comment|/*/ x */} y"}},
    {"JavaScriptTemplateSpansLines", SyntaxLanguage::JavaScript, "let s = `a\nb` + this",
     {"{javascript keywords|let} s = {quoted string|`a}", "{quoted string|b`} + {javascript keywords|this}"}},
    {"JavaScriptRegularExpressionHoldsQuote", SyntaxLanguage::JavaScript, R"(var r = /"[/]/g; x = a / b; // c)",
     {R"({javascript keywords|var} r = {quoted string|/"[/]/}g; x = a / b; {line comment|// c})"}},
    {"JavaScriptDollarNames", SyntaxLanguage::JavaScript, "$this this$ Host", {"$this this$ {javascript objects|Host}"}},
    {"ScriptFileVBScriptSection", SyntaxLanguage::Script,
     "!!script language = vbscript\nDim x ' note\n!!/script\nvar y",
     {"{script script tags|!!script} {script script tags|language} = {script script tags|vbscript}",
      "{vbscript keywords|Dim} x {line comment|' note}", "{script script tags|!!/script}", "var y"}},
    {"ScriptFileJavaScriptByDefault", SyntaxLanguage::Script,
     "var before\n  !! Script\nvar a; /* open\n!!param p = 1\nclosed */ new\n!!/SCRIPT",
     {"var before", "  {script script tags|!! Script}", "{javascript keywords|var} a; {comment|/* open}",
      "{script script tags|!!param} p = 1", "{comment|closed */} {javascript keywords|new}", "{script script tags|!!/SCRIPT}"}},
    {"ScriptFileLanguageTag", SyntaxLanguage::Script, "!!language=vbscript\n!!script\nif x then",
     {"{script script tags|!!language}={script script tags|vbscript}", "{script script tags|!!script}",
      "{vbscript keywords|if} x {vbscript keywords|then}"}},
    {"HtmlTagsAttributesAndComment", SyntaxLanguage::Html, "<p class=\"x\">text class <!-- c\n-->done</P>",
     {"{html html tags|<p} {html tag attributes|class}={quoted string|\"x\"}{html html tags|>}text class {comment|<!-- c}",
      "{comment|-->}done{html html tags|</P}{html html tags|>}"}},
    {"HtmlScriptSectionInJavaScript", SyntaxLanguage::Html,
     "<SCRIPT>var a = \"<b>\"; /* x\n*/ new</script> <b>",
     {"{html html tags|<SCRIPT}{html html tags|>}{javascript keywords|var} a = {quoted string|\"<b>\"}; {comment|/* x}",
      "{comment|*/} {javascript keywords|new}{html html tags|</script}{html html tags|>} {html html tags|<b}{html html tags|>}"}},
    {"HtmlVBScriptSectionFromTagSpanningLines", SyntaxLanguage::Html,
     "<script\nlanguage=\"vbscript\">\ndim y ' c\n</script>",
     {"{html html tags|<script}", "{html tag attributes|language}={quoted string|\"vbscript\"}{html html tags|>}",
      "{vbscript keywords|dim} y {line comment|' c}", "{html html tags|</script}{html html tags|>}"}},
    {"HtmlServerIncludeIsNoComment", SyntaxLanguage::Html, "<!--#include file=x -->",
     {"<!--#include file=x --{html html tags|>}"}},
    {"VrmlNodesAndHashComment", SyntaxLanguage::Vrml, "DEF Box Transform { \"#\" # c",
     {"{vrml keywords|DEF} {vrml nodes|Box} {vrml nodes|Transform} { {quoted string|\"#\"} {line comment|# c}"}},
    {"PlainTextIsNotColoured", SyntaxLanguage::PlainText, "int /* x", {"int /* x"}},
};

// The lambda turns each case's name field into the test name, for example
// Languages/SyntaxScannerTest.ColoursEveryLine/JavaStringsWithEscapes.
INSTANTIATE_TEST_SUITE_P(Languages, SyntaxScannerTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A script-defined type's comment markers are tried before words and quotes.
TEST(GenericSyntaxScannerTest, CommentMarkersOfLettersAndQuotesMatch)
{
    // A marker made of letters matches only as a whole word, so "REMOVE" stays plain. The "'"
    // marker wins over a quoted string, so "'note'" is a comment. With "//" as the marker, 'q' is
    // still a quoted string.
    struct Case
    {
        const char *lineComment;
        const char *text;
        const char *expected;
    } cases[] = {
        {"REM", "REM note", "{line comment|REM note}"},
        {"REM", "REMOVE x", "REMOVE x"},
        {"REM", "x REM y", "x {line comment|REM y}"},
        {"'", "a 'note'", "a {line comment|'note'}"},
        {"//", "a 'q' // n", "a {quoted string|'q'} {line comment|// n}"},
    };
    for (const Case &c : cases) {
        // Fresh settings per case, so only lineComment differs from the defaults.
        GenericSyntax settings;
        settings.lineComment = c.lineComment;
        ColouredDocument document(SyntaxLanguage::Generic, settings);
        document.lines.assign(c.text);
        // Only the first line is checked, and the streamed text names the case that failed.
        EXPECT_EQ(document.line(0), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(GenericSyntaxScannerTest, KeywordsCommentsAndStringsSpanningLines)
{
    SyntaxStyleTable styles;
    // The table is declared before the document, so it outlives the document that holds a pointer
    // to it.
    KeywordTable table;
    GenericSyntax settings;
    settings.blockCommentStart = "(*";
    settings.blockCommentEnd = "*)";
    // With multilineDoubleQuotes set, the string opened by "s on the first line continues until t"
    // on the next line.
    settings.multilineDoubleQuotes = true;
    // Allowing "-" inside words lets "begin-block" match as one keyword, while the bare "begin" at
    // the end stays plain because only "begin-block" is in the table.
    settings.specialKeywordCharacters = "-";
    ColouredDocument document(SyntaxLanguage::Generic, settings, &table);
    // The keyword is added after the scanner is created, so the expected colouring holds only if
    // the table is read when lines are coloured.
    table.add("begin-block", document.styles.fetch(QStringLiteral("mine words"), QStringLiteral("mine/words"), 1));
    document.lines.assign("begin-block (* a\nb *) \"s\nt\" begin");
    EXPECT_EQ(document.all(), (QStringList{"{mine words|begin-block} {comment|(* a}",
                                           "{comment|b *)} {quoted string|\"s}", "{quoted string|t\"} begin"}));
}

// The editor class decides first, and only an empty class or CTextEdit falls back to the
// extension. For example, CJavaSourceEdit with notes.txt gives Java, while CTextEdit with
// page.html gives Html. "/p/java" has no extension, so it is plain text.
TEST(SyntaxLanguageTest, EditorClassFirstThenExtension)
{
    const struct
    {
        const char *editorClass;
        const char *path;
        SyntaxLanguage expected;
    } cases[] = {
        {"CJavaSourceEdit", "/p/notes.txt", SyntaxLanguage::Java},
        {"CScriptEdit", "/p/a.java", SyntaxLanguage::Script},
        {"CGenericEdit", "/p/a", SyntaxLanguage::Generic},
        {"CTextEdit", "/p/page.html", SyntaxLanguage::Html},
        {"CTextEdit", "/p/notes.txt", SyntaxLanguage::PlainText},
        {"", "/p/code.js", SyntaxLanguage::JavaScript},
        {"", "/p/world.wrl", SyntaxLanguage::Vrml},
        {"", "/p/Page.HTML", SyntaxLanguage::PlainText},   // extensions compare case-sensitively
        {"", "/p/java", SyntaxLanguage::PlainText},
    };
    for (const auto &c : cases)
        EXPECT_EQ(syntaxLanguageFor(QString::fromLatin1(c.editorClass), QString::fromLatin1(c.path)), c.expected)
            << c.editorClass << " " << c.path;
}

} // namespace
} // namespace tovan::test
