#pragma once

#include "editor/ui/SourceEdit.h"
#include "tools/ErrorNavigator.h"

#include <memory>

namespace tovan {

class OutputClickHandler;
class SourceLocationOpener;
class SyntaxSetup;

// An output editor: a source view whose lines lead to the places they name, on a double-click and by error
// stepping, read by the built-in recognition or by a click-handler script. Its document is edited like any other;
// F1 with a selection asks for help on the output.
class COutputEdit : public CSourceEdit
{
    Q_OBJECT

public:
    COutputEdit(CSourceDoc &document, std::unique_ptr<SourceLocationOpener> opener, QWidget *parent = nullptr);
    ~COutputEdit() override;

    // Steps to the next or previous line that leads to a place, from the caret line (from the line after, or
    // before, a selected hit). Beeps and shows "Continuing with first error" (or "last") when it passes an end.
    bool goToError(ErrorNavigator::Direction direction);
    // A script that reads the lines before the built-in recognition; null removes it.
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler)
    {
        m_navigator.setClickHandler(std::move(handler));
    }
    // Opens the place one line names and selects the line; false when it leads nowhere.
    bool navigateLine(int lineIndex);

    // Shows the output font of the colour settings, now and whenever they change.
    void followOutputFont(const SyntaxSetup &syntax);

signals:
    // A line led to a place: error stepping continues from this editor.
    void ledToPlace();
    // F1 with a selection: help on the output is wanted.
    void contextHelpRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    void putCaret(TextPosition position);

private:
    void selectLine(int lineIndex);
    bool asksForHelp(const QKeyEvent &event) const;
    // Scrolls so that the line stands two lines below the top unless it is already two lines inside the window.
    void revealLine(int lineIndex);

    std::unique_ptr<SourceLocationOpener> m_opener;
    ErrorNavigator m_navigator;
};

} // namespace tovan
