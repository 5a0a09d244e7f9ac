// The members of an output object that act on an output editor, bound to an output document, to a document that is
// not one, or to the panel: which editor each reaches, through the interfaces the shell implements over its views.
#include "HostFixture.h"

#include "editor/SourceDoc.h"
#include "objects/Editor.h"
#include "objects/Output.h"
#include "objects/OutputPanelControl.h"
#include "objects/ScriptClickHandler.h"

namespace tovan::test {
namespace {

// What an output editor was asked to do.
struct EditorCalls
{
    QStringList handlers; // each handler set, by its script path ("" for none)
    QList<bool> steps;    // goToError's directions
    int activations = 0;
    int clears = 0;

    void setClickHandler(const std::shared_ptr<OutputClickHandler> &handler)
    {
        const auto *script = dynamic_cast<const ScriptClickHandler *>(handler.get());
        handlers << (script ? script->path() : QString());
    }
};

class RecordingPanel final : public OutputPanelControl
{
public:
    explicit RecordingPanel(EditorCalls &calls) : m_calls(calls) {}
    void clear() override { ++m_calls.clears; }
    int count() override { return 0; }
    bool goToError(ErrorNavigator::Direction direction) override
    {
        m_calls.steps << (direction == ErrorNavigator::Direction::Next);
        return true;
    }
    void activate() override { ++m_calls.activations; }
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) override { m_calls.setClickHandler(handler); }
    void mirror(const CSourceDoc &, const QString &, OutputKind) override {}
    std::shared_ptr<EditorHandle> editor() override { return nullptr; }

private:
    EditorCalls &m_calls;
};

// A document in an editor window whose view is an output editor or, without `calls`, a plain one.
class RecordingEditor final : public EditorHandle, private OutputEditorControl
{
public:
    RecordingEditor(CSourceDoc &document, EditorCalls *calls) : m_document(document), m_calls(calls) {}
    CSourceDoc *document() const override { return &m_document; }
    bool isVisible() const override { return true; }
    OutputEditorControl *outputEditor() override { return m_calls ? this : nullptr; }

private:
    bool goToError(ErrorNavigator::Direction direction) override
    {
        m_calls->steps << (direction == ErrorNavigator::Direction::Next);
        return true;
    }
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) override { m_calls->setClickHandler(handler); }
    void activate() override { ++m_calls->activations; }

    CSourceDoc &m_document;
    EditorCalls *m_calls;
};

class OutputTest : public HostFixture
{
protected:
    QString documentText() const { return QString::fromUtf8(document.lines().lineAt(0)->text()); }

    CSourceDoc document{48};
    EditorCalls panelCalls;
    EditorCalls editorCalls;
    RecordingPanel panel{panelCalls};
};

TEST_F(OutputTest, EachBindingStepsActivatesAndSetsTheHandlerOfItsOwnEditor)
{
    const QString click = writeScript("click.script", "function OnClick(line, association) { return false; }\n");
    enum class Binding { OutputDocument, PlainDocument, Panel };
    struct Case
    {
        Binding binding;
        const char *editorClass;
        EditorCalls *reached;   // the editor the members act on; none for a document that is not an output editor
        const char *written;    // what the document holds after the write; the rest goes to the default output
    };
    const Case cases[] = {
        {Binding::OutputDocument, "COutputEdit", &editorCalls, "x"},
        {Binding::PlainDocument, "CSourceEdit", nullptr, ""},
        {Binding::Panel, "", &panelCalls, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.editorClass);
        panelCalls = {};
        editorCalls = {};
        output.clear();
        document.lines().assign("");
        document.setDocumentType({QString(), QString::fromUtf8(c.editorClass), QString()});
        std::shared_ptr<EditorHandle> editor;
        if (c.binding != Binding::Panel)
            editor = std::make_shared<RecordingEditor>(document, c.binding == Binding::OutputDocument ? &editorCalls
                                                                                                       : nullptr);
        CXOutput out(output, &panel, editor, false, tools.path(), environment.handlers());

        EXPECT_TRUE(out.setOnClickHandler(QStringLiteral("click.script")));
        EXPECT_FALSE(out.setOnClickHandler(QStringLiteral("gone.script")));
        EXPECT_EQ(out.clickHandler(), click);
        EXPECT_EQ(out.goToError(true), c.reached != nullptr);
        out.goToError(false);
        out.setActive();
        out.write(QStringLiteral("x"));

        const QStringList handlers = c.reached ? QStringList{click} : QStringList{};
        const QList<bool> steps = c.reached ? QList<bool>{true, false} : QList<bool>{};
        for (EditorCalls *calls : {&editorCalls, &panelCalls}) {
            const bool reached = calls == c.reached;
            EXPECT_EQ(calls->handlers, reached ? handlers : QStringList{});
            EXPECT_EQ(calls->steps, reached ? steps : QList<bool>{});
            EXPECT_EQ(calls->activations, reached ? 1 : 0);
        }
        EXPECT_EQ(documentText(), QString::fromUtf8(c.written));
        EXPECT_EQ(output.joined(), *c.written ? QString() : QStringLiteral("x"));
    }
}

// Clearing an output document forgets its handler in the object and in the editor before the text goes; the panel
// is cleared too only with the copy flag.
TEST_F(OutputTest, ClearingABoundOutputDocumentDropsItsHandlerFirst)
{
    writeScript("click.script", "function OnClick(line, association) { return false; }\n");
    document.setDocumentType({QString(), QStringLiteral("COutputEdit"), QString()});
    auto editor = std::make_shared<RecordingEditor>(document, &editorCalls);
    for (bool copy : {false, true}) {
        editorCalls = {};
        panelCalls = {};
        CXOutput out(output, &panel, editor, copy, tools.path(), environment.handlers());
        out.write(QStringLiteral("old"));
        out.setOnClickHandler(QStringLiteral("click.script"));
        out.clear();
        EXPECT_EQ(out.clickHandler(), QString());
        EXPECT_EQ(editorCalls.handlers, (QStringList{tools.file("click.script"), QString()}));
        EXPECT_EQ(documentText(), QString());
        EXPECT_EQ(panelCalls.clears, copy ? 1 : 0);
    }
}

// A line's client data is its text; a line the editor does not have has none.
TEST_F(OutputTest, ClientDataIsTheTextOfTheBoundEditorsLine)
{
    document.lines().assign("first\nsecond");
    auto editor = std::make_shared<RecordingEditor>(document, &editorCalls);
    CXOutput out(output, &panel, editor, true, tools.path(), environment.handlers());
    EXPECT_EQ(out.getClientData(1).stringPayload(), QStringLiteral("second"));
    for (int missing : {-1, 2})
        EXPECT_TRUE(out.getClientData(missing).isEmpty()) << missing;
}

} // namespace
} // namespace tovan::test
