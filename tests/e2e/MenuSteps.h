#pragma once

#include "VirtualDisplay.h"

namespace tovan::test {

// Tools > Stop as a person chooses it: the menu opens on its mnemonic and, upwards from the top, wraps to its last
// entries, the trace switch and Stop.
inline QList<QStringList> chooseToolsStopSteps()
{
    return {
        VirtualDisplay::focusStep("^Tovan"),
        {"key", "alt+t"},
        {"key", "--delay", "100", "Up", "Up", "Return"},
    };
}

} // namespace tovan::test
