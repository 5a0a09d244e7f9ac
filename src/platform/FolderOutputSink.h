#pragma once

#include "platform/OutputSink.h"

namespace tovan {

// A sink that can be told where the tool that wrote a line ran, so that a relative file name in the line is found
// in that folder rather than in the IDE's current one. Writers check for it with a cast and fall back to the plain
// output.
class FolderOutputSink
{
public:
    virtual ~FolderOutputSink() = default;
    virtual void output(const QString &text, OutputKind kind, const QString &folder) = 0;
};

// Writes through the sink with the folder when the sink keeps folders, else without it.
inline void outputFrom(OutputSink &sink, const QString &text, OutputKind kind, const QString &folder)
{
    if (auto *located = dynamic_cast<FolderOutputSink *>(&sink); located && !folder.isEmpty())
        located->output(text, kind, folder);
    else
        sink.output(text, kind);
}

} // namespace tovan
