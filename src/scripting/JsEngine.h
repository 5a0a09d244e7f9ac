#pragma once

#include "platform/ScriptValue.h"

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

// What an engine reports when a script text is rejected or a call ends in an exception.
struct ScriptFailure
{
    int code = 0;          // 1000 for errors raised by script objects, 0 for the engine's own
    QString description;
    QString fileName;      // as the text was given to the engine
    int line = 0;          // file line
    int column = 0;        // 1-based; 0 when the engine does not know it
    bool syntaxError = false; // the engine rejected the text
};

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
class JsValueObject final : public ScriptObject
{
public:
    JsValueObject(const JsEngine *engine, QJSValue value) : m_engine(engine), m_value(std::move(value)) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    const JsEngine *engine() const { return m_engine; }
    const QJSValue &value() const { return m_value; }

private:
    const JsEngine *m_engine;
    QJSValue m_value;
};

// The JavaScript engine of one script instance or one worker thread: QJSEngine with script objects exposed as
// Proxies over the dispatcher. Create, use and destroy it on one thread.
class JsEngine
{
public:
    explicit JsEngine(const ScriptDispatcher &dispatcher);
    ~JsEngine();
    JsEngine(const JsEngine &) = delete;
    JsEngine &operator=(const JsEngine &) = delete;

    // Publishes an object under a global name; with `globalMembers` its members are also reachable as globals.
    void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers);

    // Runs a script text as global code; `line` is the file line of its first line.
    std::optional<ScriptFailure> evaluate(const QString &text, const QString &fileName, int line);

    bool hasFunction(const QString &name) const;
    struct CallOutcome {
        ScriptValue result;
        std::optional<ScriptFailure> failure;
    };
    // Calls a global function; a missing function is a failure without description.
    CallOutcome call(const QString &name, std::span<const ScriptValue> arguments);
    // The script's global namespace, its functions and variables, as an object for other scripts.
    ScriptValue globalNamespace();

    // Safe from any thread: stops the running script at its next step.
    void interrupt() { m_engine.setInterrupted(true); }
    void clearInterrupt() { m_engine.setInterrupted(false); }

    // Releases the objects that scripts dropped, when a call handed out objects that hold resources.
    void releaseDroppedObjects();

    ScriptValue fromJs(const QJSValue &value);
    QJSValue toJs(const ScriptValue &value);

    QJSEngine &qjsEngine() { return m_engine; }
    const ScriptDispatcher &dispatcher() const { return m_dispatcher; }
    // Raises a dispatcher error as a JavaScript exception carrying its code and description.
    void raise(const ScriptError &error);
    int classId(const ScriptClass &scriptClass);

private:
    QJSValue wrap(const ScriptObjectPtr &object);
    ScriptFailure failureOf(const QJSValue &error, const QStringList &stackTrace) const;

    const ScriptDispatcher &m_dispatcher;
    JsClassDirectory m_classDirectory; // outlives the engine that refers to it
    QJSEngine m_engine;
    QJSValue m_adapter;   // wrap, handleOf, setGlobalMembers
    QJSValue m_wrap;
    QJSValue m_handleOf;
    bool m_handedOutResources = false;
};

} // namespace tovan
