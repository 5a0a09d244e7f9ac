/*
 * Exposes a document's line outline to scripts. Each call reaches the document through the editor
 * handle, so once the handle or its document is gone every query and outline change answers false
 * or -1. Queries read the document's LineStore directly. Demote, promote, fold and unfold calls go
 * through change, which hands the operation to the pending outline step along with the document's
 * edit history. update then closes that step under the script's command string, while
 * releaseEditor throws it away.
 */
#include "Lines.h"

#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "objects/Editor.h"
#include "scripting/ScriptClass.h"

namespace tovan {

// Only the handle is kept; the document is asked for anew on every call, so a handle whose
// document is gone makes each call fail rather than reach it.
CXLines::CXLines(std::shared_ptr<EditorHandle> handle) : m_handle(std::move(handle)) {}

// Each member except prepareToUpdate is marked to run on the user-interface thread, and
// prepareToUpdate does nothing. The fold and promote calls bind through lambdas that drop their
// second argument, and the script name ReleaseEditor keeps its capital while calling
// releaseEditor.
const ScriptClass &CXLines::scriptClass()
{
    using namespace param;
    // `levels` of the fold and promote calls has no effect; it is taken so that old scripts keep working.
    static const ScriptClass linesClass({
        method<CXLines>(QStringLiteral("demoteLines"), QStringLiteral("Lines.demoteLines"), &CXLines::demoteLines,
                        RequiredInt{}, RequiredInt{}, OptionalBool{false})
            .onUiThread(),
        method<CXLines>(QStringLiteral("promoteAllLines"), QStringLiteral("Lines.promoteAllLines"),
                        &CXLines::promoteAllLines)
            .onUiThread(),
        method<CXLines>(QStringLiteral("promoteLines"), QStringLiteral("Lines.promoteLines"),
                        [](CXLines &self, int line, int) { return self.promoteLines(line); }, RequiredInt{},
                        OptionalInt{0})
            .onUiThread(),
        method<CXLines>(QStringLiteral("foldLine"), QStringLiteral("Lines.foldLine"),
                        [](CXLines &self, int line, int) { return self.foldLine(line); }, RequiredInt{},
                        OptionalInt{0})
            .onUiThread(),
        method<CXLines>(QStringLiteral("unfoldLine"), QStringLiteral("Lines.unfoldLine"),
                        [](CXLines &self, int line, int) { return self.unfoldLine(line); }, RequiredInt{},
                        OptionalInt{0})
            .onUiThread(),
        method<CXLines>(QStringLiteral("prepareToUpdate"), QStringLiteral("Lines.prepareToUpdate"),
                        [](CXLines &) {}),
        method<CXLines>(QStringLiteral("getParentLineIndex"), QStringLiteral("Lines.getParentLineIndex"),
                        &CXLines::getParentLineIndex, RequiredInt{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("getFirstChildLineIndex"), QStringLiteral("Lines.getFirstChildLineIndex"),
                        &CXLines::getFirstChildLineIndex, RequiredInt{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("getLastSiblingLineIndex"), QStringLiteral("Lines.getLastSiblingLineIndex"),
                        &CXLines::getLastSiblingLineIndex, RequiredInt{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("getNextSiblingLineIndex"), QStringLiteral("Lines.getNextSiblingLineIndex"),
                        &CXLines::getNextSiblingLineIndex, RequiredInt{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("childrenVisible"), QStringLiteral("Lines.childrenVisible"),
                        &CXLines::childrenVisible, RequiredInt{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("isVisible"), QStringLiteral("Lines.isVisible"), &CXLines::isVisible,
                        RequiredInt{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("anyChildLines"), QStringLiteral("Lines.anyChildLines"),
                        &CXLines::anyChildLines)
            .onUiThread(),
        method<CXLines>(QStringLiteral("update"), QStringLiteral("Lines.update"), &CXLines::update,
                        OptionalString{})
            .onUiThread(),
        method<CXLines>(QStringLiteral("debugCheck"), QStringLiteral("Lines.debugCheck"), &CXLines::debugCheck)
            .onUiThread(),
        method<CXLines>(QStringLiteral("ReleaseEditor"), QStringLiteral("Lines.ReleaseEditor"),
                        &CXLines::releaseEditor, OptionalString{})
            .onUiThread(),
    }, ScriptClass::Options{true});
    return linesClass;
}

// A call that names no line of the document fails before the step snapshots the outline.
bool CXLines::change(const std::function<bool(LineStore &)> &operation)
{
    // Without a handle or a document the change fails and the step is not touched.
    CSourceDoc *document = m_handle ? m_handle->document() : nullptr;
    return document && m_step.change(EditHistory::of(*document), operation);
}

const LineRecord *CXLines::line(int lineIndex) const
{
    // Null when there is no document, otherwise whatever lineAt answers for the index; the other
    // members use this as their test that a line exists.
    const CSourceDoc *document = m_handle ? m_handle->document() : nullptr;
    return document ? document->lines().lineAt(lineIndex) : nullptr;
}

int CXLines::related(int lineIndex, int (LineStore::*relation)(int) const) const
{
    const CSourceDoc *document = m_handle ? m_handle->document() : nullptr;
    // The line is tested before the relation is asked, so an index the store does not know answers
    // -1 without reaching the relation.
    return document && line(lineIndex) ? (document->lines().*relation)(lineIndex) : -1;
}

bool CXLines::demoteLines(int startLine, int endLine, bool fold)
{
    const CSourceDoc *document = m_handle ? m_handle->document() : nullptr;
    // line(startLine) is tested first, so document is known to be non-null when lineCount is read.
    // The span must be at least two: start 3 with end 5 passes, start 3 with end 4 fails, and an
    // end equal to lineCount is still accepted.
    if (!line(startLine) || endLine - startLine < 2 || endLine > document->lines().lineCount())
        return false;
    return change([&](LineStore &lines) { return lines.demote(startLine, endLine, fold); });
}

bool CXLines::promoteAllLines()
{
    return change([](LineStore &lines) { return lines.promoteAll(); });
}

bool CXLines::promoteLines(int parentLine)
{
    if (!line(parentLine))
        return false;
    // promote answers a negative number when it fails; zero or more counts as success.
    return change([&](LineStore &lines) { return lines.promote(parentLine) >= 0; });
}

bool CXLines::foldLine(int parentLine)
{
    if (!line(parentLine))
        return false;
    return change([&](LineStore &lines) {
        // The record is looked up again in the mutable store the step hands over, because line()
        // gives only a const record.
        LineRecord *record = lines.lineAt(parentLine);
        return record && lines.collapse(*record);
    });
}

bool CXLines::unfoldLine(int parentLine)
{
    if (!line(parentLine))
        return false;
    return change([&](LineStore &lines) {
        LineRecord *record = lines.lineAt(parentLine);
        return record && lines.expand(*record);
    });
}

int CXLines::getParentLineIndex(int lineIndex) const
{
    return related(lineIndex, &LineStore::parentIndex);
}

int CXLines::getFirstChildLineIndex(int lineIndex) const
{
    return related(lineIndex, &LineStore::firstChildIndex);
}

int CXLines::getLastSiblingLineIndex(int lineIndex) const
{
    // The script's last sibling is the store's previous sibling.
    return related(lineIndex, &LineStore::previousSiblingIndex);
}

int CXLines::getNextSiblingLineIndex(int lineIndex) const
{
    return related(lineIndex, &LineStore::nextSiblingIndex);
}

bool CXLines::childrenVisible(int lineIndex) const
{
    const LineRecord *record = line(lineIndex);
    // False both for a missing line and for one whose children are collapsed.
    return record && record->isExpanded();
}

bool CXLines::isVisible(int lineIndex) const
{
    const LineRecord *record = line(lineIndex);
    return record && record->isVisible();
}

bool CXLines::anyChildLines() const
{
    const CSourceDoc *document = m_handle ? m_handle->document() : nullptr;
    return document && document->lines().anyChildren();
}

void CXLines::update(const QString &commandString)
{
    // When the script passes no command string, the OptionalString parameter in scriptClass
    // supplies the value that names the step.
    m_step.closeAs(commandString);
}

void CXLines::debugCheck() const
{
    const CSourceDoc *document = m_handle ? m_handle->document() : nullptr;
    if (!document)
        return;
    const LineStore &lines = document->lines();
    // Only calls lineAt for each index and drops the result; nothing else happens.
    for (int index = 0; index < lines.lineCount(); ++index)
        lines.lineAt(index);
}

int CXLines::releaseEditor(const QString &)
{
    // The step's snapshots belong to the window's document; without it they cannot be undone.
    m_step.discard();
    // The path argument is not used, and the answer is always 0.
    return 0;
}

} // namespace tovan
