// An output editor over an ordinary text document, as output documents are shown: lines lead to real files through
// a double-click and error stepping, a click handler has the only say over its lines, and F1 asks for help only
// with a selection. The opener records where it was asked to go and opens only files that exist.
#include "editor_ui/KeyInput.h"

#include "editor/SourceDoc.h"
#include "support/TestSupport.h"
#include "tools/OutputClickHandler.h"
#include "tools/SourceLocationOpener.h"
#include "tools/ui/OutputEdit.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tovan::test {
namespace {

class RecordingOpener final : public SourceLocationOpener
{
public:
    explicit RecordingOpener(std::vector<SourceLocation> &opened) : m_opened(opened) {}
    bool openSourceLocation(const SourceLocation &location) override
    {
        if (!QFileInfo(location.path).isFile())
            return false;
        m_opened.push_back(location);
        return true;
    }

private:
    std::vector<SourceLocation> &m_opened;
};

// Maps "AT path #line" to that place and declines everything else, as a user's handler script would.
class PrefixHandler final : public OutputClickHandler
{
public:
    Answer onClick(const QString &lineText) override
    {
        if (!lineText.startsWith(QStringLiteral("AT ")))
            return {true, std::nullopt};
        const qsizetype hash = lineText.lastIndexOf(u'#');
        const int line = lineText.mid(hash + 1).toInt();
        return {true, SourceLocation{lineText.mid(3, hash - 4), line < 0 ? std::nullopt : std::optional(line)}};
    }
};

class OutputEditTest : public ::testing::Test
{
protected:
    OutputEditTest()
    {
        view.resize(600, 400);
        view.show();
    }

    void setText(const QString &text)
    {
        document.lines().assign(text.toUtf8());
        view.documentChanged();
        view.controller().setSelection({0, 0}, {0, 0});
    }
    QString selectedLine() const
    {
        const TextPosition anchor = view.controller().anchor();
        const TextPosition caret = view.controller().caret();
        if (anchor.line != caret.line || anchor.character != 0)
            return QStringLiteral("no line selected");
        return QString::fromUtf8(document.lines().lineAt(caret.line)->text().first(caret.character));
    }

    ScratchDir scratch;
    CSourceDoc document{48};
    std::vector<SourceLocation> opened;
    COutputEdit view{document, std::make_unique<RecordingOpener>(opened)};
};

TEST_F(OutputEditTest, StepsThroughTheErrorsOfAPlainDocumentAndWrapsAtEitherEnd)
{
    const QString a = scratch.write("A.java", "a\n");
    const QString b = scratch.write("B.java", "b\n");
    setText("Compiling\n" + a + ":3: error: ';' expected\n   \n" + scratch.file("Gone.java") + ":4: missing\nFile \"" + b
            + "\" Line 7: message\n");
    QString status;
    int leads = 0;
    QObject::connect(&view, &CSourceEdit::statusText, [&](const QString &text) { status = text; });
    QObject::connect(&view, &COutputEdit::ledToPlace, [&] { ++leads; });
    using D = ErrorNavigator::Direction;
    struct Step
    {
        D direction;
        bool found;
        int outputLine;     // the selected hit, or the caret line after a miss
        const char *status; // shown when an end was passed
    };
    const Step steps[] = {
        {D::Next, true, 1, nullptr},
        {D::Next, true, 4, nullptr},
        {D::Next, true, 1, "Continuing with first error"},
        {D::Previous, false, 5, "Continuing with last error"},
        {D::Previous, true, 4, nullptr},
        {D::Previous, true, 1, nullptr},
    };
    for (const Step &step : steps) {
        status.clear();
        EXPECT_EQ(view.goToError(step.direction), step.found) << step.outputLine;
        EXPECT_EQ(view.controller().caret().line, step.outputLine);
        EXPECT_EQ(status, step.status ? QString::fromUtf8(step.status) : QString());
    }
    const std::vector<SourceLocation> expected{{a, 3}, {b, 7}, {a, 3}, {b, 7}, {a, 3}};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(leads, 5);
}

TEST_F(OutputEditTest, ADoubleClickLeadsToTheNamedLineAndSelectsTheOutputLine)
{
    // A relative name in a document, whose lines know no tool folder, is found from the current folder.
    const QString a = scratch.write("src/A.java", "a\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(scratch.file("src")));
    setText("nothing here\nA.java(12) : error\n");
    for (int line : {1, 0}) {
        view.controller().setSelection({line, 0}, {line, 0});
        sendMouse(view.viewport(), QEvent::MouseButtonDblClick, view.caretRect().center(), Qt::LeftButton);
    }
    QDir::setCurrent(previous);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(QFileInfo(opened[0].path).canonicalFilePath(), QFileInfo(a).canonicalFilePath());
    EXPECT_EQ(opened[0].line, 12);
    // The line that leads nowhere is selected all the same.
    EXPECT_EQ(selectedLine(), "nothing here");
}

// A negative line opens the file without going anywhere in it and counts as no hit, so stepping goes on; a line the
// built-in recognition would know is the handler's to decline.
TEST_F(OutputEditTest, AClickHandlersAnswerDecidesAlone)
{
    const QString notes = scratch.write("notes.txt", "1\n2\n3\n");
    const QString a = scratch.write("A.java", "a\n");
    view.setClickHandler(std::make_shared<PrefixHandler>());
    setText(a + ":1: error\nAT " + notes + " #-1\nAT " + notes + " #0\n");
    EXPECT_FALSE(view.navigateLine(0));
    EXPECT_FALSE(view.navigateLine(1));
    EXPECT_TRUE(view.navigateLine(2));
    EXPECT_EQ(selectedLine(), "AT " + notes + " #0");
    view.controller().setSelection({0, 0}, {0, 0});
    EXPECT_TRUE(view.goToError(ErrorNavigator::Direction::Next));
    EXPECT_EQ(view.controller().caret().line, 2);
    const std::vector<SourceLocation> expected{{notes, std::nullopt}, {notes, 0}, {notes, std::nullopt}, {notes, 0}};
    EXPECT_EQ(opened, expected);
}

TEST_F(OutputEditTest, F1AsksForHelpOnlyWithASelection)
{
    setText("some output\n");
    view.setFocus();
    int requests = 0;
    QObject::connect(&view, &COutputEdit::contextHelpRequested, [&] { ++requests; });
    pressKey(&view, Qt::Key_F1);
    EXPECT_EQ(requests, 0);
    view.controller().setSelection({0, 0}, {0, 4});
    pressKey(&view, Qt::Key_F1);
    EXPECT_EQ(requests, 1);
}

} // namespace
} // namespace tovan::test
