#include "EditorLocationOpener.h"

#include "editor/ui/SourceEdit.h"
#include "shell/FileCommands.h"

#include <algorithm>

namespace tovan {

namespace {

// Tools count columns in characters from 1; the document counts bytes from 0. Positions past the end of a line
// stay at its end.
TextPosition positionOf(const LineStore &lines, int lineNumber, int column)
{
    const int index = std::clamp(lineNumber - 1, 0, std::max(lines.lineCount() - 1, 0));
    const QString text = QString::fromUtf8(lines.lineAt(index)->text());
    return {index, int(text.left(std::max(column - 1, 0)).toUtf8().size())};
}

} // namespace

EditorLocationOpener::EditorLocationOpener(FileCommands &files)
    : m_files(files)
{
}

bool EditorLocationOpener::openSourceLocation(const SourceLocation &location)
{
    EditorWindow *window = m_files.openFile(location.path);
    if (!window)
        return false;
    CSourceEdit &view = window->view();
    const LineStore &lines = window->document().lines();
    if (location.line) {
        view.goToLine(*location.line);
        if (location.endLine && location.column && location.endColumn) {
            // The range runs through its end column inclusive.
            view.controller().setSelection(positionOf(lines, *location.line, *location.column),
                                           positionOf(lines, *location.endLine, *location.endColumn + 1));
        } else if (location.column) {
            const TextPosition caret = positionOf(lines, *location.line, *location.column);
            view.controller().setSelection(caret, caret);
        }
        view.viewport()->update();
    }
    view.setFocus();
    return true;
}

} // namespace tovan
