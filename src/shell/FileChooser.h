#pragma once

#include "editor/FileOptions.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tovan {

// Where Save As writes and in which line-end format (none: the document keeps its own).
struct SaveAsChoice
{
    QString path;
    std::optional<LineEndFormat> format;
};

// The open and save dialogs of the File menu, behind an interface so that a run without a user can answer them.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // Existing files to open; empty when cancelled.
    virtual QStringList chooseFilesToOpen(QWidget *parent) = 0;
    // The target of Save As, offering "Default", "Windows", "Unix" and "Macintosh" preset to `current`.
    virtual std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *parent, const QString &proposedPath,
                                                            LineEndFormat current) = 0;
};

// The file dialogs of the toolkit.
class FileDialogChooser final : public FileChooser
{
public:
    QStringList chooseFilesToOpen(QWidget *parent) override;
    std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *parent, const QString &proposedPath,
                                                    LineEndFormat current) override;
};

} // namespace tovan
