#include "ScriptClickHandler.h"

#include "objects/Association.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptHandlerCache.h"

#include <QFileInfo>

#include <algorithm>

namespace tovan {

ScriptClickHandler::ScriptClickHandler(ScriptHandlerCache &handlers, QString path)
    : m_handlers(handlers), m_path(std::move(path))
{
}

OutputClickHandler::Answer ScriptClickHandler::onClick(const QString &lineText)
{
    // A handler whose script has gone leads nowhere; only a script without the click function leaves the lines to
    // the built-in recognition.
    if (!QFileInfo::exists(m_path))
        return {true, std::nullopt};
    if (!m_handlers.defines(m_path, EntryPoint::OnClick))
        return {};
    auto association = std::make_shared<CXAssociation>();
    const HandlerResult result = m_handlers.onClick(m_path, lineText, association);
    Answer answer{true, std::nullopt};
    if (!result.succeeded || result.value.toBool() != true)
        return answer;
    const std::optional<QString> file = ScriptArguments::toText(association->key());
    const std::optional<int> line = ScriptArguments::toInt(association->value());
    if (!file || file->isEmpty())
        return answer;
    answer.location = SourceLocation{QString(*file).replace(u'\\', u'/'), std::nullopt};
    // A negative (or missing) line opens the file without moving in it; line 0 stands for the first line, as going
    // to a line takes it.
    if (line && *line >= 0)
        answer.location->line = std::max(*line, 1);
    return answer;
}

} // namespace tovan
