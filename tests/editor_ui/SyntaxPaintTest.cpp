/*
 * Renders a CSourceEdit viewport to an image and checks pixel colours to prove that keywords,
 * comments and strings are drawn in their own styles' colours. SyntaxPaintFixture writes a real
 * file, opens it with the installed keyword files and gives every non-background style its own
 * hue. It then maps a line, column and length to a screen rectangle through the caret. The
 * parameterised test walks each case's expected spans; further tests type keys, switch styling
 * off, use a dark system scheme and place the column overlay. ink() is the shared judge: it
 * accepts antialiased pixels that blend one colour with the background and counts the rest as
 * foreign.
 */
#include "KeyInput.h"

#include "editor/SourceDoc.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxStyleTable.h"
#include "editor/ui/SourceEdit.h"
#include "editor/ui/SyntaxSetup.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

constexpr SystemColours kLight{0x00FFFFFF, 0x00000000};

QString keywordFolder()
{
    return qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist/Tools/Data/Keywords");
}

// A span of text on screen and the style it must be drawn in.
struct Expected
{
    int line;
    int column;
    int length;
    const char *style;
};

struct PaintCase
{
    const char *fileName;
    const char *text;
    std::vector<Expected> expected;
};

// Names a case by its file name in gtest's output for a failing parameter.
void PrintTo(const PaintCase &paintCase, std::ostream *os) { *os << paintCase.fileName; }

// A view of a document read from a real file, coloured with the installed keyword files.
class SyntaxPaintFixture
{
public:
    explicit SyntaxPaintFixture(SystemColours system = kLight)
        : styles(system)
        , keywords(keywordFolder(), styles)
        , setup(styles, keywords)
    {
        styles.fetchBuiltInStyles();
        // Large bold glyphs, so that every stroke has pixels drawn in the full colour.
        styles.editorFont.format.height = 360;
        styles.editorFont.format.effects = 1;
    }

    void open(const QString &fileName, const QByteArray &text)
    {
        document.setPath(dir.write(fileName, text));
        document.lines().assign(text);
        view.resize(900, 300);
        view.setSyntax(&setup);
        view.show();
        QCoreApplication::processEvents();
        view.clearFocus();   // no caret in the pictures
        view.documentChanged();
        // Every style its own colour, so that a span drawn in a wrong style shows.
        int hue = 0;
        // Hue steps by 37 degrees modulo 360, giving 0, 37, 74 and so on. Since 37 and 360 share
        // no factor, the first 360 styles all get different hues. Plain text and background styles
        // keep their built-in colours, so the background the checks compare against is unchanged.
        for (SyntaxStyle *style : styles.styles())
            if (!style->isBackground() && style->name != SyntaxStyleTable::kPlainText)
                style->colour = SyntaxSetup::toColorRef(QColor::fromHsv((hue++ * 37) % 360, 255, 200));
    }

    QImage paint()
    {
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        view.viewport()->render(&image);
        return image;
    }

    // The character cells of a span on screen.
    QRect cells(int line, int column, int length)
    {
        // Moving the caret is how a text position becomes pixels, so calling this leaves the caret
        // at (line, column). The width assumes every character is as wide as 'M', as in a
        // monospaced font.
        view.controller().setCaret({line, column});
        const QRect caret = view.caretRect();
        const int width = QFontMetrics(view.font()).horizontalAdvance(u'M');
        return {caret.left(), caret.top(), length * width, caret.height()};
    }

    // Counts only pixels exactly equal to colour, with no blending allowed; the bottom and right
    // edges of the area are included.
    static int count(const QImage &image, const QRect &area, const QColor &colour)
    {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                found += image.pixel(x, y) == colour.rgb();
        return found;
    }

    // Pixels of the area that are not background: how many, and how many of them are not a blend of `colour`
    // with the background (that is, were drawn in some other colour).
    struct Ink
    {
        int inked = 0;
        int foreign = 0;
    };
    static Ink ink(const QImage &image, const QRect &area, const QColor &colour, const QColor &background)
    {
        Ink result;
        const int target[] = {colour.red(), colour.green(), colour.blue()};
        const int back[] = {background.red(), background.green(), background.blue()};
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Pixels exactly in the background colour count neither as inked nor as foreign.
                if (pixel == background)
                    continue;
                ++result.inked;
                const int seen[] = {pixel.red(), pixel.green(), pixel.blue()};
                // A blend at coverage a gives back + a * (target - back) in every channel.
                double low = 0, high = 1;
                for (int c = 0; c < 3; ++c) {
                    const int span = target[c] - back[c];
                    // A channel where colour and background nearly match says nothing about
                    // coverage. It only has to stay within 16 of the background; otherwise high
                    // becomes -1 and the pixel is foreign.
                    if (std::abs(span) < 16) {
                        high = std::abs(seen[c] - back[c]) <= 16 ? high : -1;
                        continue;
                    }
                    const double coverage = double(seen[c] - back[c]) / span;
                    low = std::max(low, coverage - 0.1);
                    high = std::min(high, coverage + 0.1);
                }
                result.foreign += low > high;
            }
        }
        return result;
    }

    // Fields are constructed in declaration order: keywords takes styles, setup takes both, and
    // view takes document, so each must stay below what it uses.
    ScratchDir dir;
    SyntaxStyleTable styles;
    SyntaxKeywords keywords;
    SyntaxSetup setup;
    CSourceDoc document{48};
    CSourceEdit view{document};
};

class SyntaxPaintTest : public ::testing::TestWithParam<PaintCase>
{
};

TEST_P(SyntaxPaintTest, KeywordsCommentsAndStringsShowTheirStyleColours)
{
    const PaintCase &paintCase = GetParam();
    SyntaxPaintFixture fixture;
    fixture.open(QString::fromLatin1(paintCase.fileName), paintCase.text);
    const QImage image = fixture.paint();
    const QColor background = SyntaxSetup::toColor(fixture.styles.defaultBackground().colour);
    // Each span needs more than 10 inked pixels, so an empty span fails. It also needs no foreign
    // pixels, so a span drawn partly in another style's hue fails too.
    for (const Expected &expected : paintCase.expected) {
        const SyntaxStyle *style = fixture.styles.find(QString::fromLatin1(expected.style));
        ASSERT_TRUE(style) << expected.style;
        const QRect area = fixture.cells(expected.line, expected.column, expected.length);
        const auto ink = SyntaxPaintFixture::ink(image, area, SyntaxSetup::toColor(style->colour), background);
        EXPECT_GT(ink.inked, 10) << expected.style << " at " << expected.line << ":" << expected.column;
        EXPECT_EQ(ink.foreign, 0) << "other colours inside " << expected.style << " at " << expected.line << ":"
                                  << expected.column;
    }
}

// Columns count characters from 0. In the Java line `    String s = "x";` the quoted string starts
// at column 15, after four spaces, "String" and " s = ", and spans 3 cells including both quotes.
const PaintCase kPaintCases[] = {
    {"Hello.java", "public class Hello {\n    // note\n    String s = \"x\"; /* a\n b */ int n;\n}",
     {{0, 0, 6, "java keywords"}, {1, 4, 7, "line comment"}, {2, 4, 6, "java types"}, {2, 15, 3, "quoted string"},
      {3, 0, 5, "comment"}, {3, 6, 3, "java keywords"}}},
    {"page.html", "<HTML>\n<!-- c -->\n<SCRIPT>var x;</SCRIPT>\n<a href=\"y\">",
     {{0, 0, 5, "html html tags"}, {1, 0, 10, "comment"}, {2, 8, 3, "javascript keywords"},
      {3, 3, 4, "html tag attributes"}, {3, 8, 3, "quoted string"}}},
    {"code.js", "function f() { return /* c */ null; }",
     {{0, 0, 8, "javascript keywords"}, {0, 22, 7, "comment"}, {0, 30, 4, "javascript literals"}}},
    {"run.script", "!!script\nvar x = Host; // c\n!!/script",
     {{0, 0, 8, "script script tags"}, {1, 0, 3, "javascript keywords"}, {1, 8, 4, "javascript objects"},
      {1, 14, 4, "line comment"}, {2, 0, 9, "script script tags"}}},
};

// gtest accepts only letters, digits and underscores in parameter names, so Hello.java becomes
// Hello_java.
INSTANTIATE_TEST_SUITE_P(Files, SyntaxPaintTest, ::testing::ValuesIn(kPaintCases), [](const auto &info) {
    std::string name = info.param.fileName;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
});

// Keys typed into the view: "/*" at the top turns the lines below into comment, Backspace gives them back.
TEST(SyntaxPaintTypingTest, TypedCommentStartColoursTheFollowingLines)
{
    SyntaxPaintFixture fixture;
    fixture.open(QStringLiteral("Typed.java"), "int a;\nint b;\nint c;");
    const QColor background = SyntaxSetup::toColor(fixture.styles.defaultBackground().colour);
    const QColor keyword = SyntaxSetup::toColor(fixture.styles.find(QStringLiteral("java keywords"))->colour);
    const QColor comment = SyntaxSetup::toColor(fixture.styles.comment().colour);
    const auto foreignIn = [&](const QColor &colour) {
        const QImage image = fixture.paint();
        return SyntaxPaintFixture::ink(image, fixture.cells(2, 0, 3), colour, background).foreign;
    };
    EXPECT_EQ(foreignIn(keyword), 0);
    fixture.view.controller().setCaret({0, 0});
    typeKeys(&fixture.view, QStringLiteral("/*"));
    ASSERT_EQ(fixture.document.lines().lineAt(0)->text(), "/*int a;");
    EXPECT_EQ(foreignIn(comment), 0);
    EXPECT_GT(foreignIn(keyword), 0);
    fixture.view.controller().setCaret({0, 2});   // the pictures above moved it
    pressKey(&fixture.view, Qt::Key_Backspace);
    ASSERT_EQ(fixture.document.lines().lineAt(0)->text(), "/int a;");
    EXPECT_EQ(foreignIn(keyword), 0);
}

TEST(SyntaxPaintSwitchesTest, StyleOffDrawsEverythingInTheWindowColours)
{
    SyntaxPaintFixture fixture;
    fixture.open(QStringLiteral("Off.java"), "int x; // note");
    // With styling off, text and ground colours come from the widget's palette rather than from
    // the style table.
    fixture.setup.setStyleOn(false);
    const QImage image = fixture.paint();
    const auto ink = SyntaxPaintFixture::ink(image, fixture.cells(0, 0, 14), fixture.view.palette().text().color(),
                                             fixture.view.palette().base().color());
    EXPECT_GT(ink.inked, 10);
    EXPECT_EQ(ink.foreign, 0);
}

TEST(SyntaxPaintSwitchesTest, DarkSchemeDrawsPlainTextInItsOwnTextColour)
{
    const SystemColours dark{0x00302010, 0x00E0F0D0};
    SyntaxPaintFixture fixture(dark);
    fixture.open(QStringLiteral("plain.txt"), "words");
    const QImage image = fixture.paint();
    // A pixel near the bottom-right corner lies past the text, so it must show the empty window in
    // the scheme's window colour.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), SyntaxSetup::toColor(dark.window));
    const auto ink = SyntaxPaintFixture::ink(image, fixture.cells(0, 0, 5), SyntaxSetup::toColor(dark.windowText),
                                             SyntaxSetup::toColor(dark.window));
    EXPECT_GT(ink.inked, 10);
    EXPECT_EQ(ink.foreign, 0);
}

TEST(SyntaxPaintSwitchesTest, OverlayMarkerStandsAtItsColumn)
{
    SyntaxPaintFixture fixture;
    fixture.open(QStringLiteral("a.txt"), "0123456789abcdef");
    const QRect column = fixture.cells(0, 10, 1);
    const QColor mark = fixture.view.palette().mid().color();
    const auto marked = [&] {
        const QImage image = fixture.paint();
        // Looks at a strip one pixel high and three wide, 20 pixels below the first line and
        // centred on column 10's left edge. Exactly one mid-coloured pixel there means a one-pixel
        // line drawn at that column; before the overlay is set there must be none.
        return SyntaxPaintFixture::count(image, QRect(column.left() - 1, column.bottom() + 20, 3, 1), mark);
    };
    EXPECT_EQ(marked(), 0);
    fixture.setup.setOverlay(true, 10);
    EXPECT_EQ(marked(), 1);
}

} // namespace
} // namespace tovan::test
