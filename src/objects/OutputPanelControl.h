#pragma once

#include "objects/OutputEditorControl.h"
#include "platform/OutputSink.h"

#include <QString>

#include <memory>

namespace tovan {

class CSourceDoc;
class EditorHandle;

// The output panel as output objects reach it; the shell implements it over the panel's window. Writes go through
// the environment's output sink, so only what needs the panel itself is here. Its click handler also reaches every
// output document among the default outputs; activating it shows it. User-interface thread only.
class OutputPanelControl : public OutputEditorControl
{
public:
    // Removes all output and resets the counters.
    virtual void clear() = 0;
    // The output written since the last clear, including what is still on its way.
    virtual int count() = 0;
    // Repeats in the panel what was written to the output document, when the document's Mirror flag is on.
    virtual void mirror(const CSourceDoc &document, const QString &text, OutputKind kind) = 0;
    // The panel's text as an editor.
    virtual std::shared_ptr<EditorHandle> editor() = 0;
};

} // namespace tovan
