#pragma once

#include <QString>

namespace tovan {

// How an editor tells the user about a refused or finished command: the view implements it with the beep, the
// status bar and the document's read-only event.
class EditorFeedback
{
public:
    virtual ~EditorFeedback() = default;

    virtual void beep() = 0;
    virtual void showStatus(const QString &text) = 0;
    // Runs the read-only event, where a script may, for example, offer to make the file writable.
    virtual void readOnlyEditRefused() = 0;
};

} // namespace tovan
