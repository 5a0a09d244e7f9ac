#pragma once

#include "platform/ScriptValue.h"
#include "tools/ProcessContext.h"

#include <QString>

namespace tovan {

class ScriptClass;
class ScriptEnvironment;

// What the tool and process objects of one script environment start programs with: its output, its
// user-interface thread and its running-job list.
ProcessContext processContext(ScriptEnvironment &environment);

// The script object that starts programs for the tool scripts (`Host.newTool()`): a command line captured into the
// output panel or a file, synchronously or asynchronously with a completion callback, in a terminal window, as a
// batch or on its own; and the IDE's environment variables, which every later program inherits.
class CXTool final : public ScriptObject
{
public:
    explicit CXTool(ScriptEnvironment &environment);

    QString typeName() const override { return QStringLiteral("Tool"); }
    static const ScriptClass &scriptClass();

    bool async() const { return m_async; }
    void setAsync(bool async) { m_async = async; }
    bool showCommandWindow() const { return m_showCommandWindow; }
    void setShowCommandWindow(bool show) { m_showCommandWindow = show; }
    QString outputPath() const { return m_outputPath; }
    void setOutputPath(const QString &path) { m_outputPath = path; }

    // 1 when the command ran and exited with 0 (or an asynchronous run started), else 0. The command line runs
    // through /bin/sh, so file names in it must be quoted. An output file that cannot be opened raises an error.
    ScriptResult<int> run(const QString &commandLine);
    int runBatch(const QString &filePath, const QString &commandLine, bool wait);
    bool runStandAlone(const QString &file, const QString &arguments, bool detached, bool console);
    bool setCallback(const QString &path, const QString &function);
    ScriptValue getEnvironmentVariable(const QString &name) const;
    ScriptValue setEnvironmentVariable(const QString &name, const QString &value);

    const QString &callbackPath() const { return m_callbackPath; }
    const QString &callbackFunction() const { return m_callbackFunction; }

private:
    ScriptEnvironment &m_environment;
    bool m_async = false;
    bool m_showCommandWindow = false;
    QString m_outputPath;
    QString m_callbackPath;
    QString m_callbackFunction;
};

} // namespace tovan
