#pragma once

#include "editor/FileOptions.h"
#include "editor/FileStamp.h"
#include "editor/LineStateList.h"
#include "editor/MarksFile.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tovan {

class AuxInfoStore;
class BackupStore;
class CSourceDoc;
class FileChangeChooser;
class FileEventHandlers;
class OutputSink;
class Prompt;

// What loading and saving need from the rest of the IDE, handed in by whoever owns the document.
struct FileServices
{
    OutputSink &output;
    Prompt &prompt;
    AuxInfoStore *auxInfo = nullptr;        // none: no outline or markers are kept
    BackupStore *backups = nullptr;         // none: no backup copies
    FileEventHandlers *events = nullptr;    // none: the built-in behaviour
    std::function<void(const QString &)> showStatus = {};
};

// The file behind one text document: reads it into the document with the open conversions, writes it back with
// the save conversions and the document's line-end format, keeps the backup copy and the auxiliary information,
// checks for changes made outside, and runs the file event scripts at their points.
//
// While a file is being read the document is locked: edits, saves, reloads and closing are refused, so an event
// script that runs mid-load cannot act on half a document.
class DocumentFile
{
public:
    enum class SaveResult { Saved, Failed, NeedsSaveAs };

    DocumentFile(CSourceDoc &document, FileServices services, FileOptions options);

    CSourceDoc &document() { return m_document; }
    const FileOptions &options() const { return m_options; }
    void setOptions(const FileOptions &options) { m_options = options; }
    // Scripts that need an editor run only while it is visible.
    void setEditorVisible(bool visible) { m_editorVisible = visible; }

    LineEndFormat lineEndFormat() const { return m_format; }
    void setLineEndFormat(LineEndFormat format) { m_format = format; }
    bool endsWithLineBreak() const { return m_finalLineBreak; }
    // The file starts with the UTF-8 byte-order mark: written first, never part of the text.
    bool hasByteOrderMark() const { return m_byteOrderMark; }
    const std::optional<FileStamp> &stamp() const { return m_stamp; }
    const QString &backupPath() const { return m_backupPath; }
    bool isLoading() const { return m_loading; }
    bool lastSaveWasAutomatic() const { return m_lastSaveAutomatic; }

    // The markers kept with the file, each with its line as the document now has it.
    std::vector<StoredMarker> markers() const;
    void setMarkers(std::vector<StoredMarker> markers);

    // Reads the file into the document. A file that cannot be read is reported and leaves the document as it was.
    bool read(const QString &path);
    // Writes the document to its path. A read-only document is refused with the read-only message; a document
    // without a path, or whose file became read-only, needs Save As. `implicitSave` marks an automatic save.
    // Asks first when the file changed on disk since it was read or saved, and when reading replaced characters
    // that the user has not edited since.
    SaveResult save(bool implicitSave = false);
    // Writes the document to `path`, in `format` when given. Only a successful save renames the document and keeps
    // the new format.
    bool saveAs(const QString &path, std::optional<LineEndFormat> format = std::nullopt);
    // The path a request to open names: surrounding double quotes removed (a quote inside the name stays), made
    // absolute.
    static QString requestedPath(const QString &request);
    // The name Save As proposes for an untitled document.
    static QString proposedSaveAsName(const QString &title, const QString &defaultExtension);

    // False when an edit must be refused: while loading, or when the document is read-only (after telling the
    // modify-read-only script).
    bool mayEdit();

    // Compares the file with what was read or saved; returns whether the document was reloaded.
    bool checkFile(bool forceReload, FileChangeChooser &chooser);

    // Whether closing must ask about saving: the document is modified, or its last save was automatic.
    bool needsClosingQuestion() const;
    // The user chose not to save: when this program's automatic save wrote the file and nobody changed it since,
    // the file gets back the text it had when it was opened. The stored outline and markers stay as last saved.
    void discardChanges();
    // The document closes: runs the close scripts, writes the outline and markers, drops the backup copy.
    bool close();

    // Writes the current text below `folder` (the folder backup of scripts); returns the backup's path or empty.
    QString backupToFolder(const QString &folder, const QString &defaultExtension);

private:
    struct AuxSnapshot
    {
        std::optional<LineStateList> outline;
        std::vector<StoredMarker> markers;
    };

    bool readFile(const QString &path, bool reloading);
    bool writeTo(const QString &path, bool implicitSave);
    bool mayOverwrite(const QString &path);
    void afterSave(const QString &path, bool implicitSave);
    void renewBackup();
    void dropBackup();
    void attachMarkers(std::vector<StoredMarker> markers);
    AuxSnapshot currentAux() const;
    void writeAux(const AuxSnapshot &aux);
    void warnAboutFolding(const QString &path, bool reloading);
    QString readOnlyMessage(const QString &path) const;

    CSourceDoc &m_document;
    FileServices m_services;
    FileOptions m_options;
    bool m_editorVisible = false;
    bool m_loading = false;

    LineEndFormat m_format = kPlatformLineEndFormat;
    bool m_finalLineBreak = true;
    bool m_byteOrderMark = false;
    bool m_changedOnReading = false;   // invalid characters were replaced: saving writes other bytes than were read
    std::optional<FileStamp> m_stamp;
    QString m_backupPath;
    bool m_lastSaveAutomatic = false;
    std::optional<FileStamp> m_automaticSaveStamp;  // the file as this program's last automatic save left it
    bool m_discarded = false;
    std::vector<StoredMarker> m_markers;
    AuxSnapshot m_savedAux;   // what the store should hold for the text now on disk
    AuxSnapshot m_backupAux;  // what it should hold for the text of the backup copy
};

} // namespace tovan
