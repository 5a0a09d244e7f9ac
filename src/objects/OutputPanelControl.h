#pragma once

#include "platform/OutputSink.h"

#include <QString>

#include <memory>

namespace tovan {

class CSourceDoc;
class EditorHandle;
class OutputClickHandler;

// The output panel as output objects reach it; the shell implements it over the panel's window. Writes go through
// the environment's output sink, so only what needs the panel itself is here. User-interface thread only.
class OutputPanelControl
{
public:
    virtual ~OutputPanelControl() = default;

    // Removes all output and resets the counters.
    virtual void clear() = 0;
    // The output written since the last clear, including what is still on its way.
    virtual int count() = 0;
    // Steps to the next (or previous) line that leads to a source place; false when none does.
    virtual bool goToError(bool next) = 0;
    // Shows the panel and gives it the focus.
    virtual void activate() = 0;
    // The script that reads the panel's lines before the built-in recognition; null removes it.
    virtual void setClickHandler(std::shared_ptr<OutputClickHandler> handler) = 0;
    // Repeats in the panel what was written to the output document, when the document's Mirror flag is on.
    virtual void mirror(const CSourceDoc &document, const QString &text, OutputKind kind) = 0;
    // The panel's text as an editor.
    virtual std::shared_ptr<EditorHandle> editor() = 0;
};

} // namespace tovan
