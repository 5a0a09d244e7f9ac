#pragma once

#include "tools/OutputLineLocator.h"

namespace tovan {

// Opens the place an output line names: the file as a document, brought to the front, with the caret on the line
// (and column) or the range selected. Implemented by the shell, which owns the editor windows.
class SourceLocationOpener
{
public:
    virtual ~SourceLocationOpener() = default;
    // False when the file could not be opened; the opener has reported why.
    virtual bool openSourceLocation(const SourceLocation &location) = 0;
};

} // namespace tovan
