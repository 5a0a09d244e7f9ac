#pragma once

#include <QByteArray>
#include <QString>

namespace tovan {

class CSourceDoc;

// The file event scripts, called by loading and saving at fixed points. The scripting layer implements this and
// hands it in at start-up; each default is the built-in behaviour of a missing script. Where a global and a type
// script share an event, the implementation runs both in the order the event names.
class FileEventHandlers
{
public:
    virtual ~FileEventHandlers() = default;

    // Before a document is created for `path`; true cancels the opening.
    virtual bool onPreOpenFile(const QString &path) { return false; }
    // While the file is read, before its text is split into lines (type script, else global).
    virtual void onConfigureEditor(CSourceDoc &document, const QByteArray &firstCharacters) {}
    // After a file was read into a document with a visible editor.
    virtual void onOpenFile(CSourceDoc &document) {}
    // Before the file is written: the global onSaveFile, then the type's onPreSaveFile.
    virtual void onSaveFile(CSourceDoc &document, bool implicitSave) {}
    virtual void onPreSaveFile(CSourceDoc &document, bool implicitSave) {}
    // After the file was written: the type's onSaveFile.
    virtual void onSavedFile(CSourceDoc &document, bool implicitSave) {}
    // After a successful save, once the path is set.
    virtual void onPreprocess(CSourceDoc &document) {}
    virtual void onPostSaveFile(CSourceDoc &document, bool implicitSave) {}
    // When a document with a path and a visible editor closes (global, then type).
    virtual void onCloseFile(CSourceDoc &document) {}
    // An edit of a read-only document was refused.
    virtual void onModifyReadOnly(CSourceDoc &document) {}
    // The file's read-only attribute changed outside; true means the script dealt with it.
    virtual bool onReadOnlyStatusChanged(CSourceDoc &document) { return false; }
    // After a file was read, and after an explicit save from a visible editor, while folding is kept up to date:
    // the type's fold script rebuilds the outline. A run that fails leaves the outline as it was.
    virtual void onFoldCode(CSourceDoc &document) {}
    // A warning about a file was written.
    virtual void onWarning(const QString &text) {}
};

} // namespace tovan
