#pragma once

#include "scripting/ScriptEngine.h"

#include <atomic>
#include <string>
#include <unordered_map>

struct interpreter;
struct sv;

namespace tovan {

class ScriptClass;

// A Perl script's engine: an embedded libperl interpreter of its own. Script objects are blessed references whose
// AUTOLOAD goes through the dispatcher; the members of the global-members item answer unknown functions of `main`.
// Stop sets the interpreter's pending-signal flag, which its run loop checks between steps.
class PerlEngine final : public ScriptEngine
{
public:
    // Null when no interpreter can be made, or after the runtime was ended.
    static std::unique_ptr<PerlEngine> create(const ScriptDispatcher &dispatcher);
    ~PerlEngine() override;

    void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers) override;
    std::optional<ScriptFailure> evaluate(const QString &text, const QString &fileName, int line) override;
    bool hasFunction(const QString &name) const override;
    CallOutcome call(const QString &name, std::span<const ScriptValue> arguments) override;
    ScriptValue globalNamespace() override;
    void interrupt() override;
    void clearInterrupt() override;
    void close() override;
    State state() const override { return m_state; }

    // Calls a Perl code reference of this interpreter.
    CallOutcome callValue(sv *function, std::span<const ScriptValue> arguments);
    // Member codes by name per class, as the scripts spell them: index times 4 plus the kind, -1 when missing.
    int memberCode(const ScriptClass &scriptClass, const char *name, std::size_t length);

    interpreter *perl() const { return m_perl; }
    bool isInterrupted() const { return m_interrupted.load(); }
    sv *globalMembers() const { return m_globalMembers; }

    // After every engine has gone: the process-wide part of the runtime ends once.
    static void finalizeRuntime();

private:
    class Entry;

    explicit PerlEngine(const ScriptDispatcher &dispatcher);

    interpreter *m_perl = nullptr;
    sv *m_globalMembers = nullptr;
    std::atomic<bool> m_interrupted = false;
    State m_state = State::Connected;
    std::unordered_map<const ScriptClass *, std::unordered_map<std::string, int>> m_memberCodes;
};

} // namespace tovan
