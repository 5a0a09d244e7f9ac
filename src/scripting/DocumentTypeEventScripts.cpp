/*
 * Runs the scripts that document types and file dialogs hook into, each found through the handler
 * cache's resolve. An empty result means there is no script, and the method then gives its
 * built-in answer. Results from onEvent become the returned values. directoryUsed goes through
 * onNotify and reads no result.
 */
#include "DocumentTypeEventScripts.h"

#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"

namespace tovan {

namespace {

const QString defaultDirectoryScript = QStringLiteral("EventHandlers/Directory/onDefaultDirectory.script");

} // namespace

DocumentTypeEventScripts::DocumentTypeEventScripts(ScriptEnvironment &environment) : m_environment(environment) {}

QString DocumentTypeEventScripts::existing(const QString &toolsRelative) const
{
    return m_environment.handlers().resolve(toolsRelative);
}

DocumentTypeScripts::CreationOutcome DocumentTypeEventScripts::runCreationScript(const QString &scriptPath)
{
    const QString path = existing(scriptPath);
    // A missing script and a failed run both give NotRun.
    if (path.isEmpty())
        return CreationOutcome::NotRun;
    const HandlerResult result = m_environment.handlers().onEvent(path, {});
    // outcomeOf turns the script's return value into the creation outcome.
    return result.succeeded ? outcomeOf(result.value) : CreationOutcome::NotRun;
}

std::optional<QString> DocumentTypeEventScripts::defaultDirectory(const QString &reason, const QString &text)
{
    const QString path = existing(defaultDirectoryScript);
    if (path.isEmpty())
        return std::nullopt;
    // The script gets the reason first and the text second.
    const ScriptValue arguments[] = {ScriptValue(reason), ScriptValue(text)};
    const HandlerResult result = m_environment.handlers().onEvent(path, arguments);
    // Only a text names a folder; false or an empty text leaves the choice to the built-in rules.
    if (!result.succeeded || result.value.kind() != ScriptValue::Kind::String)
        return std::nullopt;
    QString directory = result.value.stringPayload();
    return directory.isEmpty() ? std::nullopt : std::optional(std::move(directory));
}

void DocumentTypeEventScripts::directoryUsed(const QString &path)
{
    // The same onDefaultDirectory script also hears which folder was used, with one argument
    // instead of two.
    const QString script = existing(defaultDirectoryScript);
    if (script.isEmpty())
        return;
    const ScriptValue argument(path);
    m_environment.handlers().onNotify(script, std::span(&argument, 1));
}

void DocumentTypeEventScripts::showFileTypes()
{
    const QString path = existing(QStringLiteral("EventHandlers/Preferences/onShowFileTypes.script"));
    // The result is not read.
    if (!path.isEmpty())
        m_environment.handlers().onEvent(path, {});
}

} // namespace tovan
