#pragma once

#include "app/DocumentTypeRegistry.h"
#include "editor/FileOptions.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace tovan {

// What a file dialog starts with: its folder (empty: where the platform chooses), its filters in order and the
// one preselected.
struct FileDialogRequest
{
    QString directory;
    QList<FileFilter> filters;
    int selectedFilter = 0;
};

// The files an open dialog returned, in its order, and the filter that was selected when it closed.
struct OpenChoice
{
    QStringList paths;
    int selectedFilter = -1;
};

// Where Save As writes and in which line-end format (none: the document keeps its own).
struct SaveAsChoice
{
    QString path;
    std::optional<LineEndFormat> format;
};

// The dialogs of the File menu, behind an interface so that a run without a user can answer them.
class FileChooser
{
public:
    virtual ~FileChooser() = default;

    // Existing files to open ("Open", several at once); none when cancelled.
    virtual std::optional<OpenChoice> chooseFilesToOpen(QWidget *parent, const FileDialogRequest &request) = 0;
    // The target of Save As, offering "Default", "Windows", "Unix" and "Macintosh" preset to `current`.
    virtual std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *parent, const FileDialogRequest &request,
                                                            const QString &proposedPath, LineEndFormat current) = 0;
    // The File New chooser: a position in `names`, or none when cancelled.
    virtual std::optional<int> chooseNewFileType(QWidget *parent, const QStringList &names, int preselected) = 0;
};

// The toolkit's file dialogs and the "New" dialog.
class FileDialogChooser final : public FileChooser
{
public:
    std::optional<OpenChoice> chooseFilesToOpen(QWidget *parent, const FileDialogRequest &request) override;
    std::optional<SaveAsChoice> chooseSaveAsTarget(QWidget *parent, const FileDialogRequest &request,
                                                    const QString &proposedPath, LineEndFormat current) override;
    std::optional<int> chooseNewFileType(QWidget *parent, const QStringList &names, int preselected) override;
};

} // namespace tovan
