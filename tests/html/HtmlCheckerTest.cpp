/*
 * Tests the HTML checker's reports using the tag table shipped in the source tree, found through
 * the TOVAN_SOURCE_DIR environment variable. check runs one page through a fresh checker and
 * returns every output line. findings also asserts the begin and end frame lines are present and
 * strips them. Cases compare exact report lines for snippets, script files read beside the page,
 * sources that must not be opened, garbage input, whole scripts, and fixture pages with expected
 * files.
 */
#include "html/HtmlChecker.h"
#include "html/HtmlTagTable.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tovan::html;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

const HtmlTagTable &shippedTags()
{
    // Loaded once per test process through a function-local static, and every test shares this one
    // table.
    static const HtmlTagTable tags = HtmlTagTable::load(qEnvironmentVariable("TOVAN_SOURCE_DIR")
                                                        + QStringLiteral("/dist/Tools/Data/Keywords/html/html tags.data"));
    return tags;
}

QStringList check(const QString &path, const QByteArray &page, HtmlCheckOptions options = {})
{
    RecordingOutput output;
    // Options default to empty unless a caller passes its own.
    HtmlChecker(shippedTags(), output, options).checkPage(path, page);
    return output.lines();
}

// The findings between the frame's first and last line.
QStringList findings(const QByteArray &page)
{
    const QStringList lines = check(QStringLiteral("/p/page.html"), page);
    // value() yields an empty string for a missing index, so short output fails these comparisons
    // rather than reading out of range; mid then drops the two frame lines.
    EXPECT_EQ(lines.value(0), QStringLiteral("## Begin Syntax Check"));
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("## End Syntax Check"));
    return lines.mid(1, lines.size() - 2);
}

QString at(int line, const char *message)
{
    return QStringLiteral("File \"/p/page.html\" Line %1: %2").arg(line).arg(QString::fromUtf8(message));
}

// Marks where reading of the page ends. An element still open at the end is reported after it. An
// element closed over by an outer end tag, or a stray end tag, is reported before it.
const QString loaded = QStringLiteral("## HTML Page Loaded");

} // namespace

// One row per rule: the page as written and the exact lines between the frame.
TEST(HtmlChecker, PageSnippetReports)
{
    struct Case
    {
        QByteArray page;
        QStringList expected;
    };
    const Case cases[] = {
        // Elements and end tags
        {"<B>text</I>", {at(1, "Unmatched '</I>' tag found"), loaded, at(1, "End tag not found for bold")}},
        {"<B><I>text</B>", {at(1, "End tag not found for italic"), loaded}},
        {"<b>x</b><Strike>y</S>", {loaded}},
        {"</STRIKE>", {at(1, "Unmatched '</S>' or '</STRIKE>' tag found"), loaded}},
        {"<B>x</B >", {loaded, at(1, "End tag not found for bold")}},
        {"<NOSCRIPT>text</NOSCRIPT>", {loaded}},
        {"x <!-- never ended <B>", {loaded}},
        {"\"<B>\" in quotes", {loaded}},
        {"<PRE>\"<B>\"</PRE>", {at(1, "End tag not found for bold"), loaded}},
        // The start tag opens its element whether or not it has attributes
        {"<FONT SIZE=2>text</FONT><FONT>text</FONT>", {loaded}},
        {"<html lang=\"en\"><head><title>t</title></head><body class=x>b</body></html>", {loaded}},
        // Optional end tags and void elements
        {"<TABLE><THEAD><TR><TH>h<TBODY><TR><TD>x<TD>y</TABLE>", {loaded}},
        {"<HTML><HEAD><BODY><COLGROUP><COL width=2><P>x", {loaded}},
        {"<br><img src=x><meta charset=utf-8><hr/><input type=text>", {loaded}},
        {"<nav><section><main><button>x</button></main></section></nav>", {loaded}},
        {"<section>\r\nx", {loaded, at(1, "End tag not found for section")}},
        // Line ends of every kind count one line each
        {"<B>\n\nx</I>", {at(3, "Unmatched '</I>' tag found"), loaded, at(1, "End tag not found for bold")}},
        {"\r<B>\rx\r\n</I>", {at(4, "Unmatched '</I>' tag found"), loaded, at(2, "End tag not found for bold")}},
        // Anchors and links
        {"<A>x</A>",
         {at(1, "Error: the \"<A\" requires either a NAME or a HREF attribute"), at(1, "Unmatched '</A>' tag found"),
          loaded}},
        {"<A HREF>x</A>", {at(1, "Equal '=' and/or attribute value missing for HREF"), loaded}},
        {"<A NAME=n MAILTO=m>x</A>", {at(1, "Attribute \"MAILTO\" in Anchor is only supported by Mosaic"), loaded}},
        {"<A id=\"top\"></A><A HREF=x data-x=1 aria-label=\"y\" class=c target=_top>z</A>", {loaded}},
        {"<A HREF=x bogus=\"a b\">z</A>", {at(1, "Attribute \"bogus\" not recognized for Anchor"), loaded}},
        {"<A HREF=\"C:\\dir\\\">x</A><B>y</B>", {loaded}},
        {"<A HREF=x\r\n>", {loaded, at(2, "End tag not found for link")}},
        {"<A HREF=x", {at(1, "Expected \">\" for Anchor"), loaded, at(1, "End tag not found for link")}},
        // Event code: character references decoded, on... attributes of later HTML, owners without elements
        {"<A HREF=\"#\" onClick=\"if (a &amp;&amp; b) c()\">x</A>", {"Added scriplet for \"onClick\"", loaded}},
        {"<A onClick=\"f()\">",
         {at(1, "Error: the \"<A\" requires either a NAME or a HREF attribute"),
          "Added scriplet for \"onClick\" in object \"Top Window\"", loaded}},
        {"<FORM><INPUT TYPE=button onDblClick=\"go()\"></FORM>", {"Added scriplet for \"onDblClick\"", loaded}},
        {"<A HREF=\"javascript:go(1)\">x</A>", {"Added scriplet for \"go(1)\"", loaded}},
        {"<FORM NAME=f onSubmit=\"return a b\"></FORM>",
         {at(1, "Syntax error at IDENTIFIER"), "return a b", "---------^",
          "Added scriplet for \"onSubmit\" in object \"f\"", loaded}},
        {"<BODY LANGUAGE=VBScript onLoad=\"bad code here\">", {loaded}},
        {"<BODY LANGUAGE=Cobol>", {at(1, "Language \"COBOL\" attribute value not recognized"), loaded}},
        // Applets and form controls
        {"<APPLET code=\"X.class\">\r\n</APPLET>",
         {at(1, "Required attribute \"width\" is missing for Applet"),
          at(1, "Required attribute \"height\" is missing for Applet"), loaded}},
        {"<INPUT TYPE=text NAME=t>", {loaded}},
        {"<FORM><INPUT NAME=t></FORM>", {at(1, "INPUT type value, \"\", not recognized"), loaded}},
        {"<FORM><INPUT TYPE=\"email\" NAME=\"e\" required/><INPUT TYPE=checkbox CHECKED=\"checked\"></FORM>", {loaded}},
        {"<FORM><INPUT TYPE=checkbox CHECKED=maybe></FORM>",
         {at(1, "Warning: unknown value 'maybe' for 'CHECKED' attribute"), loaded}},
        {"<FORM><INPUT TYPE=image onClick=\"x()\"></FORM>",
         {at(1, "onClick event not supported for 'IMAGE'"), "Added scriplet for \"onClick\"", loaded}},
        {"<OPTION>", {at(1, "OPTION not part of a SELECT"), loaded}},
        {"<SELECT name=s><OPTION selected>a<OPTION value=b>b</SELECT>", {loaded}},
        {"<TEXTAREA ROWS=2>x</TEXTAREA>", {loaded}},
        // Script blocks
        {"<SCRIPT>\r\n<!--\r\nx = 1\r\n// end -->\r\n</SCRIPT>", {loaded}},
        {"<SCRIPT>\r\n<!--\r\nx = 1 -->\r\n</SCRIPT>",
         {at(3, "Missing JavaScript comment - expected \"// -->\""), at(4, "Syntax error at [end of file]"), "", "^",
          loaded}},
        {"<SCRIPT>x = 'say \"hi'</SCRIPT><B>y</B>", {loaded}},
        {"<script>if (a) x = \"</b>\"</script >", {loaded}},
        {"<script type=\"text/javascript\">var a = 1</script>"
         "<SCRIPT LANGUAGE=\"JavaScript1.2\">x = 1</SCRIPT><script type=module>import x from 'y'</script>",
         {loaded}},
        {"<script type=\"application/json\">{\"a\": [1,</script><SCRIPT LANGUAGE=VBScript>Dim x</SCRIPT>", {loaded}},
        {"<SCRIPT LANGUAGE=Tcl>set x 1</SCRIPT>", {at(1, "Language \"TCL\" attribute not recognized"), loaded}},
        {"<SCRIPT>\r\nfunction g(a) { return a }\r\n</SCRIPT>", {"Finished parsing function \"g\"", loaded}},
        {"<SCRIPT>x = 1\x01</SCRIPT>", {at(1, "Syntax error at char 1"), "x = 1\x01", "-----^", loaded}},
        {"<SCRIPT>x = 1\x0c</SCRIPT>", {loaded}},
        {"<SCRIPT>x = 1", {loaded, at(1, "End tag not found for script")}},
        {"<SCRIPT SRC=\"missing.js\"></SCRIPT>", {at(1, "Cannot open source file: missing.js"), "", loaded}},
        {"<SCRIPT SRC=\"http://example.org/a.js\"></SCRIPT><SCRIPT SRC=\"C:\\a.js\"></SCRIPT>"
         "<SCRIPT SRC=\"//host/a.js\"></SCRIPT>",
         {at(1, "Cannot open source file: http://example.org/a.js"), "", at(1, "Cannot open source file: C:\\a.js"), "",
          at(1, "Cannot open source file: //host/a.js"), "", loaded}},
        {"<FORM NAME=f></FORM><SCRIPT EVENT=onSubmit FOR=document>a = 1</SCRIPT>",
         {"Added scriplet for \"onSubmit\" in object \"document\"", loaded}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page.toStdString());
        // findings is called a second time only to print the lines when the comparison fails.
        EXPECT_EQ(findings(c.page), c.expected) << findings(c.page).join(u'\n').toStdString();
    }
}

// A SRC file is read from the page's folder (a `\` read as `/`) with any line ends, and its reports name it.
TEST(HtmlChecker, ScriptFilesAreReadBesideThePageAndNamedInReports)
{
    ScratchDir dir;
    const QString script = dir.write(QStringLiteral("js/lib.js"), "a = 1\nb c\n");
    const QString page = dir.write(QStringLiteral("page.html"),
                                   "<SCRIPT SRC=\"js\\lib.js\"></SCRIPT>\r\n<SCRIPT SRC=\"js\"></SCRIPT>");
    const QStringList lines = check(page, tovan::test::readBytes(page));
    // mid(1, 5) skips the opening frame line and takes the five report lines.
    EXPECT_EQ(lines.mid(1, 5),
              QStringList({QStringLiteral("File \"%1\" Line 2: Syntax error at IDENTIFIER").arg(script),
                           QStringLiteral("b c"), QStringLiteral("--^"),
                           QStringLiteral("File \"%1\" Line 2: Cannot open source file: js").arg(page), QString()}));
}

TEST(HtmlChecker, FifoAndDeviceSourcesAreNeverOpened)
{
    ScratchDir dir;
    const QString fifo = dir.file(QStringLiteral("pipe.js"));
    // Opening a FIFO for reading would block until a writer appears, and /dev/zero never reaches
    // end of file. Both must be reported as unopenable instead.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList lines =
        check(dir.file(QStringLiteral("p.html")), "<SCRIPT SRC=\"pipe.js\"></SCRIPT><SCRIPT SRC=\"/dev/zero\"></SCRIPT>");
    EXPECT_EQ(lines.filter(QStringLiteral("Cannot open source file: ")).size(), 2);
}

// Outside bytes of every kind end with the frame, never a crash or a hang.
TEST(HtmlChecker, BadInputEndsWithTheFrame)
{
    QByteArray binary;
    // Fills 4096 bytes with a fixed, varied pattern that is the same every run, so a failure
    // repeats.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919) & 0xff);
    // Each input stops in the middle of a construct or repeats an opener 100000 times. The only
    // rule checked is that output starts and ends with the frame.
    const QByteArray inputs[] = {
        binary,
        "\xff\xfe<B>\xc3\x28</B>",
        "<A HREF=\"unterminated",
        "<SCRIPT>s = \"unterminated",
        "<SCRIPT>/* unterminated",
        "<FORM onSubmit='x = (",
        QByteArray("<B>").repeated(100000),
        "<SCRIPT>x = " + QByteArray(100000, '(') + "</SCRIPT>",
        "<TD onClick=\"" + QByteArray(100000, '{') + "\">",
        "<",
        "</",
        "<A",
    };
    for (const QByteArray &input : inputs) {
        const QStringList lines = check(QStringLiteral("/p/x.html"), input);
        EXPECT_EQ(lines.value(0), QStringLiteral("## Begin Syntax Check"));
        EXPECT_EQ(lines.last(), QStringLiteral("## End Syntax Check"));
    }
}

TEST(HtmlChecker, ScriptDocumentsAreCheckedAsOneScript)
{
    RecordingOutput output;
    // checkScript reads the whole file as one script, so no "HTML Page Loaded" line appears
    // between the frame lines.
    HtmlChecker(shippedTags(), output, {}).checkScript(QStringLiteral("/p/a.js"), "a = 1\r\nb c\r\n");
    EXPECT_EQ(output.lines(), QStringList({QStringLiteral("## Begin Syntax Check"),
                                           QStringLiteral("File \"/p/a.js\" Line 2: Syntax error at IDENTIFIER"),
                                           QStringLiteral("b c"), QStringLiteral("--^"),
                                           QStringLiteral("## End Syntax Check")}));
}

// Pages written the way pages of their time were, each with its expected report beside it ("$PAGE" for its path).
TEST(HtmlChecker, PeriodFixturePages)
{
    // Each *.html here has a .expected file with the same base name. "$PAGE" in it is replaced by
    // the page's full path before comparing.
    const QDir pages(qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/tests/html/pages"));
    const QStringList names = pages.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString page = pages.filePath(name);
        QString expected = QString::fromUtf8(tovan::test::readBytes(pages.filePath(QString(name).replace(
            QStringLiteral(".html"), QStringLiteral(".expected")))));
        expected.replace(QStringLiteral("$PAGE"), page);
        const QStringList lines = check(page, tovan::test::readBytes(page));
        // One trailing newline is added to match an expected file that ends with a newline.
        EXPECT_EQ(lines.join(u'\n') + u'\n', expected);
    }
}
