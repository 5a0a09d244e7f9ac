/*
 * Brings script objects into a QJSEngine. A JavaScript adapter, evaluated once in the constructor,
 * wraps each C++ object's JsObjectHandle. The wrapper's prototype chain asks JsClassDirectory for
 * member codes and calls back into the handle for calls, reads and writes. Each handle forwards to
 * the dispatcher, converts values with toJs and fromJs, and turns dispatcher errors into thrown
 * exceptions through raise. evaluate and callFunction run script code; failureOf turns its
 * exceptions into ScriptFailure, placed at the innermost frame outside the adapter. Script values
 * that are not wrapped objects come back as JsValueObject, so C++ can hand them back or call them.
 */
#include "JsEngine.h"

#include "scripting/ScriptDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJSManagedValue>
#include <QUrl>

#include <vector>

namespace tovan {

namespace {

// The whole engine-side adapter: Proxies whose traps ask the object's handle. Member lookups are cached per class
// and name as the dispatcher answered them, so a repeated access costs one trip into C++.
const char adapterSource[] = R"JS(
(function (global, directory) {
    'use strict';
    // Only the adapter knows this key, so no script can reach a handle through it.
    const handleKey = Symbol('handle');
    const classes = [];
    function memberOf(classId, name) {
        let table = classes[classId];
        if (table === undefined)
            table = classes[classId] = new Map();
        let found = table.get(name);
        if (found === undefined) {
            found = directory.findMember(classId, name);
            table.set(name, found);
        }
        return found;
    }
    // Objects of one class share one chain, so wrapping an object costs one small object and no lookups: the
    // members reach the object's handle through the receiver. The global object's chain is bound to its handle,
    // since a global member is called without a receiver.
    const chains = [];
    // Calls with up to two arguments, the common case, pass them without building anything on the script heap:
    // the parameters are named, since an arguments object would be made on every call. Trailing undefined
    // arguments count as left out, as an omitted argument and an empty one both mean "missing" to every member.
    // No member takes more than the sixteen named here.
    function method(boundHandle, index) {
        return function (a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p) {
            const handle = boundHandle || this[handleKey];
            if (c === undefined && d === undefined && e === undefined && f === undefined && g === undefined
                && h === undefined && i === undefined && j === undefined && k === undefined && l === undefined
                && m === undefined && n === undefined && o === undefined && p === undefined) {
                if (b !== undefined)
                    return handle.callMember2(index, a, b);
                return a !== undefined ? handle.callMember1(index, a) : handle.callMember0(index);
            }
            const all = [a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p];
            let count = all.length;
            while (all[count - 1] === undefined)
                --count;
            all.length = count;
            return handle.callMember(index, all);
        };
    }
    // An object is a chain: what the script holds, then the members found so far under the names the script
    // used, then a Proxy that asks the dispatcher about every other name. Found members stay as accessors that
    // still call the dispatcher each time; only the lookup is remembered. Behind the global object a name found
    // nowhere is the usual ReferenceError, so a misspelt variable fails where it is read (typeof still answers).
    function memberChain(boundHandle, classId, fallback, unknownNamesThrow) {
        const found = Object.create(new Proxy(fallback, {
            get(target, name, receiver) {
                const code = typeof name === 'string' ? memberOf(classId, name) : -1;
                if (code < 0) {
                    if (unknownNamesThrow && typeof name === 'string' && !Reflect.has(target, name))
                        throw new ReferenceError(name + ' is not defined');
                    return Reflect.get(target, name, receiver);
                }
                const index = code >> 2;
                if ((code & 3) === 0) {
                    // A plain value, the fastest to reach; like any method it cannot be assigned.
                    const call = method(boundHandle, index);
                    Object.defineProperty(found, name, { value: call, configurable: true });
                    return call;
                }
                Object.defineProperty(found, name, {
                    get() { return (boundHandle || this[handleKey]).readMember(index); },
                    set(value) { (boundHandle || this[handleKey]).writeMember(index, value); },
                    configurable: true
                });
                return (boundHandle || receiver[handleKey]).readMember(index);
            },
            set(target, name, value, receiver) {
                const code = typeof name === 'string' ? memberOf(classId, name) : -1;
                if (code < 0)
                    return Reflect.set(target, name, value, receiver);
                (boundHandle || receiver[handleKey]).writeMember(code >> 2, value);
                return true;
            },
            has(target, name) {
                return (typeof name === 'string' && memberOf(classId, name) >= 0) || Reflect.has(target, name);
            }
        }));
        return found;
    }
    return {
        wrap(handle, classId) {
            let chain = chains[classId];
            if (chain === undefined)
                chain = chains[classId] = memberChain(null, classId, Object.create(Object.prototype));
            const object = Object.create(chain);
            Object.defineProperty(object, handleKey, { value: handle });
            return object;
        },
        handleOf(value) {
            return typeof value === 'object' && value !== null ? value[handleKey] : undefined;
        },
        // Names the global object cannot resolve are looked up among the object's members.
        setGlobalMembers(handle, classId) {
            Object.setPrototypeOf(global,
                                  memberChain(handle, classId, Object.create(Object.getPrototypeOf(global)), true));
        }
    };
})
)JS";

// The name the adapter is evaluated under; failureOf uses it to skip the adapter's own frames.
constexpr char adapterFileName[] = "tovan-script-adapter";

// The one shared class for objects whose class the dispatcher does not know.
const ScriptClass &bareClass()
{
    static const ScriptClass bare({});
    return bare;
}

// Packs the member index with its kind in the low two bits, the form the adapter reads back with
// code >> 2 and code & 3. Index 5 as a read-write property gives 22, which reads back as index 5,
// kind 2. Kind 0, a method, becomes a plain function value in the adapter; kinds 1 and 2 become
// accessors. An unknown kind gives -1, which the adapter treats like a name it did not find.
int memberCode(int index, MemberKind kind)
{
    switch (kind) {
    case MemberKind::Method:
        return index * 4;
    case MemberKind::ReadOnlyProperty:
        return index * 4 + 1;
    case MemberKind::ReadWriteProperty:
        return index * 4 + 2;
    }
    return -1;
}

// Reads the length, then converts each element through the engine, so holes and undefined elements
// become empty values.
std::vector<ScriptValue> argumentList(JsEngine &engine, const QJSValue &array)
{
    const int count = array.property(QStringLiteral("length")).toInt();
    std::vector<ScriptValue> values;
    values.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index)
        values.push_back(engine.fromJs(array.property(quint32(index))));
    return values;
}

} // namespace

// The handle keeps the object alive through its shared pointer for as long as the engine keeps the
// handle.
JsObjectHandle::JsObjectHandle(JsEngine &engine, ScriptObjectPtr object, const ScriptClass &scriptClass)
    : m_engine(engine), m_object(std::move(object)), m_scriptClass(scriptClass)
{
}

// Reached only with three or more arguments, after the adapter has dropped trailing undefined
// ones.
QJSValue JsObjectHandle::callMember(int member, const QJSValue &arguments)
{
    return call(member, argumentList(m_engine, arguments));
}

QJSValue JsObjectHandle::callMember0(int member)
{
    // No arguments, no array is built; callMember1 and callMember2 likewise convert straight into
    // a small stack array.
    return call(member, {});
}

QJSValue JsObjectHandle::callMember1(int member, const QJSValue &first)
{
    const ScriptValue values[] = {m_engine.fromJs(first)};
    return call(member, values);
}

QJSValue JsObjectHandle::callMember2(int member, const QJSValue &first, const QJSValue &second)
{
    const ScriptValue values[] = {m_engine.fromJs(first), m_engine.fromJs(second)};
    return call(member, values);
}

// An error is thrown into the engine and undefined is returned; the script sees the throw, not the
// value.
QJSValue JsObjectHandle::call(int member, std::span<const ScriptValue> arguments)
{
    const ScriptResult<ScriptValue> result =
        m_engine.dispatcher().dispatch(*m_object, m_scriptClass, member, MemberAccess::Call, arguments);
    if (result.isError()) {
        m_engine.raise(result.error());
        return {};
    }
    return m_engine.toJs(result.value());
}

QJSValue JsObjectHandle::readMember(int member)
{
    const ScriptResult<ScriptValue> result =
        m_engine.dispatcher().dispatch(*m_object, m_scriptClass, member, MemberAccess::Get, {});
    if (result.isError()) {
        m_engine.raise(result.error());
        return {};
    }
    return m_engine.toJs(result.value());
}

// A write gives the script nothing back; only an error is raised.
void JsObjectHandle::writeMember(int member, const QJSValue &value)
{
    const ScriptValue argument = m_engine.fromJs(value);
    const ScriptResult<ScriptValue> result = m_engine.dispatcher().dispatch(
        *m_object, m_scriptClass, member, MemberAccess::Put, std::span<const ScriptValue>(&argument, 1));
    if (result.isError())
        m_engine.raise(result.error());
}

// Ids are given out in order of first use and keyed by the class's address, so each registered
// ScriptClass must outlive the directory. The same class always gets the same id, and the adapter
// uses that id to index its per-class lookup caches and shared chains.
int JsClassDirectory::idOf(const ScriptClass &scriptClass)
{
    const auto found = m_ids.constFind(&scriptClass);
    if (found != m_ids.cend())
        return found.value();
    const int id = int(m_classes.size());
    m_ids.insert(&scriptClass, id);
    m_classes.push_back(&scriptClass);
    return id;
}

int JsClassDirectory::findMember(int classId, const QString &name) const
{
    // An id out of range answers as an unknown name instead of failing.
    if (classId < 0 || std::size_t(classId) >= m_classes.size())
        return -1;
    const ScriptClass &scriptClass = *m_classes[std::size_t(classId)];
    const std::optional<int> index = scriptClass.find(name);
    return index ? memberCode(*index, scriptClass.member(*index).kind) : -1;
}

JsValueObject::JsValueObject(JsEngine &engine, QJSValue value)
    : EngineValueObject(engine), m_jsEngine(engine), m_value(std::move(value))
{
}

ScriptEngine::CallOutcome JsValueObject::callValue(std::span<const ScriptValue> arguments) const
{
    // When canCallHere refuses, the call fails with an empty failure and the function does not
    // run.
    if (!canCallHere())
        return {{}, ScriptFailure{}};
    return m_jsEngine.callFunction(m_value, arguments);
}

JsEngine::JsEngine(const ScriptDispatcher &dispatcher) : ScriptEngine(dispatcher)
{
    // The directory is a member of this engine, so the script engine must not delete it when its
    // wrapper is collected.
    QJSEngine::setObjectOwnership(&m_classDirectory, QJSEngine::CppOwnership);
    const QJSValue makeAdapter =
        m_engine.evaluate(QString::fromLatin1(adapterSource), QString::fromLatin1(adapterFileName));
    // The adapter is a function of the global object and the directory. Its result holds wrap,
    // handleOf and setGlobalMembers, and the first two are kept for every wrap and unwrap.
    m_adapter = makeAdapter.call({m_engine.globalObject(), m_engine.newQObject(&m_classDirectory)});
    m_wrap = m_adapter.property(QStringLiteral("wrap"));
    m_handleOf = m_adapter.property(QStringLiteral("handleOf"));
}

JsEngine::~JsEngine() = default;

void JsEngine::addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers)
{
    const QJSValue proxy = wrap(object);
    m_engine.globalObject().setProperty(name, proxy);
    // With globalMembers, the object's members become reachable as bare names. The adapter binds a
    // chain to this handle and puts it behind the global object, and names found nowhere then
    // throw ReferenceError.
    if (globalMembers)
        m_adapter.property(QStringLiteral("setGlobalMembers"))
            .call({m_handleOf.call({proxy}), QJSValue(classId(*dispatcher().classOf(*object)))});
}

int JsEngine::classId(const ScriptClass &scriptClass)
{
    return m_classDirectory.idOf(scriptClass);
}

QJSValue JsEngine::wrap(const ScriptObjectPtr &object)
{
    const ScriptClass *registered = dispatcher().classOf(*object);
    const ScriptClass &scriptClass = registered ? *registered : bareClass();
    // Noted so that releaseDroppedObjects collects garbage only after objects holding resources
    // were handed out.
    if (scriptClass.holdsResources())
        m_handedOutResources = true;
    // The engine owns the handle: it is deleted when the Proxy is collected, releasing the object.
    QJSValue handle = m_engine.newQObject(new JsObjectHandle(*this, object, scriptClass));
    // The adapter reuses one prototype chain per class id, so wrapping makes one small object that
    // holds the handle under a symbol only the adapter knows.
    return m_wrap.call({handle, QJSValue(classId(scriptClass))});
}

QJSValue JsEngine::toJs(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Empty:
    case Kind::Missing:
    case Kind::Error:
        // Empty, Missing and Error all become undefined.
        return QJSValue(QJSValue::UndefinedValue);
    case Kind::Null:
        return QJSValue(QJSValue::NullValue);
    case Kind::Boolean:
        return QJSValue(value.integerPayload() != 0);
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Byte:
        return QJSValue(int(value.integerPayload()));
    case Kind::Currency:
        // Currency is an integer scaled by 10000: a payload of 12345 becomes 1.2345.
        return QJSValue(double(value.integerPayload()) / 10000.0);
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return QJSValue(value.floatPayload());
    case Kind::String:
        return QJSValue(value.stringPayload());
    case Kind::Object: {
        const ScriptObjectPtr object = value.object();
        if (!object)
            return QJSValue(QJSValue::NullValue);
        // A script value that left through fromJs comes back as itself when it returns to the same
        // engine, not as a wrapper around it.
        if (auto *jsValue = dynamic_cast<const JsValueObject *>(object.get()); jsValue && jsValue->engine() == this)
            return jsValue->value();
        return wrap(object);
    }
    }
    // Reached only for a kind the switch does not list; gives undefined.
    return {};
}

ScriptValue JsEngine::fromJs(const QJSValue &value)
{
    // undefined becomes the empty value and null the null value, mirroring toJs.
    if (value.isUndefined())
        return {};
    if (value.isNull())
        return ScriptValue::null();
    if (value.isBool())
        return ScriptValue(value.toBool());
    if (value.isNumber()) {
        const double number = value.toNumber();
        // A number equal to its int conversion becomes an integer: 3.0 gives 3, while 2.5 stays a
        // double. -0 also stays a double, so its sign survives.
        const int integer = int(number);
        if (double(integer) == number && !(number == 0.0 && std::signbit(number)))
            return ScriptValue(integer);
        return ScriptValue(number);
    }
    if (value.isString())
        return ScriptValue(value.toString());
    // handleOf reads the adapter's private symbol, so only objects made by wrap give a handle;
    // their C++ object comes back unwrapped.
    if (auto *handle = qobject_cast<JsObjectHandle *>(m_handleOf.call({value}).toQObject()))
        return ScriptValue(handle->object());
    // Anything else, such as functions, arrays and plain objects, is kept as a value object tied
    // to this engine.
    return ScriptValue(ScriptObjectPtr(std::make_shared<JsValueObject>(*this, value)));
}

void JsEngine::raise(const ScriptError &error)
{
    // number and description are set so that failureOf can read the code and text back when the
    // exception reaches C++.
    QJSValue exception = m_engine.newErrorObject(QJSValue::GenericError, error.description);
    exception.setProperty(QStringLiteral("number"), error.code);
    exception.setProperty(QStringLiteral("description"), error.description);
    m_engine.throwError(exception);
}

ScriptFailure JsEngine::failureOf(const QJSValue &error, const QStringList &stackTrace) const
{
    ScriptFailure failure;
    const QJSValue number = error.property(QStringLiteral("number"));
    // Only an Error with a numeric number property, as raise makes it, gives a code. Anything else
    // that was thrown keeps only its string form.
    if (error.isError() && number.isNumber()) {
        failure.code = number.toInt();
        failure.description = error.property(QStringLiteral("description")).toString();
    } else {
        failure.description = error.toString();
    }

    // The place is the innermost frame in script code: an error raised by a script object is thrown inside the
    // adapter, one frame further in. Frames of a thrown exception read "function:line:column:file"; those of an
    // error's stack "function@file:line".
    struct Frame {
        QString file;
        int line = 0;
        int column = 0;
    };
    std::vector<Frame> frames;
    for (const QString &entry : stackTrace) {
        const QStringList parts = entry.split(u':');
        if (parts.size() >= 4)
            frames.push_back({parts.mid(3).join(u':'), parts[1].toInt(), qMax(0, parts[2].toInt())});
    }
    // The error's own stack is read only when the trace gave no frames.
    if (frames.empty() && error.isError()) {
        const QStringList entries = error.property(QStringLiteral("stack")).toString().split(u'\n', Qt::SkipEmptyParts);
        for (const QString &entry : entries) {
            const QString place = entry.mid(entry.indexOf(u'@') + 1);
            const qsizetype colon = place.lastIndexOf(u':');
            if (colon > 0)
                frames.push_back({place.left(colon), place.mid(colon + 1).toInt(), 0});
        }
    }
    for (const Frame &frame : frames) {
        // Frames in the adapter are skipped, so the first frame left is where the script touched
        // the member.
        if (frame.file.endsWith(QLatin1StringView(adapterFileName)))
            continue;
        const QUrl url(frame.file);
        // file URLs become local paths and other names stay as they are. When every frame is in
        // the adapter, no place is set.
        failure.fileName = url.isLocalFile() ? url.toLocalFile() : frame.file;
        failure.line = frame.line;
        failure.column = frame.column;
        break;
    }
    return failure;
}

std::optional<ScriptFailure> JsEngine::evaluate(const QString &text, const QString &fileName, int line)
{
    QStringList stackTrace;
    const QJSValue result = m_engine.evaluate(text, fileName, line, &stackTrace);
    // Success needs no error value, no stack trace and no interruption. An interrupted run is a
    // failure even when it returned normally.
    if (!result.isError() && stackTrace.isEmpty() && !m_engine.isInterrupted())
        return std::nullopt;
    ScriptFailure failure = failureOf(result, stackTrace);
    // The failure is marked as a syntax error only when the evaluated result is a SyntaxError.
    failure.syntaxError = result.isError() && result.errorType() == QJSValue::SyntaxError;
    return failure;
}

bool JsEngine::hasFunction(const QString &name) const
{
    // Outside the Connected state no function counts as present.
    return m_state == State::Connected && m_engine.globalObject().property(name).isCallable();
}

JsEngine::CallOutcome JsEngine::call(const QString &name, std::span<const ScriptValue> arguments)
{
    // When not connected, the call fails with an empty failure and the name is not looked up.
    if (m_state != State::Connected)
        return {{}, ScriptFailure{}};
    return callFunction(m_engine.globalObject().property(name), arguments);
}

JsEngine::CallOutcome JsEngine::callFunction(const QJSValue &value, std::span<const ScriptValue> arguments)
{
    QJSManagedValue function(value, &m_engine);
    // A value that is not a function fails with an empty failure.
    if (!function.isFunction())
        return {{}, ScriptFailure{}};
    QJSValueList values;
    values.reserve(qsizetype(arguments.size()));
    for (const ScriptValue &argument : arguments)
        values.append(toJs(argument));
    // A managed call leaves any exception in the engine, so a thrown value that is not an Error still fails.
    const QJSValue result = function.call(values);
    // catchError takes the exception out of the engine, so the next call starts clean.
    if (m_engine.hasError())
        return {{}, failureOf(m_engine.catchError(), {})};
    // An interrupted run ends without an exception, but it did not complete.
    if (m_engine.isInterrupted())
        return {{}, ScriptFailure{}};
    return {fromJs(result), std::nullopt};
}

ScriptValue JsEngine::globalNamespace()
{
    // Handed out as a value object, so toJs gives the global object itself back when it returns to
    // this engine.
    return ScriptValue(ScriptObjectPtr(std::make_shared<JsValueObject>(*this, m_engine.globalObject())));
}

void JsEngine::releaseDroppedObjects()
{
    // Skipped when no object holding resources was wrapped since the last release; the flag is
    // cleared before collecting.
    if (!m_handedOutResources)
        return;
    m_handedOutResources = false;
    // Collecting frees the wrappers that no script still reaches, and their handles are then
    // queued for deletion.
    m_engine.collectGarbage();
    // The collector hands handles to deleteLater; a worker thread has no event loop to run it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace tovan
