#pragma once

#include "editor/ui/SourceEdit.h"
#include "tools/ErrorNavigator.h"

namespace tovan {

class COutputDoc;
class OutputClickHandler;
class SourceLocationOpener;

// The output panel's view: the read-only output document in an editor view that follows new output down as long
// as its end was in sight (or always, by the user's preference), and leads from a line to the place it names on a
// double-click and by error stepping.
class COutputEdit : public CSourceEdit
{
    Q_OBJECT

public:
    COutputEdit(COutputDoc &document, SourceLocationOpener &opener, QWidget *parent = nullptr);

    COutputDoc &outputDocument() const;

    // The preference `AlwaysAutoScrollOutput`: scroll to new output even when the end was out of sight.
    void setAlwaysAutoScroll(bool always) { m_alwaysAutoScroll = always; }

    // Steps to the next or previous line that leads to a place, from the caret line (from the line after, or
    // before, a selected hit). Beeps and shows "Continuing with first error" (or "last") when it passes an end.
    bool goToError(ErrorNavigator::Direction direction);
    // A script that reads the lines before the built-in recognition; null removes it.
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) { m_navigator.setClickHandler(std::move(handler)); }
    // Opens the place one line names and selects the line; false when it leads nowhere.
    bool navigateLine(int lineIndex);

protected:
    bool event(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void followAppend(int lastLineBefore, bool followEnd);
    void afterClear();
    void selectLine(int lineIndex);
    void putCaret(TextPosition position);
    // Scrolls so that the line stands two lines below the top unless it is already two lines inside the window.
    void revealLine(int lineIndex);

    ErrorNavigator m_navigator;
    bool m_alwaysAutoScroll = false;
};

} // namespace tovan
