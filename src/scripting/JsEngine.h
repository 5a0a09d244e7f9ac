#pragma once

#include "platform/ScriptValue.h"
#include "scripting/ScriptEngine.h"

#include <QJSEngine>
#include <QJSValue>
#include <QObject>

#include <optional>
#include <span>
#include <vector>

namespace tovan {

class JsEngine;
class ScriptClass;
class ScriptDispatcher;

// A script object as one engine holds it: the engine owns the handle and drops it (and its reference) on
// collection. The Proxy that scripts see sends every member access here.
class JsObjectHandle : public QObject
{
    Q_OBJECT
public:
    JsObjectHandle(JsEngine &engine, ScriptObjectPtr object, const ScriptClass &scriptClass);

    const ScriptObjectPtr &object() const { return m_object; }

    Q_INVOKABLE QJSValue callMember(int member, const QJSValue &arguments);
    Q_INVOKABLE QJSValue callMember0(int member);
    Q_INVOKABLE QJSValue callMember1(int member, const QJSValue &first);
    Q_INVOKABLE QJSValue callMember2(int member, const QJSValue &first, const QJSValue &second);
    Q_INVOKABLE QJSValue readMember(int member);
    Q_INVOKABLE void writeMember(int member, const QJSValue &value);

private:
    QJSValue call(int member, std::span<const ScriptValue> arguments);

    JsEngine &m_engine;
    ScriptObjectPtr m_object;
    const ScriptClass &m_scriptClass;
};

// The classes an engine has met, by the id the adapter knows them by; the adapter asks it about member names.
class JsClassDirectory : public QObject
{
    Q_OBJECT
public:
    int idOf(const ScriptClass &scriptClass);
    // Member index times 4 plus its kind (0 method, 1 read-only, 2 read-write); -1 when the class has no such member.
    Q_INVOKABLE int findMember(int classId, const QString &name) const;

private:
    QHash<const ScriptClass *, int> m_ids;
    std::vector<const ScriptClass *> m_classes;
};

// A JavaScript value handed to the IDE: a function, an array or a plain object. It goes back into its own engine
// as the same value; it must only be used on that engine's thread.
class JsValueObject final : public EngineValueObject
{
public:
    JsValueObject(JsEngine &engine, QJSValue value);
    const QJSValue &value() const { return m_value; }

    bool isCallable() const override { return m_value.isCallable(); }
    ScriptEngine::CallOutcome callValue(std::span<const ScriptValue> arguments) const override;

private:
    JsEngine &m_jsEngine;
    QJSValue m_value;
};

// The JavaScript engine of one script instance or one worker thread: QJSEngine with script objects exposed as
// Proxies over the dispatcher. Create, use and destroy it on one thread.
class JsEngine final : public ScriptEngine
{
public:
    explicit JsEngine(const ScriptDispatcher &dispatcher);
    ~JsEngine() override;

    void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers) override;
    std::optional<ScriptFailure> evaluate(const QString &text, const QString &fileName, int line) override;
    bool hasFunction(const QString &name) const override;
    CallOutcome call(const QString &name, std::span<const ScriptValue> arguments) override;
    ScriptValue globalNamespace() override;
    void interrupt() override { m_engine.setInterrupted(true); }
    void clearInterrupt() override { m_engine.setInterrupted(false); }
    void releaseDroppedObjects() override;
    void close() override { m_state = State::Closed; }
    State state() const override { return m_state; }

    // Calls a JavaScript function value with the given arguments.
    CallOutcome callFunction(const QJSValue &function, std::span<const ScriptValue> arguments);

    ScriptValue fromJs(const QJSValue &value);
    QJSValue toJs(const ScriptValue &value);

    QJSEngine &qjsEngine() { return m_engine; }
    // Raises a dispatcher error as a JavaScript exception carrying its code and description.
    void raise(const ScriptError &error);
    int classId(const ScriptClass &scriptClass);

private:
    QJSValue wrap(const ScriptObjectPtr &object);
    ScriptFailure failureOf(const QJSValue &error, const QStringList &stackTrace) const;

    State m_state = State::Connected;
    JsClassDirectory m_classDirectory; // outlives the engine that refers to it
    QJSEngine m_engine;
    QJSValue m_adapter;   // wrap, handleOf, setGlobalMembers
    QJSValue m_wrap;
    QJSValue m_handleOf;
    bool m_handedOutResources = false;
};

} // namespace tovan
