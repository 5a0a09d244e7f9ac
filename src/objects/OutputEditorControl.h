#pragma once

#include "tools/ErrorNavigator.h"

#include <memory>

namespace tovan {

class OutputClickHandler;

// An output editor as output objects reach it: the panel or the view of an output document. The shell implements it
// over the views. User-interface thread only.
class OutputEditorControl
{
public:
    virtual ~OutputEditorControl() = default;

    // Steps to the next (or previous) line that leads to a source place; false when none does.
    virtual bool goToError(ErrorNavigator::Direction direction) = 0;
    // The script that reads the editor's lines before the built-in recognition; null removes it.
    virtual void setClickHandler(std::shared_ptr<OutputClickHandler> handler) = 0;
    // Brings the editor to the front and gives it the focus.
    virtual void activate() = 0;
};

} // namespace tovan
