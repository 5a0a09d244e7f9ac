#pragma once

#include "tools/OutputClickHandler.h"

namespace tovan {

class ScriptHandlerCache;

// An output editor's click-handler script: its OnClick(lineText, association) sets the association's key to a file
// and its value to a line counted from 1 and returns true when the line names a place. A negative line opens the
// file where it stands and does not count as a place. Once the script defines OnClick, its answer is the only one.
class ScriptClickHandler final : public OutputClickHandler
{
public:
    ScriptClickHandler(ScriptHandlerCache &handlers, QString path);

    const QString &path() const { return m_path; }
    Answer onClick(const QString &lineText) override;

private:
    ScriptHandlerCache &m_handlers;
    QString m_path;
};

} // namespace tovan
