#pragma once

#include "tools/ui/OutputEdit.h"

namespace tovan {

class COutputDoc;

// The output panel's view: the read-only output document, with a small margin and no line numbers, following new
// output down as long as its end was in sight (or always, by the user's preference).
class COutputEditPanel final : public COutputEdit
{
    Q_OBJECT

public:
    COutputEditPanel(COutputDoc &document, std::unique_ptr<SourceLocationOpener> opener, QWidget *parent = nullptr);

    // The preference `AlwaysAutoScrollOutput`: scroll to new output even when the end was out of sight.
    void setAlwaysAutoScroll(bool always) { m_alwaysAutoScroll = always; }

protected:
    bool event(QEvent *event) override;

private:
    void followAppend(int lastLineBefore, bool followEnd);
    void afterClear();

    bool m_alwaysAutoScroll = false;
};

} // namespace tovan
