#pragma once

#include "platform/ScriptValue.h"

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <span>

namespace tovan {

class CXScript;
class ScriptEnvironment;

// The entry points a handler script is called through.
enum class EntryPoint { DoCommand, DoUpdate, OnEvent, OnNotify, OnClick };

// One cached handler script. Each entry point has a slot of its own recording whether the loaded instance
// defines it.
struct HandlerEntry
{
    enum class Lookup : unsigned char { NotLookedUp, Found, Missing };

    QString path;
    bool reload = false;                  // the next use loads the file again
    std::shared_ptr<CXScript> instance;
    std::array<Lookup, 5> entryPoints{};  // by EntryPoint
    bool doUpdateErrorReported = false;   // a failing DoUpdate is reported once per load

    Lookup &slot(EntryPoint entryPoint) { return entryPoints[std::size_t(entryPoint)]; }
    // Releases the instance and forgets what was looked up.
    void reset();
};

// The outcome of a handler call that returns a value.
struct HandlerResult
{
    bool succeeded = false;
    ScriptValue value;
};

// The process-wide cache of handler scripts, by exact path: each is loaded once, its global code run once, and its
// entry points then called any number of times on the calling thread. Safe to use from any thread; the lock is held
// only around the map and never while a script runs, and a call keeps its instance alive even if the entry is
// reset meanwhile.
class ScriptHandlerCache
{
public:
    explicit ScriptHandlerCache(ScriptEnvironment &environment);
    ~ScriptHandlerCache();

    // The file a handler path names: an absolute path as it stands; any other, and one that begins with a
    // separator, below the Tools folder. Backslashes are separators. Empty when no such file exists.
    QString resolve(const QString &path) const;

    bool doCommand(const QString &path, int commandId, const ScriptValue &commandData);
    bool doUpdate(const QString &path, const ScriptObjectPtr &commandState);
    // OnEvent: a call that returned nothing shows the "did not return a result" message box.
    HandlerResult onEvent(const QString &path, std::span<const ScriptValue> arguments);
    bool onNotify(const QString &path, std::span<const ScriptValue> arguments);
    // OnClick(lineText, association); the caller reads the association's key and value afterwards.
    HandlerResult onClick(const QString &path, const QString &lineText, const ScriptObjectPtr &association);
    // Whether the script (loaded when needed) defines the entry point.
    bool defines(const QString &path, EntryPoint entryPoint);
    // A named function; with `checkResult` a call that returned nothing shows a warning box.
    HandlerResult callFunction(const QString &path, const QString &name, std::span<const ScriptValue> arguments,
                               bool checkResult = false);
    // The global namespace of the cached script (loading it when needed); empty when it does not load.
    ScriptValue scriptObject(const QString &path);

    // The file changed: the next use loads it again.
    void invalidate(const QString &path);
    bool contains(const QString &path) const;
    // Releases every entry and its instance (clean-up).
    void clear();

private:
    struct Fetched {
        std::shared_ptr<HandlerEntry> entry;
        std::shared_ptr<CXScript> script;
        QString path;
        bool recreated = false;
    };

    std::optional<Fetched> fetch(const QString &path);
    std::shared_ptr<CXScript> loadInstance(const QString &path);
    HandlerResult invoke(EntryPoint entryPoint, const QString &path, std::span<const ScriptValue> arguments);
    bool isKnownMissing(const Fetched &fetched, EntryPoint entryPoint);

    ScriptEnvironment &m_environment;
    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<HandlerEntry>> m_entries;
};

} // namespace tovan
