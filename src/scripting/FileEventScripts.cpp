/*
 * Finds and runs the file event scripts. globalScript looks under EventHandlers/File. typeScript
 * looks in the folder named after the document's type, falling back to a case-insensitive match.
 * Each document event wraps the document in an Editor object from the environment and passes it
 * first. Notifications go through onNotify; event turns onEvent's value into a boolean.
 * runFoldScript adds history handling, so a failed fold script leaves the outline as it was.
 */
#include "FileEventScripts.h"

#include "editor/EditHistory.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"

#include <QDir>
#include <QFileInfo>

#include <span>

namespace tovan {

namespace {

// The span points into the initializer list's backing array. It is valid only while the call that
// received the list is running, and notify and event use it at once.
std::span<const ScriptValue> spanOf(std::initializer_list<ScriptValue> values)
{
    return std::span(values.begin(), values.size());
}

} // namespace

FileEventScripts::FileEventScripts(ScriptEnvironment &environment) : m_environment(environment) {}

QString FileEventScripts::globalScript(const QString &name) const
{
    // locate may give a path that does not exist; only an existing regular file counts.
    const QString path = m_environment.tools().locate(QStringLiteral("EventHandlers/File/") + name);
    return QFileInfo(path).isFile() ? path : QString();
}

QString FileEventScripts::typeScript(const CSourceDoc &document, const QString &name) const
{
    // A document made outside the document types has no type folder, so no type scripts.
    if (document.documentTypeName().isEmpty())
        return {};
    const QString folder = QStringLiteral("EventHandlers/") + document.documentTypeName();
    const QString path = m_environment.tools().locate(folder + u'/' + name);
    if (QFileInfo(path).isFile())
        return path;
    // Name filters match without regard to case.
    const QStringList spellings = m_environment.tools().entryList(folder, {name}, QDir::Files);
    return spellings.isEmpty() ? QString() : m_environment.tools().locate(folder + u'/' + spellings.front());
}

QString FileEventScripts::foldScript(const CSourceDoc &document) const
{
    return typeScript(document, QStringLiteral("onFoldCode.script"));
}

bool FileEventScripts::runEditorEvent(CSourceDoc &document, const QString &name)
{
    const QString path = typeScript(document, name);
    if (path.isEmpty())
        return false;
    const ScriptValue arguments[] = {editor(document)};
    const HandlerResult result = m_environment.handlers().onEvent(path, arguments);
    // An empty return counts as success, so a script that returns nothing passes. A value that
    // does not convert to a boolean fails.
    return result.succeeded && (result.value.isEmpty() || result.value.toBool().value_or(false));
}

void FileEventScripts::onFoldCode(CSourceDoc &document)
{
    runFoldScript(document, false);
}

bool FileEventScripts::runFoldScript(CSourceDoc &document, bool keepStep)
{
    // Either spelling is found, since typeScript falls back to a case-insensitive match.
    const QString path = typeScript(document, QStringLiteral("onFoldcode.script"));
    if (path.isEmpty())
        return false;
    EditHistory &history = EditHistory::of(document);
    // Closing pending steps first keeps earlier edits out of what a failed run discards.
    history.closePendingSteps();
    LineStore &lines = document.lines();
    // A snapshot of the whole outline, from the first line to the last, taken before the script
    // can change it.
    const OutlineSnapshot before = lines.outline(0, lines.lineCount() - 1);
    const ScriptValue arguments[] = {editor(document)};
    const bool ran = m_environment.handlers().onNotify(path, arguments);
    // On failure the script's pending steps are discarded and the outline is restored.
    // noteOutsideChange then records that the document changed without a step.
    if (!ran) {
        history.discardPendingSteps();
        lines.restoreOutline(before);
        history.noteOutsideChange();
    } else if (keepStep) {
        history.closePendingSteps();
    } else {
        // Without keepStep the script's changes stay in the document but leave no undoable step.
        history.discardPendingSteps();
    }
    return ran;
}

ScriptValue FileEventScripts::editor(CSourceDoc &document) const
{
    ScriptObjectPtr object = m_environment.createEditor(document);
    // When no Editor object can be made, the script gets an empty value.
    return object ? ScriptValue(std::move(object)) : ScriptValue();
}

void FileEventScripts::notify(const QString &path, std::initializer_list<ScriptValue> arguments)
{
    if (!path.isEmpty())
        m_environment.handlers().onNotify(path, spanOf(arguments));
}

bool FileEventScripts::event(const QString &path, std::initializer_list<ScriptValue> arguments, bool fallback)
{
    if (path.isEmpty())
        return fallback;
    // Only the returned value is read: an empty or unconvertible value gives false.
    return m_environment.handlers().onEvent(path, spanOf(arguments)).value.toBool().value_or(false);
}

bool FileEventScripts::onPreOpenFile(const QString &path)
{
    return event(globalScript(QStringLiteral("onPreOpenFile.script")), {ScriptValue(path)});
}

void FileEventScripts::onConfigureEditor(CSourceDoc &document, const QByteArray &firstCharacters)
{
    // The type's script comes first; the global one runs only when the type has none.
    QString path = typeScript(document, QStringLiteral("onConfigureEditor.script"));
    if (path.isEmpty())
        path = globalScript(QStringLiteral("onConfigureEditor.script"));
    if (!path.isEmpty())
        notify(path, {editor(document), ScriptValue(QString::fromUtf8(firstCharacters))});
}

void FileEventScripts::onOpenFile(CSourceDoc &document)
{
    const QString path = globalScript(QStringLiteral("onOpenFile.script"));
    if (!path.isEmpty())
        notify(path, {editor(document)});
}

void FileEventScripts::onSaveFile(CSourceDoc &document, bool implicitSave)
{
    const QString path = globalScript(QStringLiteral("onSaveFile.script"));
    if (!path.isEmpty())
        notify(path, {editor(document), ScriptValue(implicitSave)});
}

void FileEventScripts::onPreSaveFile(CSourceDoc &document, bool implicitSave)
{
    const QString path = typeScript(document, QStringLiteral("onPreSaveFile.script"));
    if (!path.isEmpty())
        notify(path, {editor(document), ScriptValue(implicitSave)});
}

void FileEventScripts::onSavedFile(CSourceDoc &document, bool implicitSave)
{
    // After saving, the type folder's onSaveFile runs; the global onSaveFile runs from onSaveFile
    // above.
    const QString path = typeScript(document, QStringLiteral("onSaveFile.script"));
    if (!path.isEmpty())
        notify(path, {editor(document), ScriptValue(implicitSave)});
}

void FileEventScripts::onPreprocess(CSourceDoc &document)
{
    const QString path = typeScript(document, QStringLiteral("onPreprocess.script"));
    // The boolean result is not used.
    if (!path.isEmpty())
        event(path, {editor(document)});
}

void FileEventScripts::onPostSaveFile(CSourceDoc &document, bool implicitSave)
{
    const QString path = globalScript(QStringLiteral("onPostSaveFile.script"));
    if (!path.isEmpty())
        notify(path, {editor(document), ScriptValue(implicitSave)});
}

void FileEventScripts::onCloseFile(CSourceDoc &document)
{
    const QString global = globalScript(QStringLiteral("onCloseFile.script"));
    const QString type = typeScript(document, QStringLiteral("onCloseFile.script"));
    if (global.isEmpty() && type.isEmpty())
        return;
    // One Editor object is shared by both scripts. notify skips whichever path is empty.
    const ScriptValue editorObject = editor(document);
    notify(global, {editorObject});
    // The type script gets an extra empty second argument.
    notify(type, {editorObject, ScriptValue()});
}

void FileEventScripts::onModifyReadOnly(CSourceDoc &document)
{
    const QString path = globalScript(QStringLiteral("onModifyReadOnly.script"));
    if (!path.isEmpty())
        notify(path, {editor(document)});
}

bool FileEventScripts::onReadOnlyStatusChanged(CSourceDoc &document)
{
    const QString path = globalScript(QStringLiteral("onReadOnlyStatusChanged.script"));
    // Without a script the answer is false.
    return !path.isEmpty() && event(path, {editor(document)});
}

void FileEventScripts::onWarning(const QString &text)
{
    notify(globalScript(QStringLiteral("onWarning.script")), {ScriptValue(text)});
}

} // namespace tovan
