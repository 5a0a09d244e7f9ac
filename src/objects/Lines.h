#pragma once

#include "editor/OutlineStep.h"
#include "platform/ScriptValue.h"

#include <memory>

namespace tovan {

class CSourceDoc;
class EditorHandle;
class ScriptClass;

// The script object of a document's outline. Every change is made at once and collected in the object's pending
// step, which `update` pushes as one undoable entry; a text edit pushes it first. Lines outside the document, an
// end before its start or a depth beyond the store's limit change nothing and answer -1 or false. Every member
// runs on the user-interface thread.
class CXLines final : public ScriptObject
{
public:
    explicit CXLines(std::shared_ptr<EditorHandle> handle);

    QString typeName() const override { return QStringLiteral("Lines"); }
    static const ScriptClass &scriptClass();

    bool demoteLines(int startLine, int endLine, bool fold);
    bool promoteAllLines();
    bool promoteLines(int parentLine);
    bool foldLine(int parentLine);
    bool unfoldLine(int parentLine);
    int getParentLineIndex(int lineIndex) const;
    int getFirstChildLineIndex(int lineIndex) const;
    int getLastSiblingLineIndex(int lineIndex) const;
    int getNextSiblingLineIndex(int lineIndex) const;
    bool childrenVisible(int lineIndex) const;
    bool isVisible(int lineIndex) const;
    bool anyChildLines() const;
    void update(const QString &commandString);
    void debugCheck() const;
    int releaseEditor(const QString &pathToReopen);

private:
    bool change(const std::function<bool(LineStore &)> &operation);
    const LineRecord *line(int lineIndex) const;
    int related(int lineIndex, int (LineStore::*relation)(int) const) const;

    std::shared_ptr<EditorHandle> m_handle;
    PendingOutlineStep m_step;
};

} // namespace tovan
