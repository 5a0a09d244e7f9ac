/*
 * Keeps one loaded instance per resolved handler-script path and calls its entry points, recording
 * for each entry point whether the instance defines it. Every call goes through fetch, which
 * resolves the path, creates or reloads the map entry under the mutex, and loads the script with
 * the mutex released. invoke then checks the entry point, brackets DoCommand with the
 * environment's synchronous-command count, and remembers a DoUpdate failure so that it is reported
 * once per load. Objects being dropped are moved into locals first, so their destructors run after
 * the lock is released.
 */
#include "ScriptHandlerCache.h"

#include "platform/OutputSink.h"
#include "scripting/Script.h"
#include "scripting/ScriptEnvironment.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

namespace {

QString entryPointName(EntryPoint entryPoint)
{
    switch (entryPoint) {
    case EntryPoint::DoCommand:
        return QStringLiteral("DoCommand");
    case EntryPoint::DoUpdate:
        return QStringLiteral("DoUpdate");
    case EntryPoint::OnEvent:
        return QStringLiteral("OnEvent");
    case EntryPoint::OnNotify:
        return QStringLiteral("OnNotify");
    case EntryPoint::OnClick:
        return QStringLiteral("OnClick");
    }
    return {};
}

bool returnedNothing(const HandlerResult &result)
{
    // A failed call never counts as returning nothing, so the missing-result boxes follow only
    // successful calls.
    return result.succeeded && (result.value.isEmpty() || result.value.isMissing());
}

} // namespace

void HandlerEntry::reset()
{
    instance.reset();
    reload = false;
    // Every slot returns to NotLookedUp, so the next instance is asked afresh about each entry
    // point.
    entryPoints.fill(Lookup::NotLookedUp);
    doUpdateErrorReported = false;
}

ScriptHandlerCache::ScriptHandlerCache(ScriptEnvironment &environment) : m_environment(environment) {}

ScriptHandlerCache::~ScriptHandlerCache() = default;

QString ScriptHandlerCache::resolve(const QString &path) const
{
    if (path.isEmpty())
        return {};
    QString name = path;
    name.replace(u'\\', u'/');
    // An absolute name is taken as it stands only if it names an existing file. An absolute name
    // that does not is still looked up below the Tools folder. Example: "C:\x.js" becomes
    // "C:/x.js" first.
    if (QDir::isAbsolutePath(name) && QFileInfo(name).isFile())
        return QDir::cleanPath(name);
    // Relative names, and names that begin with a separator, belong to the Tools folder; never the current folder.
    const QString inTools = QDir::cleanPath(m_environment.tools().locate(name));
    // Empty when nothing is found, which fetch reports as an invalid path.
    return QFileInfo(inTools).isFile() ? inTools : QString();
}

std::shared_ptr<CXScript> ScriptHandlerCache::loadInstance(const QString &path)
{
    // Each call makes a new instance. A failed load returns null, and prepare runs only after a
    // successful load.
    std::shared_ptr<CXScript> script = CXScript::create(m_environment);
    if (!script->load(path))
        return nullptr;
    script->prepare();
    return script;
}

std::optional<ScriptHandlerCache::Fetched> ScriptHandlerCache::fetch(const QString &path)
{
    OutputSink &output = m_environment.output();
    if (path.isEmpty()) {
        output.output(QStringLiteral("Warning: script path is empty - no script will be executed\r\n"), OutputKind::Text);
        return std::nullopt;
    }
    Fetched fetched;
    fetched.path = resolve(path);
    if (fetched.path.isEmpty()) {
        output.output(QStringLiteral("Warning: script path, \"%1\", is invalid - no script will be executed\r\n").arg(path),
                      OutputKind::Text);
        return std::nullopt;
    }

    std::shared_ptr<CXScript> released; // let go outside the lock
    {
        std::lock_guard lock(m_mutex);
        // operator[] makes an empty slot for a new path, which is filled in just below. Keys are
        // resolved, cleaned paths, so two spellings share an entry only when resolve makes them
        // equal.
        std::shared_ptr<HandlerEntry> &entry = m_entries[fetched.path];
        if (!entry) {
            entry = std::make_shared<HandlerEntry>();
            entry->path = fetched.path;
        }
        // A pending reload drops the old instance here. It is moved into `released`, so it is
        // destroyed only after the lock is gone.
        if (entry->reload) {
            released = std::move(entry->instance);
            entry->reset();
        }
        fetched.entry = entry;
        fetched.script = entry->instance;
    }

    // While the lock was released, another thread may have stored an instance for the same path.
    // The first one stored stays in the entry, and this call still uses the one it loaded itself.
    if (!fetched.script) {
        // Loading runs the global code, which may itself call handler scripts: no lock meanwhile.
        fetched.script = loadInstance(fetched.path);
        fetched.recreated = true;
        std::lock_guard lock(m_mutex);
        if (!fetched.script)
            fetched.entry->reset();
        else if (!fetched.entry->instance)
            fetched.entry->instance = fetched.script;
    } else if (!fetched.script->isOnEngineThread()) {
        // Loaded on another thread: its engine is not usable here, so this call gets an instance of its own.
        fetched.script = loadInstance(fetched.path);
    }
    // A failed load still returns a Fetched with a null script. Callers can thus tell an
    // unloadable file (null script) from an invalid path (nullopt).
    if (!fetched.script)
        return fetched;
    fetched.script->clearInterrupted();
    return fetched;
}

// True only when the entry point is known to be absent. The lookup runs with the lock released,
// and its outcome is then stored under the lock.
bool ScriptHandlerCache::isKnownMissing(const Fetched &fetched, EntryPoint entryPoint)
{
    HandlerEntry::Lookup state;
    {
        std::lock_guard lock(m_mutex);
        HandlerEntry::Lookup &slot = fetched.entry->slot(entryPoint);
        // A new instance may define DoUpdate where the old one did not.
        if (entryPoint == EntryPoint::DoUpdate && fetched.recreated)
            slot = HandlerEntry::Lookup::NotLookedUp;
        state = slot;
    }
    // Found and Missing are cached answers; only NotLookedUp asks the script.
    if (state != HandlerEntry::Lookup::NotLookedUp)
        return state == HandlerEntry::Lookup::Missing;

    const bool found = fetched.script->hasFunction(entryPointName(entryPoint));
    std::lock_guard lock(m_mutex);
    HandlerEntry::Lookup &slot = fetched.entry->slot(entryPoint);
    // Only DoUpdate records Missing. For the other entry points a missing function leaves the slot
    // NotLookedUp, and for DoCommand that makes invoke drop the entry, so the file loads afresh
    // next time.
    if (found)
        slot = HandlerEntry::Lookup::Found;
    else if (entryPoint == EntryPoint::DoUpdate)
        slot = HandlerEntry::Lookup::Missing; // not looked up again until the script is reloaded
    return !found;
}

HandlerResult ScriptHandlerCache::invoke(EntryPoint entryPoint, const QString &path,
                                         std::span<const ScriptValue> arguments)
{
    // During clean-up no handler runs and nothing is loaded, so the cache emptied by cleanUp stays
    // empty.
    if (m_environment.isCleaningUp())
        return {};
    const std::optional<Fetched> fetched = fetch(path);
    if (!fetched)
        return {};

    ScriptCall call;
    // When the script did not load or the entry point is known to be missing, the call is skipped
    // and the default ScriptCall becomes the result.
    if (fetched->script && !isKnownMissing(*fetched, entryPoint)) {
        bool reportErrors = true;
        if (entryPoint == EntryPoint::DoUpdate) {
            std::lock_guard lock(m_mutex);
            reportErrors = !fetched->entry->doUpdateErrorReported;
        }
        if (entryPoint == EntryPoint::DoCommand)
            ++m_environment.synchronousCommands();
        call = fetched->script->call(entryPointName(entryPoint), arguments, reportErrors);
        if (entryPoint == EntryPoint::DoCommand)
            --m_environment.synchronousCommands();
        // Only a call that was made and then failed sets the flag. From then on DoUpdate runs
        // without error reports until reset() clears the flag on reload.
        if (entryPoint == EntryPoint::DoUpdate && call.made && !call.succeeded) {
            std::lock_guard lock(m_mutex);
            fetched->entry->doUpdateErrorReported = true;
        }
    }

    if (entryPoint == EntryPoint::DoCommand) {
        // A script without DoCommand (or one that did not load) is not kept: the next attempt loads it afresh.
        std::shared_ptr<HandlerEntry> dropped;
        std::lock_guard lock(m_mutex);
        // The entry is erased only while the map still holds this same entry, so an entry that
        // another thread replaced meanwhile stays in place.
        if (fetched->entry->slot(EntryPoint::DoCommand) == HandlerEntry::Lookup::NotLookedUp) {
            const auto found = m_entries.find(fetched->path);
            if (found != m_entries.end() && found->second == fetched->entry) {
                dropped = std::move(found->second);
                m_entries.erase(found);
            }
        }
    }
    // Succeeds only when the call was made and succeeded; the value is moved out in either case.
    return {call.made && call.succeeded, std::move(call.result)};
}

bool ScriptHandlerCache::doCommand(const QString &path, int commandId, const ScriptValue &commandData)
{
    const ScriptValue arguments[] = {ScriptValue(commandId), commandData};
    return invoke(EntryPoint::DoCommand, path, arguments).succeeded;
}

bool ScriptHandlerCache::doUpdate(const QString &path, const ScriptObjectPtr &commandState)
{
    const ScriptValue argument(commandState);
    return invoke(EntryPoint::DoUpdate, path, std::span(&argument, 1)).succeeded;
}

HandlerResult ScriptHandlerCache::onEvent(const QString &path, std::span<const ScriptValue> arguments)
{
    // Passes at most the first three arguments; any beyond those are dropped.
    HandlerResult result = invoke(EntryPoint::OnEvent, path, arguments.first(qMin<std::size_t>(arguments.size(), 3)));
    if (returnedNothing(result)) {
        // The box names the resolved path, and the result is still returned unchanged.
        m_environment.ask(QStringLiteral("Error: the onEvent() function in script \"") + resolve(path)
                              + QStringLiteral("\" did not return a result. \nonEvent() handlers must return true if "
                                               "they handled the event and false otherwise"),
                          PromptButtons::Ok);
    }
    return result;
}

bool ScriptHandlerCache::onNotify(const QString &path, std::span<const ScriptValue> arguments)
{
    // Passes at most the first two arguments.
    return invoke(EntryPoint::OnNotify, path, arguments.first(qMin<std::size_t>(arguments.size(), 2))).succeeded;
}

HandlerResult ScriptHandlerCache::onClick(const QString &path, const QString &lineText,
                                          const ScriptObjectPtr &association)
{
    const ScriptValue arguments[] = {ScriptValue(lineText), ScriptValue(association)};
    return invoke(EntryPoint::OnClick, path, arguments);
}

bool ScriptHandlerCache::defines(const QString &path, EntryPoint entryPoint)
{
    if (m_environment.isCleaningUp())
        return false;
    const std::optional<Fetched> fetched = fetch(path);
    // Also false when the path is invalid or the script fails to load.
    return fetched && fetched->script && !isKnownMissing(*fetched, entryPoint);
}

HandlerResult ScriptHandlerCache::callFunction(const QString &path, const QString &name,
                                               std::span<const ScriptValue> arguments, bool checkResult)
{
    if (m_environment.isCleaningUp())
        return {};
    const std::optional<Fetched> fetched = fetch(path);
    if (!fetched || !fetched->script)
        return {};
    // Arbitrary names have no lookup slot, so every call goes to the script itself.
    ScriptCall call = fetched->script->call(name, arguments);
    HandlerResult result{call.made && call.succeeded, std::move(call.result)};
    if (checkResult && returnedNothing(result))
        m_environment.ask(QStringLiteral("Warning: ") + name + QStringLiteral(" function in script \"") + fetched->path
                              + QStringLiteral("\" did not return a result."),
                          PromptButtons::Ok);
    return result;
}

ScriptValue ScriptHandlerCache::scriptObject(const QString &path)
{
    if (m_environment.isCleaningUp())
        return {};
    const std::optional<Fetched> fetched = fetch(path);
    return fetched && fetched->script ? fetched->script->globalNamespace() : ScriptValue();
}

void ScriptHandlerCache::invalidate(const QString &path)
{
    // When the file no longer resolves, the key falls back to the cleaned path as given. That
    // matches only an entry whose key was that same absolute path.
    QString key = resolve(path);
    if (key.isEmpty())
        key = QDir::cleanPath(QString(path).replace(u'\\', u'/'));
    std::shared_ptr<CXScript> released;
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key);
    if (found == m_entries.end())
        return;
    // The entry is reset rather than erased. It stays with no instance, so the next fetch loads
    // the file again.
    released = std::move(found->second->instance);
    found->second->reset();
}

bool ScriptHandlerCache::contains(const QString &path) const
{
    const QString key = resolve(path);
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.find(key);
    // True only when an instance is loaded, not merely when an entry exists.
    return found != m_entries.end() && found->second->instance;
}

void ScriptHandlerCache::clear()
{
    // Entries are swapped into a local declared before the lock, so their instances are destroyed
    // after the lock is released.
    std::map<QString, std::shared_ptr<HandlerEntry>> released;
    std::lock_guard lock(m_mutex);
    released.swap(m_entries);
}

} // namespace tovan
