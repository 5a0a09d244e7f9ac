/*
 * Tests the classic script reader by feeding it byte arrays and comparing several results: whether
 * it accepts, its report lines, tree dumps of the top-level statements handed to the page, and
 * dumps of the function nodes placed under the page's window. readCode builds a fresh report
 * writer and page model for each call, so nothing carries between cases. Case tables cover
 * statement ends, operator grouping and report layout. Separate tests cover long lines, long
 * tokens and the nesting limit.
 */
#include "html/ClassicScriptReader.h"
#include "html/PageModel.h"
#include "html/ReportWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tovan::html;
using tovan::test::RecordingOutput;

namespace {

// Every located report names this path, so located() can build expected lines from it.
const QString codePath = QStringLiteral("/p/code.js");

struct ReadResult
{
    bool accepted;
    QStringList report;
    QStringList statements; // node dumps of the statements handed to the page
    QStringList functions;
};

ReadResult readCode(const QByteArray &code, int tabSize = 4)
{
    RecordingOutput output;
    ReportWriter report(output, tabSize);
    PageModel page(codePath, report);
    const ReaderStop stop = ClassicScriptReader::read(page, code, 1, report, codePath);
    ReadResult result{stop.accepted, output.lines(), {}, {}};
    // Statements come from page.statements(), and functions come from the window's children
    // filtered by kind. A function declaration therefore never counts as a statement.
    for (const PageNode *statement : page.statements())
        result.statements << dumpTree(*statement);
    for (const PageNode *function : page.window().children)
        if (function->kind == NodeKind::ScriptFunction)
            result.functions << dumpTree(*function);
    return result;
}

QString located(int line, const QString &message)
{
    return QStringLiteral("File \"%1\" Line %2: %3").arg(codePath).arg(line).arg(message);
}

} // namespace

// Where line ends and ";" end statements, and which token a misplaced one is reported at.
TEST(ClassicScriptReader, StatementEnds)
{
    struct Case
    {
        QByteArray code;
        int statements; // -1: rejected
        // The text the first report line must end with after "Syntax error at ".
        const char *stopToken;
    };
    // Line ends and a single ";" each end a statement. Two ";" in a row, or no separator between
    // two statements on one line, is an error, and a ";" is needed before else. Chained
    // assignment, switch, try, bare blocks, assignment to a call and member access on new are
    // rejected. Form feed and vertical tab after a statement are accepted, while other control
    // bytes, NUL included, are reported by value. The explicit length keeps the NUL case from
    // ending at the zero byte.
    const Case cases[] = {
        {"a = 1\r\nb = 2", 2, ""},
        {"a = 1 b = 2", -1, "IDENTIFIER"},
        {"a = 1; b = 2", 2, ""},
        {"a = 1;\r\nb = 2;", 2, ""},
        {"a = 1;; b = 2", -1, "ENDOFSTATEMENT"},
        {"if (a) b = 1", 1, ""},
        {"if (a) { b = 1; }", 1, ""},
        {"a = b = c", -1, "'='"},
        {"switch (a) { }", -1, "RESERVED"},
        {"try { a() } catch (e) { }", -1, "RESERVED"},
        {"for (i = 0; i < 10; i++) x = i", 1, ""},
        {"for (var k in obj) x = k; y = 1", 2, ""},
        {"var f = 1; f = 2; fo = 3", 3, ""},
        {"if (a) b = 1 else c = 2", -1, "[error]"},
        {"if (a) b = 1; else c = 2", 1, ""},
        {"if (a) {\r\n  b = 1\r\n}\r\nelse {\r\n  c = 2\r\n}", 1, ""},
        {"f(a,\r\n  b)\r\ng()", 2, ""},
        {"{ a = 1 }", -1, "'{'"},
        {"x = 1\x01", -1, "char 1"},
        {"x = 1\x0c\x0b", 1, ""},
        {QByteArray("x = 1\0y", 7), -1, "char 0"},
        {"a.b() = 1", -1, "'='"},
        {"(a) = 1", 1, ""},
        {"while (i < 3) i++\r\nreturn", 2, ""},
        {"x = new Thing(1, 2).y", -1, "'.'"},
    };
    for (const Case &c : cases) {
        const ReadResult result = readCode(c.code);
        SCOPED_TRACE(c.code.toStdString());
        // A case must be accepted exactly when its statement count is non-negative; accepted cases
        // must also report nothing.
        EXPECT_EQ(result.accepted, c.statements >= 0);
        if (c.statements >= 0) {
            EXPECT_EQ(result.statements.size(), c.statements) << result.statements.join(u'\n').toStdString();
            EXPECT_TRUE(result.report.isEmpty()) << result.report.join(u'\n').toStdString();
        } else {
            ASSERT_FALSE(result.report.isEmpty());
            // Only the first report line is checked; later lines hold the echoed line and the
            // caret.
            EXPECT_TRUE(result.report.first().endsWith(QStringLiteral("Syntax error at ") + QLatin1StringView(c.stopToken)))
                << result.report.first().toStdString();
        }
    }
}

// Operators group by the usual precedence and from the left; references, calls and literals become their nodes.
TEST(ClassicScriptReader, GroupingAndNodes)
{
    // Each dump is a prefix tree: the node name, then its operands. Names read as values are
    // wrapped in VariableRef, while assignment targets stay bare object refs. For example, "a - b
    // - c" groups as (a - b) - c, so the outer Subtract holds the inner one first.
    const std::pair<const char *, const char *> cases[] = {
        {"x = 1 + 2 * 3", "(Assign (GetObjectRef x) (Add (Number 1) (Multiply (Number 2) (Number 3))))"},
        {"x = a || b && c",
         "(Assign (GetObjectRef x) (LogicalOr (VariableRef (GetObjectRef a)) (LogicalAnd (VariableRef (GetObjectRef b)) "
         "(VariableRef (GetObjectRef c)))))"},
        {"x = -a * b",
         "(Assign (GetObjectRef x) (Multiply (Negate (VariableRef (GetObjectRef a))) (VariableRef (GetObjectRef b))))"},
        {"x = a - b - c",
         "(Assign (GetObjectRef x) (Subtract (Subtract (VariableRef (GetObjectRef a)) (VariableRef (GetObjectRef b))) "
         "(VariableRef (GetObjectRef c))))"},
        {"x = a ? b : c ? d : e",
         "(Assign (GetObjectRef x) (Condition (VariableRef (GetObjectRef a)) (VariableRef (GetObjectRef b)) (Condition "
         "(VariableRef (GetObjectRef c)) (VariableRef (GetObjectRef d)) (VariableRef (GetObjectRef e)))))"},
        {"x >>>= a >>> 2", "(AssignShrr (GetObjectRef x) (ShiftRight #1 (VariableRef (GetObjectRef a)) (Number 2)))"},
        {"document.forms[0].t.value = 'v'",
         "(Assign (GetDotObjectRef value (GetDotObjectRef t (GetIndexedObject (GetDotObjectRef forms (GetObjectRef "
         "document)) (Number 0)))) (String 'v'))"},
        {"window.alert(parseInt(s, 16), this.x++)",
         "(CallMethod alert (GetObjectRef window) (Args (CallBuiltIn parseInt (VariableRef (GetObjectRef s)) (Number 16)) "
         "(Increment (VariableRef (GetDotObjectRef x (GetThisRef))))))"},
        {"d = new Date()", "(Assign (GetObjectRef d) (DateObject))"},
        {"var a, b", "(StatementList (DefineVar a) (DefineVar b))"},
        {"for (var i = 0; ; ) break",
         "(For (DefineVarAndAssign i (Number 0)) (Empty) (Empty) (IterationBlock (Break)))"},
        {"if (!a) return; else { b++; c-- }",
         "(IfElse (Not (VariableRef (GetObjectRef a))) (Return) (StatementList (Increment (VariableRef (GetObjectRef b))) "
         "(Decrement (VariableRef (GetObjectRef c)))))"},
        {"with (document) write(\"x\")", "(With (GetObjectRef document) (CallMethod write (Args (String \"x\"))))"},
        {"o.\"key\" = .5e3", "(Assign (GetDotObjectRef key (GetObjectRef o)) (Number .5e3))"},
    };
    for (const auto &[code, dump] : cases) {
        const ReadResult result = readCode(code);
        SCOPED_TRACE(code);
        ASSERT_TRUE(result.accepted) << result.report.join(u'\n').toStdString();
        ASSERT_EQ(result.statements.size(), 1);
        EXPECT_EQ(result.statements.first(), QLatin1StringView(dump));
    }
}

TEST(ClassicScriptReader, FunctionsGoToTheWindowWithTheirParametersAndBody)
{
    // Two function declarations give one "Finished parsing" line each and land under the window;
    // only the final assignment counts as a statement. h's empty body leaves no StatementList in
    // its dump.
    const ReadResult result = readCode("function g(a, b) {\r\n  return a + b\r\n}\r\nfunction h() {}\r\nx = g(1, 2)");
    ASSERT_TRUE(result.accepted);
    EXPECT_EQ(result.report, QStringList({QStringLiteral("Finished parsing function \"g\""),
                                          QStringLiteral("Finished parsing function \"h\"")}));
    EXPECT_EQ(result.functions,
              QStringList({QStringLiteral("(ScriptFunction g (FormalArgs a,b) (StatementList (Return (Add (VariableRef "
                                          "(GetObjectRef a)) (VariableRef (GetObjectRef b))))))"),
                           QStringLiteral("(ScriptFunction h (FormalArgs))")}));
    EXPECT_EQ(result.statements.size(), 1);
}

// The lexer's own reports come first; the syntax error then echoes the line (leading tabs widened) with a caret.
TEST(ClassicScriptReader, ReportLayout)
{
    struct Case
    {
        QByteArray code;
        int tabSize;
        QStringList report;
    };
    const Case cases[] = {
        {"\t\tab c", 4, {located(1, "Syntax error at IDENTIFIER"), "        ab c", "-----------^"}},
        {"\tab c", 2, {located(1, "Syntax error at IDENTIFIER"), "  ab c", "-----^"}},
        {"x = 1)",
         4,
         {located(1, "Too many close parentheses - ')' - found in statement"), located(1, "Syntax error at ')'"),
          "x = 1)", "-----^"}},
        {"a = 1\r\nb = c[1]]\r\n",
         4,
         {located(2, "Too many close brackets - ']' - found in statement"), located(2, "Syntax error at ']'"),
          "b = c[1]]", "--------^"}},
        {"s = \"a\tb\"", 4, {located(1, "Newline or control character found in string")}},
        {"a = 1\nb c\nd = 2", 4, {located(2, "Syntax error at IDENTIFIER"), "b c", "--^"}},
        {"a = 1\rb c", 4, {located(2, "Syntax error at IDENTIFIER"), "b c", "--^"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const QStringList report = readCode(c.code, c.tabSize).report;
        // Only the first c.report.size() lines are compared, so cases need not list any trailing
        // lines.
        EXPECT_EQ(report.mid(0, c.report.size()), c.report) << report.join(u'\n').toStdString();
    }
}

TEST(ClassicScriptReader, LongLinesEchoAWindowAroundTheToken)
{
    // "a b" sits past column 2000, so the echo is cut to a 200-character window. Here "a" is at
    // offset 98, putting the offending "b" at 100 under one hundred dashes.
    const QByteArray code = "x = 1;" + QByteArray(2000, ' ') + "a b" + QByteArray(2000, ' ');
    const QStringList report = readCode(code).report;
    ASSERT_EQ(report.size(), 3);
    EXPECT_EQ(report[1].size(), 200);
    EXPECT_EQ(report[1].indexOf(QStringLiteral("a b")), 98);
    EXPECT_EQ(report[2], QString(100, u'-') + u'^');
}

TEST(ClassicScriptReader, TokenTextIsKeptWhole)
{
    // A 5000-character string literal must appear whole in the dump, so token text is not cut
    // short.
    const QByteArray text(5000, 'q');
    const ReadResult result = readCode("s = \"" + text + "\"");
    ASSERT_EQ(result.statements.size(), 1);
    EXPECT_TRUE(result.statements.first().contains(QString::fromLatin1(text)));
}

TEST(ClassicScriptReader, NestingIsBoundedNotTheStack)
{
    // nested(d) wraps 1 in d pairs of parentheses. 200 levels is accepted, while 600 is over the
    // limit.
    const auto nested = [](int depth) {
        return "x = " + QByteArray(depth, '(') + "1" + QByteArray(depth, ')');
    };
    EXPECT_TRUE(readCode(nested(200)).accepted);
    // Each input nests deeply in a different way: parentheses, 100000 prefix "!" operators, a long
    // index chain, and 100000 chained ifs. Each must end rejected with at least one report line.
    for (const QByteArray &code : {nested(600), nested(100000), "x = " + QByteArray(100000, '!') + "a",
                                   "x = a" + QByteArray("[a").repeated(100000),
                                   QByteArray("if (a) ").repeated(100000) + "x = 1"}) {
        const ReadResult result = readCode(code);
        EXPECT_FALSE(result.accepted);
        ASSERT_FALSE(result.report.isEmpty());
    }
    const ReadResult deep = readCode(nested(600));
    // At 600 levels the first report names the opening parenthesis where the limit was passed.
    EXPECT_TRUE(deep.report.first().endsWith(QStringLiteral("Expression too complex at '('"))) << deep.report.first().toStdString();
}
