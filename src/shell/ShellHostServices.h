#pragma once

#include "objects/HostServices.h"
#include "objects/OpenDocuments.h"

#include <QString>

#include <atomic>
#include <functional>

namespace tovan {

class CSourceDoc;
class FileCommands;
class HostDialogs;

// Host's way into the running application: the editor windows of the File commands, hidden editors for scripts,
// the main window's cursor, the keyboard and the desktop.
class ShellHostServices final : public HostServices, public OpenDocuments
{
public:
    ShellHostServices(FileCommands &files, MapFileService &mapFiles, QString dataDirectory, HostDialogs &dialogs,
                      std::function<void()> updatePreferences);

    // The documents of the editor windows, for file operations.
    QStringList openDocumentPaths() const override;
    std::optional<bool> isDocumentModified(const QString &path) const override;
    void setDocumentReadOnly(const QString &path, bool readOnly) override;

    MapFileService &mapFiles() override { return m_mapFiles; }
    QString dataDirectory() const override { return m_dataDirectory; }

    std::shared_ptr<EditorHandle> activeEditor() override;
    QList<std::shared_ptr<EditorHandle>> visibleEditors() override;
    std::shared_ptr<EditorHandle> openEditor(const QString &path, bool show) override;
    std::shared_ptr<EditorHandle> newEditor(const QString &extension, bool show) override;
    std::shared_ptr<EditorHandle> hiddenEditor(const QString &extension, const QByteArray &text) override;
    void saveAll(bool untitledFiles) override;
    void showOpenDialog(const QString &initialDirectory) override;

    bool isKeyDown(Key key) const override;
    void setBusyCursor(bool busy) override;
    void beep() override;
    bool openWithDesktop(const QString &path) override;
    void updatePreferences() override;
    bool isQuitting() const override { return m_quitting.load(); }

    // The editor of a document's window, for the Editor objects event scripts get.
    std::shared_ptr<EditorHandle> editorFor(CSourceDoc &document);

private:
    FileCommands &m_files;
    MapFileService &m_mapFiles;
    const QString m_dataDirectory;
    HostDialogs &m_dialogs;
    std::function<void()> m_updatePreferences;
    bool m_busy = false;
    std::atomic<bool> m_quitting = false;
};

} // namespace tovan
