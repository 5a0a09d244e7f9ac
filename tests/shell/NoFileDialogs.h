#pragma once

#include "shell/FileChooser.h"

namespace tovan::test {

// A file chooser for tests that open no file dialog: every question is cancelled.
class NoFileDialogs final : public FileChooser
{
public:
    std::optional<OpenChoice> chooseFilesToOpen(QWidget *, const FileDialogRequest &) override { return {}; }
    std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *, const FileDialogRequest &, const QString &,
                                                    LineEndFormat) override
    {
        return {};
    }
    std::optional<int> chooseNewFileType(QWidget *, const QStringList &, int) override { return {}; }
};

} // namespace tovan::test
