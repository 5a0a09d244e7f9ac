#pragma once

#include "tools/OutputLineLocator.h"

#include <QString>

#include <optional>

namespace tovan {

// A script that reads the lines of one output editor in place of the built-in recognition. Implemented above the
// scripting layer and handed to the output editors that have one.
class OutputClickHandler
{
public:
    struct Answer
    {
        // False when the script defines no click function: the built-in recognition then applies.
        bool handled = false;
        // The place the script named; absent when it declined, failed or named no file. A location without a line
        // (the script gave a negative one) opens the file where it stands and counts as not leading there.
        std::optional<SourceLocation> location;
    };

    virtual ~OutputClickHandler() = default;
    virtual Answer onClick(const QString &lineText) = 0;
};

} // namespace tovan
