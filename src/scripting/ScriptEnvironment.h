#pragma once

#include "app/ToolsFolders.h"
#include "platform/Prompt.h"
#include "platform/ScriptValue.h"
#include "scripting/RunningJobList.h"
#include "scripting/ScriptClass.h"
#include "scripting/ScriptDispatcher.h"
#include "scripting/ScriptWatchdog.h"

#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace tovan {

class CSourceDoc;
class CXScript;
class OutputSink;
class ScriptHandlerCache;
class UiThreadCall;

// The objects every engine sees besides its own Host, under these names.
enum class SharedItem { Java, File, Browser, Application };

// What all scripts of the process share: the member tables and their dispatcher, the output and prompt, the Tools
// folder, the shared objects, the running jobs, the handler cache and the process-wide script flags. The
// application object makes one at start-up; tests make their own.
class ScriptEnvironment
{
public:
    // `uiThread` may be null (no window): then everything runs on the calling thread.
    ScriptEnvironment(OutputSink &output, Prompt &prompt, QString toolsPath, UiThreadCall *uiThread = nullptr);
    ~ScriptEnvironment();
    ScriptEnvironment(const ScriptEnvironment &) = delete;
    ScriptEnvironment &operator=(const ScriptEnvironment &) = delete;

    // Add every script class before the first script runs; read-only afterwards.
    ScriptClassRegistry &classes() { return m_classes; }
    ScriptDispatcher &dispatcher() { return m_dispatcher; }
    OutputSink &output() { return m_output; }
    // Script names below the Tools folder resolve through it: the user's own folder first, then the shipped one.
    const ToolsFolders &tools() const { return m_tools; }
    // The configured Tools folders, known only once the directories are read; set before the first script runs.
    void setTools(ToolsFolders tools) { m_tools = std::move(tools); }
    UiThreadCall *uiThread() const { return m_uiThread; }
    RunningJobList &runningJobs() { return m_runningJobs; }
    ScriptHandlerCache &handlers() { return *m_handlers; }

    // A message box, shown on the user-interface thread whichever thread asks; a worker never opens one itself.
    // Cancel (or No) when the window is gone.
    PromptAnswer ask(const QString &text, PromptButtons buttons);

    // Makes the Host object of each new script instance; without it scripts have no Host.
    using HostFactory = std::function<ScriptObjectPtr(CXScript &owner)>;
    void setHostFactory(HostFactory factory) { m_hostFactory = std::move(factory); }
    ScriptObjectPtr createHost(CXScript &owner) const { return m_hostFactory ? m_hostFactory(owner) : nullptr; }

    // Makes the Editor object that event scripts get for a document's window; without it they get an empty value.
    using EditorFactory = std::function<ScriptObjectPtr(CSourceDoc &document)>;
    void setEditorFactory(EditorFactory factory) { m_editorFactory = std::move(factory); }
    ScriptObjectPtr createEditor(CSourceDoc &document) const
    {
        return m_editorFactory ? m_editorFactory(document) : nullptr;
    }

    void setSharedObject(SharedItem item, ScriptObjectPtr object);
    ScriptObjectPtr sharedObject(SharedItem item) const;
    static QString itemName(SharedItem item);

    // The clean-up after onCleanup.script: no handler script runs any more and everything scripts held is let go.
    void cleanUp();
    bool isCleaningUp() const { return m_cleaningUp.load(); }

    // Watches the scripts that run on the user-interface thread (the time limit, termination signals).
    ScriptWatchdog &watchdog() { return m_watchdog; }

    // Around every synchronous DoCommand, so that exit can warn while one runs.
    std::atomic<int> &synchronousCommands() { return m_synchronousCommands; }

    // Asynchronous runs count themselves here, so the environment outlives every worker that uses it.
    void workerStarted();
    void workerFinished();

    // The "Trace executing scripts" switch: argument conversions and some lookups write "Trace: " lines.
    void setTracing(bool on) { m_dispatcher.setTracing(on); }
    bool isTracing() const { return m_dispatcher.isTracing(); }

    // Application.tabWidth, used to expand tabs in error reports.
    int tabWidth() const { return m_tabWidth.load(); }
    void setTabWidth(int width) { m_tabWidth.store(width); }

private:
    OutputSink &m_output;
    Prompt &m_prompt;
    ToolsFolders m_tools;
    UiThreadCall *m_uiThread;
    ScriptClassRegistry m_classes;
    ScriptDispatcher m_dispatcher;
    RunningJobList m_runningJobs;
    HostFactory m_hostFactory;
    EditorFactory m_editorFactory;
    mutable std::mutex m_sharedMutex;
    std::array<ScriptObjectPtr, 4> m_shared;
    std::atomic<bool> m_cleaningUp = false;
    std::atomic<int> m_synchronousCommands = 0;
    std::atomic<int> m_tabWidth = 4;
    std::mutex m_workerMutex;
    std::condition_variable m_workersDone;
    int m_workers = 0;
    ScriptWatchdog m_watchdog;
    std::unique_ptr<ScriptHandlerCache> m_handlers;
};

} // namespace tovan
