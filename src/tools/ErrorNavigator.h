#pragma once

#include "tools/OutputLineLocator.h"

#include <memory>
#include <optional>

namespace tovan {

class COutputDoc;
class CSourceDoc;
class OutputClickHandler;
class SourceLocationOpener;

// Leads from the lines of an output editor's document to the source places they name: one line (a double-click),
// or the next or previous line that leads somewhere (error stepping). Relative names resolve against the folder of
// the tool that wrote the line where the document keeps one (the panel's output), else against the current folder.
class ErrorNavigator
{
public:
    ErrorNavigator(const CSourceDoc &document, SourceLocationOpener &opener);

    // A script that reads the lines instead; null for the built-in recognition alone.
    void setClickHandler(std::shared_ptr<OutputClickHandler> handler) { m_clickHandler = std::move(handler); }

    // Opens the place the line names; false when it names none, the file could not be opened, or a click handler
    // named a file without a line (the file is opened all the same).
    bool navigate(int lineIndex);

    enum class Direction { Next, Previous };
    struct Step
    {
        std::optional<int> hit;   // the line that led to a place
        bool wrapped = false;     // the start lay past the end and the search began again at the other end
    };
    // Tries the lines from `start` in the direction until one leads to a place. Blank lines at the start are
    // skipped; a start past the end (after skipping) wraps to the other end once. The search does not wrap again.
    Step step(int start, Direction direction);

private:
    bool isBlank(int lineIndex) const;

    const CSourceDoc &m_document;
    const COutputDoc *m_lineFolders; // the document itself when it remembers where each line's tool ran
    SourceLocationOpener &m_opener;
    std::shared_ptr<OutputClickHandler> m_clickHandler;
};

} // namespace tovan
