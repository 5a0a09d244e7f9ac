/*
 * Implements the script Tool object. It builds a ProcessContext for each run from the environment
 * and hands the work to CapturedRun or ProgramLauncher. run sends a /bin/sh command line to the
 * output panel or a truncated output file and, when async and a callback path are set, adds a
 * completion that calls the callback script through the environment's handler cache. setCallback
 * normalises and locates that script beforehand. The environment-variable methods read and change
 * the IDE process's own environment.
 */
#include "Tool.h"

#include "objects/RunningJobEntries.h"
#include "platform/ProcessEnvironment.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptEnvironment.h"
#include "scripting/ScriptHandlerCache.h"
#include "tools/CapturedRun.h"
#include "tools/ProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tovan {

namespace {

QString slashed(QString path) { return path.replace(u'\\', u'/'); }

} // namespace

ProcessContext processContext(ScriptEnvironment &environment)
{
    // A new RunningJobEntries is made each time; the jobs it registers go into the environment's
    // one shared running-job list.
    return ProcessContext{environment.output(), environment.uiThread(),
                          std::make_shared<RunningJobEntries>(environment)};
}

CXTool::CXTool(ScriptEnvironment &environment) : m_environment(environment) {}

const ScriptClass &CXTool::scriptClass()
{
    using namespace param;
    static const ScriptClass toolClass({
        readWrite<CXTool>(QStringLiteral("async"), QStringLiteral("Tool.async"), &CXTool::async, &CXTool::setAsync,
                          OptionalBool{}),
        readWrite<CXTool>(QStringLiteral("showCommandWindow"), QStringLiteral("Tool.showCommandWindow"),
                          &CXTool::showCommandWindow, &CXTool::setShowCommandWindow, OptionalBool{}),
        readWrite<CXTool>(QStringLiteral("outputPath"), QStringLiteral("Tool.outputPath"), &CXTool::outputPath,
                          &CXTool::setOutputPath, OptionalString{}),
        method<CXTool>(QStringLiteral("run"), QStringLiteral("Tool.run()"), &CXTool::run, RequiredString{}),
        method<CXTool>(QStringLiteral("runBatch"), QStringLiteral("Tool.runBatch()"), &CXTool::runBatch,
                       RequiredString{}, OptionalString{}, OptionalBool{}),
        method<CXTool>(QStringLiteral("runStandAlone"), QStringLiteral("Tool.runStandAlone()"), &CXTool::runStandAlone,
                       OptionalString{}, OptionalString{}, OptionalBool{}, OptionalBool{}),
        method<CXTool>(QStringLiteral("setCallback"), QStringLiteral("Tool.setCallback()"), &CXTool::setCallback,
                       OptionalString{}, OptionalString{}),
        method<CXTool>(QStringLiteral("getEnvironmentVariable"), QStringLiteral("Tool.getEnvironmentVariable()"),
                       &CXTool::getEnvironmentVariable, RequiredString{}),
        method<CXTool>(QStringLiteral("setEnvironmentVariable"), QStringLiteral("Tool.setEnvironmentVariable()"),
                       &CXTool::setEnvironmentVariable, RequiredString{}, OptionalString{}),
    });
    return toolClass;
}

ScriptResult<int> CXTool::run(const QString &commandLine)
{
    const ProcessContext context = processContext(m_environment);
    // A terminal-window run returns 0 right away, without capturing output or using outputPath and
    // the callback.
    if (m_showCommandWindow) {
        ProgramLauncher(context).openCommandWindow(commandLine);
        return 0;
    }
    QFile file;
    if (!m_outputPath.isEmpty()) {
        file.setFileName(slashed(m_outputPath));
        // Truncate empties an existing file, so each run overwrites the previous output.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return ScriptError{ScriptError::ObjectErrorCode,
                               QStringLiteral("Cannot open output file \"%1\" (%2) in call to Tool.run()")
                                   .arg(m_outputPath, file.errorString())};
    }
    CapturedRunSpec spec;
    spec.process.program = QStringLiteral("/bin/sh");
    spec.process.arguments = {QStringLiteral("-c"), commandLine};
    spec.async = m_async;
    spec.file = file.isOpen() ? &file : nullptr;
    if (m_async && !m_callbackPath.isEmpty()) {
        // Taken now: a later setCallback affects only later runs.
        spec.completion = [&environment = m_environment, path = m_callbackPath, function = m_callbackFunction] {
            environment.handlers().callFunction(path, function, {});
        };
    }
    // A zero result from CapturedRun counts as success and becomes 1 for the script; anything else
    // becomes 0.
    return CapturedRun::run(context, std::move(spec)) == 0 ? 1 : 0;
}

int CXTool::runBatch(const QString &filePath, const QString &commandLine, bool wait)
{
    return ProgramLauncher(processContext(m_environment)).runBatch(slashed(filePath), commandLine, wait);
}

bool CXTool::runStandAlone(const QString &file, const QString &arguments, bool detached, bool console)
{
    return ProgramLauncher(processContext(m_environment)).runStandAlone(slashed(file), arguments, detached, console);
}

bool CXTool::setCallback(const QString &path, const QString &function)
{
    QString normalised = slashed(path);
    // A path with no suffix gets ".script", so "build" becomes "build.script", while "dir/x.txt"
    // keeps its name.
    if (!normalised.isEmpty() && QFileInfo(normalised).suffix().isEmpty())
        normalised += QStringLiteral(".script");
    // Only a relative .script path that does not exist from the current directory is looked up
    // through the environment's tools. An empty path stays empty, which later disables the
    // completion callback in run.
    if (normalised.endsWith(QStringLiteral(".script"), Qt::CaseInsensitive) && !QFileInfo::exists(normalised)
        && QDir::isRelativePath(normalised))
        normalised = m_environment.tools().locate(normalised);
    m_callbackPath = normalised;
    m_callbackFunction = function;
    return true;
}

ScriptValue CXTool::getEnvironmentVariable(const QString &name) const
{
    const auto value = ProcessEnvironment::get(name);
    // An unset variable gives an empty ScriptValue rather than an empty string.
    return value ? ScriptValue(*value) : ScriptValue();
}

ScriptValue CXTool::setEnvironmentVariable(const QString &name, const QString &value)
{
    // An unset variable is reported as an empty string; a failed set returns an empty ScriptValue
    // instead of the previous value.
    const QString previous = ProcessEnvironment::get(name).value_or(QString());
    if (!ProcessEnvironment::set(name, value))
        return ScriptValue();
    return ScriptValue(previous);
}

} // namespace tovan
