#pragma once

#include "platform/OutputSink.h"

#include <QString>

namespace tovan {

// One piece of output on its way to the panel: the text, how it is appended, and the folder the tool that printed
// it ran in, against which relative file names in the text are resolved (empty: the process's current folder).
struct OutputMessage
{
    QString text;
    OutputKind kind = OutputKind::Line;
    QString folder;
};

} // namespace tovan
