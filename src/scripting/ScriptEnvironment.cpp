/*
 * Builds the state that all scripts share, registers the script classes, and shows prompts on the
 * user-interface thread. A mutex guards the four shared objects, and a count of asynchronous
 * workers makes destruction wait for them. cleanUp marks the environment as cleaning up before it
 * empties the handler cache and the shared objects.
 */
#include "ScriptEnvironment.h"

#include "platform/UiThreadCall.h"
#include "scripting/MapFileClass.h"
#include "scripting/Script.h"
#include "scripting/ScriptHandlerCache.h"

namespace tovan {

// m_dispatcher is given m_classes, which is declared before it and so is already built. The
// handler cache gets *this while construction is still under way, so its constructor may only
// store the reference, as it does.
ScriptEnvironment::ScriptEnvironment(OutputSink &output, Prompt &prompt, QString toolsPath, UiThreadCall *uiThread)
    : m_output(output),
      m_prompt(prompt),
      m_tools(std::move(toolsPath)),
      m_uiThread(uiThread),
      m_dispatcher(m_classes, output, uiThread),
      m_handlers(std::make_unique<ScriptHandlerCache>(*this))
{
    // Registered here so that every environment offers CXScript and MapFile before any script
    // runs, as classes() requires.
    m_classes.add<CXScript>(CXScript::scriptClass());
    m_classes.add<MapFile>(mapFileScriptClass());
}

ScriptEnvironment::~ScriptEnvironment()
{
    // Stopped workers end at their next script step; none may outlive what it uses.
    m_runningJobs.stopAll(std::chrono::seconds(2));
    // Waits with no time limit until each workerStarted is matched by a workerFinished. It returns
    // at once when the count is already zero.
    std::unique_lock lock(m_workerMutex);
    m_workersDone.wait(lock, [this] { return m_workers == 0; });
}

void ScriptEnvironment::workerStarted()
{
    std::lock_guard lock(m_workerMutex);
    ++m_workers;
}

void ScriptEnvironment::workerFinished()
{
    std::lock_guard lock(m_workerMutex);
    // Only the worker that brings the count to zero wakes the destructor, so each workerFinished
    // must pair with one earlier workerStarted.
    if (--m_workers == 0)
        m_workersDone.notify_all();
}

PromptAnswer ScriptEnvironment::ask(const QString &text, PromptButtons buttons)
{
    // The default stands only if the user-interface thread never runs the lambda: No for a Yes/No
    // box, Cancel otherwise. With no UI thread, or when already on it, the prompt is shown
    // directly.
    PromptAnswer answer = buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    if (!m_uiThread || m_uiThread->isUiThread())
        return m_prompt.ask(text, buttons);
    m_uiThread->call([&] { answer = m_prompt.ask(text, buttons); });
    return answer;
}

void ScriptEnvironment::setSharedObject(SharedItem item, ScriptObjectPtr object)
{
    std::lock_guard lock(m_sharedMutex);
    m_shared[std::size_t(item)] = std::move(object);
}

ScriptObjectPtr ScriptEnvironment::sharedObject(SharedItem item) const
{
    std::lock_guard lock(m_sharedMutex);
    // Read under the same lock as setSharedObject. The cast relies on item being one of the four
    // enumerators, which index the four slots.
    return m_shared[std::size_t(item)];
}

QString ScriptEnvironment::itemName(SharedItem item)
{
    switch (item) {
    case SharedItem::Java:
        return QStringLiteral("Java");
    case SharedItem::File:
        return QStringLiteral("File");
    case SharedItem::Browser:
        return QStringLiteral("Browser");
    case SharedItem::Application:
        return QStringLiteral("Application");
    }
    return {};
}

void ScriptEnvironment::cleanUp()
{
    // Set first, so that handler calls from now on return at once instead of refilling the cache
    // that is being cleared.
    m_cleaningUp.store(true);
    m_handlers->clear();
    // The objects are swapped out under the lock and released when this block ends, after the lock
    // is gone, so no destructor runs while m_sharedMutex is held.
    std::array<ScriptObjectPtr, 4> released;
    {
        std::lock_guard lock(m_sharedMutex);
        released.swap(m_shared);
    }
}

} // namespace tovan
