#pragma once

#include "editor/FileEventHandlers.h"
#include "platform/ScriptValue.h"

#include <initializer_list>

namespace tovan {

class ScriptEnvironment;
struct HandlerResult;

// The file events as scripts: the global ones in the Tools folder's `EventHandlers/File`, the type ones in the
// folder of the document's type (`EventHandlers/<type name>`). A missing script is the built-in behaviour, silently.
class FileEventScripts final : public FileEventHandlers
{
public:
    explicit FileEventScripts(ScriptEnvironment &environment);

    bool onPreOpenFile(const QString &path) override;
    void onConfigureEditor(CSourceDoc &document, const QByteArray &firstCharacters) override;
    void onOpenFile(CSourceDoc &document) override;
    void onSaveFile(CSourceDoc &document, bool implicitSave) override;
    void onPreSaveFile(CSourceDoc &document, bool implicitSave) override;
    void onSavedFile(CSourceDoc &document, bool implicitSave) override;
    void onPreprocess(CSourceDoc &document) override;
    void onPostSaveFile(CSourceDoc &document, bool implicitSave) override;
    void onCloseFile(CSourceDoc &document) override;
    void onModifyReadOnly(CSourceDoc &document) override;
    bool onReadOnlyStatusChanged(CSourceDoc &document) override;
    void onFoldCode(CSourceDoc &document) override;
    void onWarning(const QString &text) override;

    // The type's fold script (one file under either spelling of its name), or empty.
    QString foldScript(const CSourceDoc &document) const;
    // Runs the fold script; `keepStep` pushes its outline changes as undoable steps, else they stay without one.
    // False when there is no script or it failed, which leaves the outline as it was.
    bool runFoldScript(CSourceDoc &document, bool keepStep);
    // The type's event script of that name (either case), or empty.
    QString typeScriptPath(const CSourceDoc &document, const QString &name) const { return typeScript(document, name); }
    // Runs a type script with the document's Editor; true when it exists and did not answer false.
    bool runEditorEvent(CSourceDoc &document, const QString &name);

private:
    // The script's path when the file exists, else empty.
    QString globalScript(const QString &name) const;
    // A type script by its exact name, else by a name that differs only in case.
    QString typeScript(const CSourceDoc &document, const QString &name) const;

    void notify(const QString &path, std::initializer_list<ScriptValue> arguments);
    // OnEvent's result as a boolean: empty or unconvertible is false; a missing script is `fallback`.
    bool event(const QString &path, std::initializer_list<ScriptValue> arguments, bool fallback = false);
    ScriptValue editor(CSourceDoc &document) const;

    ScriptEnvironment &m_environment;
};

} // namespace tovan
