#pragma once

#include "tools/SourceLocationOpener.h"

namespace tovan {

class FileCommands;

// Opens the place an output line names in an editor window of the main window: the file is opened (or its window
// brought forward), then the caret goes to the line and column, or the range is selected. A file that cannot be
// read is reported by the loader and leads nowhere.
class EditorLocationOpener final : public SourceLocationOpener
{
public:
    explicit EditorLocationOpener(FileCommands &files);

    bool openSourceLocation(const SourceLocation &location) override;

private:
    FileCommands &m_files;
};

} // namespace tovan
