/*
 * Tests the page model on its own: name lookup through the element stack and the window, both
 * bounds of array lookup, and the tree listing. A golden listing is also produced by running a
 * fixture page through the checker. Each test builds its own report writer and model, and nodes
 * come from makeForm or the model's arena and are linked in by hand.
 */
#include "html/HtmlChecker.h"
#include "html/HtmlTagTable.h"
#include "html/PageModel.h"
#include "html/ReportWriter.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace tovan::html;
using tovan::test::readBytes;
using tovan::test::RecordingOutput;

namespace {

QString sourceFile(const QString &relative)
{
    return qEnvironmentVariable("TOVAN_SOURCE_DIR") + u'/' + relative;
}

} // namespace

TEST(PageModel, NamesFindTheStackEntriesAndTheWindowsMembers)
{
    RecordingOutput output;
    ReportWriter report(output, 4);
    PageModel model(QStringLiteral("/p/x.html"), report);
    EXPECT_EQ(model.findByName(QStringLiteral("document")), &model.document());
    // "self", "top" and "parent" all resolve to the window node itself.
    for (const char *alias : {"self", "top", "parent"})
        EXPECT_EQ(model.findByName(QLatin1StringView(alias)), &model.window()) << alias;
    // A name not on the stack falls through to the page's members, such as Math; an unknown name
    // gives null.
    EXPECT_EQ(model.findByName(QStringLiteral("Math")), model.page().member(QStringLiteral("Math")));
    EXPECT_EQ(model.findByName(QStringLiteral("nothing")), nullptr);

    PageNode *form = model.makeForm(QStringLiteral("f"), 1, 0);
    // Pushing the form onto the element stack is what makes its name findable.
    model.elementStack().push_back(form);
    EXPECT_EQ(model.findByName(QStringLiteral("f")), form);
    // A form's own members are not names on the page.
    EXPECT_EQ(model.findByName(QStringLiteral("action")), nullptr);
}

TEST(PageModel, ArrayLookupChecksBothBounds)
{
    RecordingOutput output;
    ReportWriter report(output, 4);
    PageModel model(QStringLiteral("/p/x.html"), report);
    PageNode *forms = model.document().member(QStringLiteral("forms"));
    ASSERT_NE(forms, nullptr);
    PageNode *form = model.makeForm(QStringLiteral("f"), 1, 0);
    model.appendToArray(*forms, form);
    EXPECT_EQ(forms->elementAt(0), form);
    // Both -1 and the array's size, 1, are out of range and give null.
    EXPECT_EQ(forms->elementAt(-1), nullptr);
    EXPECT_EQ(forms->elementAt(1), nullptr);
    EXPECT_EQ(forms->elementNamed(QStringLiteral("f")), form);
}

// A node reached a second time is a reference; the indent stops growing at 65 levels; depth costs no stack.
TEST(PageModel, ListingMarksReferencesAndCapsTheIndent)
{
    RecordingOutput output;
    ReportWriter report(output, 4);
    PageModel model(QStringLiteral("/p/x.html"), report);
    PageNode *form = model.makeForm(QStringLiteral("f"), 1, 0);
    model.appendToArray(*model.document().member(QStringLiteral("forms")), form);
    model.appendToArray(*model.document().member(QStringLiteral("anchors")), form);
    // The same form sits in both forms and anchors, so it is listed twice and only the second line
    // is marked as a reference.
    const QStringList shallow = model.listing();
    EXPECT_EQ(shallow.filter(QStringLiteral("f - form")).size(), 2);
    EXPECT_EQ(shallow.filter(QStringLiteral("f - form (Reference)")).size(), 1);

    PageNode *parent = form;
    // A 100000-deep chain of property nodes must still list every node. Past 65 levels the ".   "
    // indent stops growing, so the deepest line carries exactly 65.
    for (int depth = 0; depth < 100000; ++depth) {
        PageNode *child = model.arena().make(NodeKind::Property, QStringLiteral("p"), QStringLiteral("deep"));
        parent->members.push_back(child);
        parent = child;
    }
    const QStringList deep = model.listing();
    EXPECT_EQ(deep.filter(QStringLiteral("p - deep")).size(), 100000);
    EXPECT_EQ(deep.filter(QStringLiteral("p - deep")).last(), QStringLiteral(".   ").repeated(65) + QStringLiteral("p - deep"));
}

// The listing of a small page, line for line, against the golden file beside the test.
TEST(PageModel, ListingGolden)
{
    const QString page = sourceFile(QStringLiteral("tests/html/golden/form-and-function.html"));
    RecordingOutput output;
    const HtmlTagTable tags = HtmlTagTable::load(sourceFile(QStringLiteral("dist/Tools/Data/Keywords/html/html tags.data")));
    // The page is named by the bare "page.html", so the golden text does not depend on where the
    // source tree is checked out.
    HtmlChecker(tags, output, HtmlCheckOptions{true, 4}).checkPage(QStringLiteral("page.html"), readBytes(page));
    const QString expected = QString::fromUtf8(readBytes(sourceFile(QStringLiteral("tests/html/golden/form-and-function.listing"))));
    // One trailing newline is added to match the golden file's final newline.
    EXPECT_EQ(output.lines().join(u'\n') + u'\n', expected) << output.lines().join(u'\n').toStdString();
}
