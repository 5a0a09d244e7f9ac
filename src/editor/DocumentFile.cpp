/*
 * Loads a file into a document and writes it back, tracking its line-end format, final line break,
 * byte-order mark, file stamp, markers and outline. Reading locks the document through `m_loading`
 * while the file reader fills the lines, then restores the read-only state found on disk. Saving
 * goes from save or saveAs to writeTo, which asks through mayOverwrite, runs the scripts and
 * writes safely, and then to afterSave, which refreshes the stamp and the auxiliary snapshots. The
 * stamp kept here is what checkFile and mayOverwrite compare against the disk. `m_savedAux` and
 * `m_backupAux` let close and discardChanges store whichever outline and markers match the text
 * left on disk.
 */
#include "DocumentFile.h"

#include "editor/AuxInfoStore.h"
#include "editor/BackupStore.h"
#include "editor/FileChangeChooser.h"
#include "editor/FileEventHandlers.h"
#include "editor/SafeFileWriter.h"
#include "editor/SourceDoc.h"
#include "editor/SourceFileReader.h"
#include "editor/SourceFileWriter.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tovan {

namespace {

// Changed-file texts abbreviate the path to this many characters.
constexpr int kChangedFilePathLength = 72;

// Everything before the first character found in `characters`, or the whole text when none
// appears. For example, "doc#3" cut at "#%" gives "doc".
QString cutAtFirstOf(const QString &text, QStringView characters)
{
    qsizetype cut = 0;
    while (cut < text.size() && !characters.contains(text[cut]))
        ++cut;
    return text.left(cut);
}

} // namespace

DocumentFile::DocumentFile(CSourceDoc &document, FileServices services, FileOptions options)
    : m_document(document), m_services(std::move(services)), m_options(options)
{
}

QString DocumentFile::requestedPath(const QString &request)
{
    QString path = request;
    // A lone `"` has size 1 and is kept as it is.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    // An empty request stays empty instead of being resolved against the working directory.
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

QString DocumentFile::proposedSaveAsName(const QString &title, const QString &defaultExtension)
{
    // A space also ends the extension, but not the title. For example, title "doc#3" with
    // extension "cpp;h" gives "doc" + ".cpp".
    QString extension = cutAtFirstOf(defaultExtension, u" #%;/\\*");
    if (!extension.isEmpty() && !extension.startsWith(QLatin1Char('.')))
        extension.prepend(QLatin1Char('.'));
    return cutAtFirstOf(title, u"#%;/\\*") + extension;
}

QString DocumentFile::readOnlyMessage(const QString &path) const
{
    return QStringLiteral("The file \"") + path + QStringLiteral("\" is a read-only file. You must save to a different file.");
}

bool DocumentFile::read(const QString &path)
{
    return readFile(path, false);
}

bool DocumentFile::readFile(const QString &path, bool reloading)
{
    // A reload requested while a load is running is refused.
    if (m_loading)
        return false;
    QFile file(path);
    // Both failures return before the document is touched, so it keeps its old text.
    if (!file.open(QIODevice::ReadOnly)) {
        m_services.prompt.tell(QStringLiteral("Cannot open the file \"%1\": %2.").arg(path, file.errorString()));
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_services.prompt.tell(QStringLiteral("Cannot read the file \"%1\": %2.").arg(path, file.errorString()));
        return false;
    }
    file.close();
    const bool readOnly = isReadOnlyFile(path);
    std::optional<LineStateList> outline;
    if (m_options.preferences.codeFolding && m_services.auxInfo) {
        outline = m_services.auxInfo->readOutline(path);
        // An outline with a delta above one is dropped here and never given to the reader.
        if (outline && outline->hasDeltaAboveOne())
            outline.reset();
    }
    std::optional<std::vector<StoredMarker>> storedMarkers;
    if (m_services.auxInfo)
        storedMarkers = m_services.auxInfo->readMarkers(path);

    // Locked while loading: the document refuses edits as a read-only one does, and this object refuses saves,
    // reloads and closing. It holds one empty line from the start, so no script ever sees it without lines.
    m_loading = true;
    // The modified flag is cleared while the document is writable, and only then is the document
    // locked for the load.
    m_document.setReadOnly(false);
    m_document.setModified(false);
    m_document.setReadOnly(true);
    LineStore &lines = m_document.lines();
    lines.clear();
    lines.appendLine(lines.createLine());

    const SourceFileReader reader(m_options, m_services.output);
    const SourceFileReader::Result result =
        reader.read(std::move(bytes), path, lines, outline, [this](const QByteArray &firstCharacters) {
            if (m_services.events)
                m_services.events->onConfigureEditor(m_document, firstCharacters);
        });
    m_format = result.format;
    m_finalLineBreak = result.endsWithLineBreak;
    m_byteOrderMark = result.byteOrderMark;
    m_changedOnReading = result.replacedCharacters > 0;
    if (result.outlineRejected)
        warnAboutFolding(path, reloading);
    // Markers are attached after the lines exist; those whose line is out of range are skipped.
    attachMarkers(storedMarkers.value_or(std::vector<StoredMarker>{}));
    m_stamp = FileStamp::of(path);
    m_document.setPath(path);
    // The real read-only state replaces the loading lock only now, so renewBackup below sees it.
    m_document.setReadOnly(readOnly);
    m_loading = false;

    // The file was just read, so the store should hold the markers as stored and the outline that
    // was applied, or an empty one.
    m_savedAux.markers = m_markers;
    m_savedAux.outline.reset();
    if (m_options.preferences.codeFolding)
        m_savedAux.outline = result.outlineApplied ? *outline : LineStateList{};
    // An empty outline overwrites the rejected one, so the next read does not warn about it again.
    if (result.outlineRejected && m_services.auxInfo)
        m_services.auxInfo->writeOutline(path, LineStateList{}, m_services.output);
    // The backup copy made next holds the same text as the file, so it shares the same snapshot.
    m_backupAux = m_savedAux;
    m_lastSaveAutomatic = false;
    m_automaticSaveStamp.reset();
    m_discarded = false;
    renewBackup();
    if (m_services.events && m_options.preferences.codeFolding && m_options.preferences.autoUpdateFoldingOnOpen)
        m_services.events->onFoldCode(m_document);
    if (m_editorVisible && m_services.events)
        m_services.events->onOpenFile(m_document);
    return true;
}

void DocumentFile::warnAboutFolding(const QString &path, bool reloading)
{
    const QString text = (reloading ? QStringLiteral("Notice: ") : QStringLiteral("Warning: "))
        + QStringLiteral("Removing persistent invalid code folding information for file: \"") + path
        + QLatin1Char('"');
    m_services.output.output(text);
    if (m_services.events)
        m_services.events->onWarning(text);
}

void DocumentFile::attachMarkers(std::vector<StoredMarker> markers)
{
    LineStore &lines = m_document.lines();
    // The markers attached before are removed by name first, so a marker left out of `markers`
    // does not stay on a line.
    for (const StoredMarker &marker : m_markers)
        lines.removeMarker(marker.name);
    m_markers.clear();
    for (StoredMarker &marker : markers) {
        LineRecord *line = lines.lineAt(marker.line);
        // A marker with an empty name or a line outside the document is dropped.
        if (!line || marker.name.isEmpty())
            continue;
        lines.setMarkerLine(marker.name, *line);
        m_markers.push_back(std::move(marker));
    }
}

std::vector<StoredMarker> DocumentFile::markers() const
{
    std::vector<StoredMarker> current;
    const LineStore &lines = m_document.lines();
    for (const StoredMarker &marker : m_markers) {
        // A marker whose line was deleted went with it.
        if (const LineRecord *line = lines.markerLine(marker.name)) {
            current.push_back(marker);
            // The stored line is replaced by wherever the marker's line is now.
            current.back().line = lines.indexOf(*line);
        }
    }
    return current;
}

void DocumentFile::setMarkers(std::vector<StoredMarker> markers)
{
    attachMarkers(std::move(markers));
}

DocumentFile::SaveResult DocumentFile::save(bool implicitSave)
{
    if (m_loading)
        return SaveResult::Failed;
    const QString path = m_document.path();
    // A read-only document gets a message, while a missing path or a file that became read-only on
    // disk returns NeedsSaveAs without one.
    if (m_document.isReadOnly()) {
        m_services.prompt.tell(readOnlyMessage(path));
        return SaveResult::Failed;
    }
    if (path.isEmpty() || isReadOnlyFile(path))
        return SaveResult::NeedsSaveAs;
    if (!writeTo(path, implicitSave))
        return SaveResult::Failed;
    afterSave(path, implicitSave);
    return SaveResult::Saved;
}

bool DocumentFile::saveAs(const QString &path, std::optional<LineEndFormat> format)
{
    if (m_loading || path.isEmpty())
        return false;
    const LineEndFormat previous = m_format;
    // The writer reads `m_format`, so the new format is set before writing and the old one is
    // restored if the write fails.
    if (format)
        m_format = *format;
    if (!writeTo(path, false)) {
        m_format = previous;
        return false;
    }
    // A new file decides whether the document stays read-only.
    m_document.setReadOnly(isReadOnlyFile(path));
    afterSave(path, false);
    return true;
}

// The questions before bytes go over a file: its text on disk is not what this document last read or wrote, or
// the document would write back characters that reading replaced.
bool DocumentFile::mayOverwrite(const QString &path)
{
    // Only the document's own file is compared; writing to another path never asks about outside
    // changes. With no stamp kept, no question is asked either.
    const std::optional<FileStamp> now = path == m_document.path() ? FileStamp::of(path) : std::nullopt;
    if (now && m_stamp && *now != *m_stamp
        && m_services.prompt.ask(QStringLiteral("The file \"%1\" was changed by another program since it was read. "
                                                "Overwrite it?").arg(path), PromptButtons::YesNo)
            != PromptAnswer::Yes)
        return false;
    // This question is skipped once the document has been modified, and `m_changedOnReading` is
    // cleared after any successful write.
    if (m_changedOnReading && !m_document.isModified()
        && m_services.prompt.ask(QStringLiteral("The file \"%1\" was changed on reading: save anyway?")
                                     .arg(m_document.path()), PromptButtons::YesNo)
            != PromptAnswer::Yes)
        return false;
    return true;
}

bool DocumentFile::writeTo(const QString &path, bool implicitSave)
{
    // saveAs reaches here with a new path, so the read-only check is repeated for it.
    if (isReadOnlyFile(path)) {
        m_services.prompt.tell(readOnlyMessage(path));
        return false;
    }
    if (!mayOverwrite(path))
        return false;
    const bool scripts = m_editorVisible && m_services.events;
    if (scripts) {
        m_services.events->onSaveFile(m_document, implicitSave);
        m_services.events->onPreSaveFile(m_document, implicitSave);
    }
    // The writer is built only after the save scripts have run, so any text they change is
    // written.
    SourceFileWriter text(m_document.lines(), m_format, m_finalLineBreak, m_options);
    bool markWritten = !m_byteOrderMark;
    // `markWritten` starts false only when there is a mark, so the first call returns the
    // byte-order mark and every later call returns the writer's next piece. Without a mark, text
    // pieces come from the first call.
    const auto pieces = [&]() { return std::exchange(markWritten, true) ? text.nextPiece() : kUtf8ByteOrderMark; };
    SafeFileWriter::Options how{m_options.preferences.useSafeSave};
    how.keepCopy = [this](const QString &target) {
        return m_services.backups ? m_services.backups->takeCopy(target) : QString();
    };
    const SafeFileWriter::Outcome outcome =
        SafeFileWriter::write(path, pieces, text.expectedSize() + (m_byteOrderMark ? kUtf8ByteOrderMark.size() : 0), how);
    if (!outcome.ok) {
        m_services.prompt.tell(outcome.message);
        return false;
    }
    if (!outcome.notice.isEmpty())
        m_services.output.output(outcome.notice);
    m_changedOnReading = false;
    if (scripts)
        m_services.events->onSavedFile(m_document, implicitSave);
    return true;
}

void DocumentFile::afterSave(const QString &path, bool implicitSave)
{
    // The new stamp keeps checkFile from taking this program's own write for an outside change.
    m_stamp = FileStamp::of(path);
    if (path != m_document.path())
        m_document.setPath(path);
    m_document.setModified(false);
    m_lastSaveAutomatic = implicitSave;
    // Only an automatic save leaves a stamp for discardChanges to compare; an explicit save clears
    // it.
    m_automaticSaveStamp = implicitSave ? m_stamp : std::nullopt;
    m_discarded = false;
    m_savedAux = currentAux();
    // Markers go to the store at once, while the outline is written only when the document closes.
    if (m_services.auxInfo)
        m_services.auxInfo->writeMarkers(path, m_savedAux.markers, m_services.output);
    // An automatic save keeps the backup of the last read or explicit save, so discardChanges can
    // still restore that text.
    if (!implicitSave) {
        renewBackup();
        m_backupAux = m_savedAux;
        if (m_services.showStatus)
            m_services.showStatus(path + QStringLiteral(" saved"));
    }
    if (m_services.events) {
        // The preprocess script runs after every save, whether or not the editor is visible.
        m_services.events->onPreprocess(m_document);
        if (m_editorVisible)
            m_services.events->onPostSaveFile(m_document, implicitSave);
        if (!implicitSave && m_editorVisible && m_options.preferences.codeFolding
            && m_options.preferences.autoUpdateFoldingOnSave)
            m_services.events->onFoldCode(m_document);
    }
}

void DocumentFile::renewBackup()
{
    dropBackup();
    // No copy is taken for a read-only document, when automatic saving is off, or when there is no
    // backup store.
    if (m_services.backups && m_options.preferences.autoSaveFiles && !m_document.isReadOnly())
        m_backupPath = m_services.backups->takeCopy(m_document.path());
}

void DocumentFile::dropBackup()
{
    if (!m_backupPath.isEmpty())
        QFile::remove(m_backupPath);
    m_backupPath.clear();
}

bool DocumentFile::mayEdit()
{
    if (m_loading)
        return false;
    if (!m_document.isReadOnly())
        return true;
    if (m_services.events)
        m_services.events->onModifyReadOnly(m_document);
    return false;
}

bool DocumentFile::checkFile(bool forceReload, FileChangeChooser &chooser)
{
    const QString path = m_document.path();
    if (m_loading || path.isEmpty())
        return false;
    // A forced reload skips the comparison entirely.
    if (forceReload)
        return readFile(path, true);
    const bool readOnlyNow = isReadOnlyFile(path);
    const std::optional<FileStamp> now = FileStamp::of(path);
    bool readOnlyChanged = false;
    if (readOnlyNow != m_document.isReadOnly()) {
        // The stamp is refreshed before any question is asked, so answering NoChanges does not
        // bring the same question back at the next check.
        m_stamp = now;
        m_document.setReadOnly(readOnlyNow);
        // A true result from the handler means it dealt with the change, so nothing is asked or
        // reloaded.
        if (m_services.events && m_services.events->onReadOnlyStatusChanged(m_document))
            return false;
        readOnlyChanged = true;
    } else if (m_stamp && now && *now != *m_stamp) {
        // Any difference counts: a copy that restores an older time changes the file as much as a newer write.
        m_stamp = now;
    } else {
        // No stamp now (the file is gone) or none kept counts as unchanged.
        return false;
    }
    if (m_options.preferences.reloadChangedFilesAutomatically)
        return readFile(path, true);
    const QString text = QStringLiteral("File ") + CEditorsDoc::abbreviatePath(path, kChangedFilePathLength)
        + (readOnlyChanged ? QStringLiteral("\r\nhas been modified outside of the IDE.")
                           : QStringLiteral(" has been modified outside of the IDE."));
    switch (chooser.choose(text)) {
    case FileChangeAnswer::Reload:
        return readFile(path, true);
    case FileChangeAnswer::SetModified:
        // Marking the document modified makes closing ask whether to save.
        m_document.setModified(true);
        break;
    case FileChangeAnswer::NoChanges:
        break;
    }
    return false;
}

bool DocumentFile::needsClosingQuestion() const
{
    // After an automatic save, the text on disk was never confirmed by the user, so closing still
    // asks.
    return m_document.needsSaving() || m_lastSaveAutomatic;
}

void DocumentFile::discardChanges()
{
    // This is set before the checks below, so close keeps the saved snapshot even when nothing is
    // restored.
    m_discarded = true;
    const QString path = m_document.path();
    // The backup is restored only when automatic saving wrote the file last and the file's stamp
    // still equals the one that save left.
    if (!m_options.preferences.autoSaveFiles || !m_lastSaveAutomatic || m_backupPath.isEmpty()
        || !m_automaticSaveStamp || FileStamp::of(path) != m_automaticSaveStamp)
        return;
    QString message;
    if (!BackupStore::restore(m_backupPath, path, &message)) {
        m_services.prompt.tell(message);
        return;
    }
    m_stamp = FileStamp::of(path);
    // The disk now holds the backup's text, so the store should get the backup's outline and
    // markers.
    m_savedAux = m_backupAux;
    m_lastSaveAutomatic = false;
    m_automaticSaveStamp.reset();
}

DocumentFile::AuxSnapshot DocumentFile::currentAux() const
{
    AuxSnapshot aux;
    if (m_options.preferences.codeFolding)
        aux.outline = m_document.lines().lineStates(0, m_document.lines().lineCount() - 1);
    aux.markers = markers();
    return aux;
}

void DocumentFile::writeAux(const AuxSnapshot &aux)
{
    const QString path = m_document.path();
    if (!m_services.auxInfo || path.isEmpty())
        return;
    // An outline exists only when folding was on when the snapshot was taken; the markers are
    // written either way.
    if (aux.outline)
        m_services.auxInfo->writeOutline(path, *aux.outline, m_services.output);
    m_services.auxInfo->writeMarkers(path, aux.markers, m_services.output);
}

bool DocumentFile::close()
{
    if (m_loading)
        return false;
    // The close script runs only for a document that has a path and a visible editor.
    if (!m_document.path().isEmpty() && m_editorVisible && m_services.events)
        m_services.events->onCloseFile(m_document);
    // Text the user discarded must not shape the outline or markers kept for the file.
    writeAux(m_discarded ? m_savedAux : currentAux());
    dropBackup();
    return true;
}

QString DocumentFile::backupToFolder(const QString &folder, const QString &defaultExtension)
{
    const QString target =
        BackupStore::folderBackupPath(folder, m_document.path(), m_document.title(), defaultExtension);
    // An empty result means the backup's folder could not be created.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return {};
    // The byte-order mark is put in front of the text bytes, as it is in a normal save.
    const QByteArray bytes = (m_byteOrderMark ? kUtf8ByteOrderMark.toByteArray() : QByteArray())
        + SourceFileWriter::fileBytes(m_document.lines(), m_format, m_finalLineBreak, m_options);
    return SafeFileWriter::write(target, bytes, true).ok ? target : QString();
}

} // namespace tovan
