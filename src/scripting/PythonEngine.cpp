// Python.h comes first: it declares a member named `slots`, which Qt's headers define as a macro.
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <frameobject.h>

#include "PythonEngine.h"

#include "platform/ProcessStateGuard.h"
#include "scripting/ScriptDispatcher.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>

namespace tovan {

namespace {

// The adapter is compiled under this name, and the name is also stored in the adapter's globals as
// ADAPTER. describe skips traceback frames from that file when it looks for the script's place.
constexpr char adapterFileName[] = "<tovan-python-adapter>";

// The Python side of the adapter: the error class members raise, the interruption, the builtins that fall back to
// the global members, collection iteration and the namespace object other scripts get.
const char adapterSource[] = R"PY(
class ScriptError(Exception):
    def __init__(self, description, number):
        super().__init__(description)
        self.description = description
        self.number = number

class ScriptInterrupted(BaseException):
    pass

class Builtins(dict):
    # The global members answer names that are neither the script's own nor built in.
    def __missing__(self, name):
        host = dict.get(self, ' host')
        if host is not None:
            try:
                return getattr(host, name)
            except AttributeError:
                pass
        raise KeyError(name)

def iterate(collection):
    position = collection.getHeadPosition()
    while position is not None and position.valid:
        yield collection.getNext(position)

class Namespace:
    __slots__ = ('_names',)
    def __init__(self, names):
        object.__setattr__(self, '_names', names)
    def __getattr__(self, name):
        try:
            return self._names[name]
        except KeyError:
            raise AttributeError(name) from None

def describe(error):
    if isinstance(error, SyntaxError):
        return (0, type(error).__name__ + ': ' + str(error.msg), error.filename or '', error.lineno or 0,
                error.offset or 0, True)
    if isinstance(error, ScriptError):
        code, text = error.number, error.description
    else:
        code, text = 0, type(error).__name__ + ': ' + str(error)
    file, line = '', 0
    trace = error.__traceback__
    while trace is not None:
        name = trace.tb_frame.f_code.co_filename
        if name != ADAPTER:
            file, line = name, trace.tb_lineno
        trace = trace.tb_next
    return (code, text, file, line, 0, False)
)PY";

// The engine of the innermost Entry on this thread, or null. dispatchMember refuses to run without
// it. wrap uses it to find classes, and fromPython needs it to keep a plain Python value.
thread_local PythonEngine *currentEngine = nullptr;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// For a non-str object, or a str that cannot be encoded to UTF-8, the Python error is cleared and
// the result is empty text.
QString textOf(PyObject *text)
{
    Py_ssize_t size = 0;
    const char *data = PyUnicode_AsUTF8AndSize(text, &size);
    if (!data) {
        PyErr_Clear();
        return {};
    }
    return QString::fromUtf8(data, size);
}

// Objects whose class the dispatcher does not know get this class, built from an empty member
// list.
const ScriptClass &bareClass()
{
    static const ScriptClass bare({});
    return bare;
}

// A script object as Python holds it.
struct PyScriptObject {
    // PyObject_New does not run C++ constructors. The ScriptObjectPtr is therefore built with
    // placement new in wrap and destroyed by hand in scriptObjectDealloc.
    PyObject_HEAD
    ScriptObjectPtr object;
    const ScriptClass *scriptClass;
};

// A method of a script object, as `object.member` gives it before the call.
struct PyBoundMember {
    // self is a strong reference to the script object wrapper. member is the member index, that
    // is, the member code shifted right by 2.
    PyObject_HEAD
    PyObject *self;
    int member;
};

} // namespace

// The process's one interpreter and what the adapter made in it. Everything here is used with the GIL held, except
// the interruption requests, which have their own lock.
class PythonInterpreter
{
public:
    static PythonInterpreter *get();
    static PythonInterpreter *running() { return s_instance.load(); }
    void finalize();

    // start fills all of these and holds a reference to each. The two type objects come from
    // makeType; the other objects come from the adapter's namespace.
    PyObject *objectType = nullptr;
    PyObject *boundMemberType = nullptr;
    PyObject *errorType = nullptr;
    PyObject *interruptType = nullptr;
    PyObject *builtinsType = nullptr;
    PyObject *iterate = nullptr;
    PyObject *namespaceType = nullptr;
    PyObject *describe = nullptr;
    PyObject *builtins = nullptr; // the builtins module's dict, copied into each script's own

    // Member codes by name per class: index times 4 plus the kind, -1 for names the class does not have.
    int memberCode(const ScriptClass &scriptClass, PyObject *name);

    // Interruptions: a helper thread raises ScriptInterrupted in the engine's thread, again and again while the
    // engine stays interrupted and runs Python, so neither a bare `except` nor a busy loop outlives a Stop.
    void requestInterrupt(PythonEngine &engine);
    void forget(PythonEngine &engine); // with the GIL held

private:
    PythonInterpreter() = default;
    bool start();
    void interrupter();

    // Set only after a successful start and cleared by finalize. running() reads it without taking
    // the lock.
    static inline std::atomic<PythonInterpreter *> s_instance = nullptr;
    // Once set, whether by a failed start or by finalize, get returns null from then on.
    static inline std::atomic<bool> s_finalized = false;
    static inline std::mutex s_startMutex;

    // The thread that started the interpreter; only this thread calls Py_FinalizeEx.
    std::thread::id m_startThread;
    // Saved by PyEval_SaveThread at the end of start. This releases the GIL for other threads'
    // PyGILState_Ensure calls, and finalize takes the GIL back through it.
    PyThreadState *m_mainState = nullptr;
    // For each class, a Python dict from a name object to its member code.
    std::unordered_map<const ScriptClass *, PyObject *> m_memberCodes;

    std::mutex m_interruptMutex;
    std::condition_variable m_interruptWake;
    // The engines that the interrupter thread keeps raising ScriptInterrupted in.
    std::set<PythonEngine *> m_interrupted;
    // Set by finalize and read under m_interruptMutex; it ends the interrupter thread's loop.
    bool m_stopping = false;
    std::thread m_interrupter;
};

// One stretch of Python on the engine's thread: the GIL, the engine as the current one, the process state kept.
class PythonEngine::Entry
{
public:
    // Members are initialised in declaration order: the process-state guard first, then the GIL is
    // taken. m_running counts the nested entries on this engine. It changes only with the GIL
    // held, and the interrupter reads it with the GIL held too.
    explicit Entry(PythonEngine &engine)
        : m_engine(engine), m_gil(PyGILState_Ensure()), m_previous(currentEngine)
    {
        currentEngine = &engine;
        ++engine.m_running;
    }
    ~Entry()
    {
        if (--m_engine.m_running == 0 && m_engine.m_interrupted.load())
            PyThreadState_SetAsyncExc(m_engine.m_threadIdent, nullptr); // one still on its way lands nowhere
        currentEngine = m_previous;
        PyGILState_Release(m_gil);
    }

private:
    ProcessStateGuard m_processState;
    PythonEngine &m_engine;
    PyGILState_STATE m_gil;
    PythonEngine *m_previous;
};

namespace {

// Dereferences the running instance without a check, so it is used only while the interpreter
// runs.
PythonInterpreter &interpreter()
{
    return *PythonInterpreter::running();
}

PyObject *toPython(const ScriptValue &value);
ScriptValue fromPython(PyObject *value);

// A Python value handed to the IDE; it holds a reference, dropped under the GIL while the interpreter runs.
class PythonValueObject final : public EngineValueObject
{
public:
    // Holds its own reference to the value. Whether the value is callable is decided once, here.
    PythonValueObject(PythonEngine &engine, PyObject *value)
        : EngineValueObject(engine), m_engine(engine), m_value(Py_NewRef(value)), m_callable(PyCallable_Check(value))
    {
    }
    ~PythonValueObject() override
    {
        // After finalize, nothing is touched and the reference is dropped. Otherwise the GIL is
        // taken, because this destructor can run on any thread outside an Entry.
        if (!PythonInterpreter::running())
            return;
        const PyGILState_STATE gil = PyGILState_Ensure();
        Py_DECREF(m_value);
        PyGILState_Release(gil);
    }
    PyObject *value() const { return m_value; }
    bool isCallable() const override { return m_callable; }
    ScriptEngine::CallOutcome callValue(std::span<const ScriptValue> arguments) const override
    {
        if (!canCallHere() || !m_callable)
            return {{}, ScriptFailure{}};
        return m_engine.callObject(m_value, arguments);
    }

private:
    PythonEngine &m_engine;
    PyObject *m_value;
    bool m_callable;
};

// Builds ScriptError(description, number) and raises it. If building the exception fails, that
// failure stays as the pending exception.
void raiseScriptError(const ScriptError &error)
{
    const QByteArray description = utf8(error.description);
    PyObject *exception = PyObject_CallFunction(interpreter().errorType, "s#i", description.constData(),
                                                Py_ssize_t(description.size()), error.code);
    if (exception) {
        // PyErr_SetObject keeps its own reference, so the local one is dropped.
        PyErr_SetObject(interpreter().errorType, exception);
        Py_DECREF(exception);
    }
}

// The one way into a member: arguments converted, the GIL let go while the IDE works, the result converted back.
PyObject *dispatchMember(PyScriptObject *self, int member, MemberAccess access, std::span<const ScriptValue> arguments)
{
    if (!currentEngine) {
        PyErr_SetString(PyExc_RuntimeError, "script objects are used only while their script runs");
        return nullptr;
    }
    const ScriptDispatcher &dispatcher = currentEngine->dispatcher();
    ScriptResult<ScriptValue> result = ScriptValue();
    // The GIL is let go during dispatch, so the interrupter and other threads can run Python
    // meanwhile. Only ScriptValues cross, and the result is converted only after the GIL is taken
    // back.
    Py_BEGIN_ALLOW_THREADS
    result = dispatcher.dispatch(*self->object, *self->scriptClass, member, access, arguments);
    Py_END_ALLOW_THREADS
    if (result.isError()) {
        raiseScriptError(result.error());
        return nullptr;
    }
    return toPython(result.value());
}

// None converts to an empty value, so f(1, None) reaches the member as a single argument.
std::vector<ScriptValue> argumentsOf(PyObject *const *items, Py_ssize_t count)
{
    std::vector<ScriptValue> values;
    values.reserve(std::size_t(count));
    for (Py_ssize_t index = 0; index < count; ++index)
        values.push_back(fromPython(items[index]));
    // A trailing None is a left-out argument, as an omitted and an empty one both mean "missing" to members.
    while (!values.empty() && values.back().isEmpty())
        values.pop_back();
    return values;
}

// Only methods are bound, so the access is always Call. The items of the args tuple are read in
// place.
PyObject *boundMemberCall(PyObject *callable, PyObject *args, PyObject *keywords)
{
    auto *bound = reinterpret_cast<PyBoundMember *>(callable);
    if (keywords && PyDict_GET_SIZE(keywords) > 0) {
        PyErr_SetString(PyExc_TypeError, "script object members take positional arguments only");
        return nullptr;
    }
    const std::vector<ScriptValue> arguments = argumentsOf(&PyTuple_GET_ITEM(args, 0), PyTuple_GET_SIZE(args));
    return dispatchMember(reinterpret_cast<PyScriptObject *>(bound->self), bound->member, MemberAccess::Call,
                          arguments);
}

// Instances of a PyType_FromSpec heap type hold a reference to their type, so that reference is
// dropped after the memory is freed.
void boundMemberDealloc(PyObject *object)
{
    PyTypeObject *type = Py_TYPE(object);
    Py_XDECREF(reinterpret_cast<PyBoundMember *>(object)->self);
    type->tp_free(object);
    Py_DECREF(type);
}

PyObject *scriptObjectGetAttr(PyObject *object, PyObject *name)
{
    auto *self = reinterpret_cast<PyScriptObject *>(object);
    const int code = interpreter().memberCode(*self->scriptClass, name);
    // Names that are not members fall back to the generic lookup. `__class__` therefore still
    // works, and an unknown name raises AttributeError.
    if (code < 0)
        return PyObject_GenericGetAttr(object, name);
    // A method yields a bound member, and the member runs when it is called. A property is read
    // right away: `o.Name` is a Get, while `o.Save()` binds first and then calls.
    if ((code & 3) == 0) {
        auto *bound = PyObject_New(PyBoundMember, reinterpret_cast<PyTypeObject *>(interpreter().boundMemberType));
        if (!bound)
            return nullptr;
        bound->self = Py_NewRef(object);
        bound->member = code >> 2;
        return reinterpret_cast<PyObject *>(bound);
    }
    return dispatchMember(self, code >> 2, MemberAccess::Get, {});
}

int scriptObjectSetAttr(PyObject *object, PyObject *name, PyObject *value)
{
    auto *self = reinterpret_cast<PyScriptObject *>(object);
    const int code = interpreter().memberCode(*self->scriptClass, name);
    // A null value means `del o.x`, which is refused, as is any name that is not a member. A
    // script therefore cannot add attributes to a script object.
    if (code < 0 || !value) {
        PyErr_Format(PyExc_AttributeError, "'%U' cannot be set on a script object", name);
        return -1;
    }
    const ScriptValue argument = fromPython(value);
    PyObject *result = dispatchMember(self, code >> 2, MemberAccess::Put, std::span(&argument, 1));
    if (!result)
        return -1;
    // A Put has no result the script can use.
    Py_DECREF(result);
    return 0;
}

PyObject *scriptObjectIter(PyObject *object)
{
    auto *self = reinterpret_cast<PyScriptObject *>(object);
    // Only classes that have both members can be iterated. The adapter's iterate generator walks
    // positions until it gets None or a position whose valid is false.
    if (!self->scriptClass->find(u"getHeadPosition") || !self->scriptClass->find(u"getNext")) {
        PyErr_Format(PyExc_TypeError, "a %s object cannot be iterated",
                     self->object->typeName().toUtf8().constData());
        return nullptr;
    }
    return PyObject_CallOneArg(interpreter().iterate, object);
}

PyObject *scriptObjectRepr(PyObject *object)
{
    auto *self = reinterpret_cast<PyScriptObject *>(object);
    return PyUnicode_FromFormat("<%s object>", self->object->typeName().toUtf8().constData());
}

// Only == and != between two script object wrappers are handled. They are equal when they wrap the
// same IDE object, even as two different wrappers. For other comparisons, Python's own fallback
// decides.
PyObject *scriptObjectCompare(PyObject *left, PyObject *right, int operation)
{
    if ((operation != Py_EQ && operation != Py_NE) || Py_TYPE(right) != Py_TYPE(left))
        Py_RETURN_NOTIMPLEMENTED;
    const bool same = reinterpret_cast<PyScriptObject *>(left)->object.get()
                      == reinterpret_cast<PyScriptObject *>(right)->object.get();
    return PyBool_FromLong((operation == Py_EQ) == same);
}

Py_hash_t scriptObjectHash(PyObject *object)
{
    // Hashes the same pointer that equality compares, so equal wrappers hash alike. Shifting the
    // unsigned hash right by 1 clears the top bit, so the signed value is never -1, which Python
    // reserves for errors.
    return Py_hash_t(std::hash<const void *>()(reinterpret_cast<PyScriptObject *>(object)->object.get()) >> 1);
}

void scriptObjectDealloc(PyObject *object)
{
    PyTypeObject *type = Py_TYPE(object);
    // Matches the placement new in wrap and lets go of the IDE object.
    reinterpret_cast<PyScriptObject *>(object)->object.~ScriptObjectPtr();
    type->tp_free(object);
    Py_DECREF(type);
}

// Returns a new reference, or null when the allocation fails.
PyObject *wrap(const ScriptObjectPtr &object)
{
    const ScriptClass *registered = currentEngine ? currentEngine->dispatcher().classOf(*object) : nullptr;
    auto *wrapper = PyObject_New(PyScriptObject, reinterpret_cast<PyTypeObject *>(interpreter().objectType));
    if (!wrapper)
        return nullptr;
    new (&wrapper->object) ScriptObjectPtr(object);
    wrapper->scriptClass = registered ? registered : &bareClass();
    return reinterpret_cast<PyObject *>(wrapper);
}

// Always returns a new reference, or null with an exception set. The kinds without a value become
// None, and Currency is scaled as in Perl: 12345 gives 1.2345.
PyObject *toPython(const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Empty:
    case Kind::Missing:
    case Kind::Error:
    case Kind::Null:
        Py_RETURN_NONE;
    case Kind::Boolean:
        return PyBool_FromLong(long(value.integerPayload()));
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Byte:
        return PyLong_FromLongLong(value.integerPayload());
    case Kind::Currency:
        return PyFloat_FromDouble(double(value.integerPayload()) / 10000.0);
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return PyFloat_FromDouble(value.floatPayload());
    case Kind::String: {
        const QString text = value.stringPayload();
        // QString's UTF-16 units are decoded in native order. surrogatepass keeps an unpaired
        // surrogate instead of failing on it.
        return PyUnicode_DecodeUTF16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2, "surrogatepass",
                                     nullptr);
    }
    case Kind::Object: {
        const ScriptObjectPtr object = value.object();
        if (!object)
            Py_RETURN_NONE;
        // There is no engine check here, unlike in Perl, because every engine shares the one
        // interpreter.
        if (auto *python = dynamic_cast<const PythonValueObject *>(object.get()))
            return Py_NewRef(python->value());
        return wrap(object);
    }
    }
    Py_RETURN_NONE;
}

ScriptValue fromPython(PyObject *value)
{
    if (value == Py_None)
        return {};
    // This test must come before PyLong_Check, because bool is a subclass of int.
    if (PyBool_Check(value))
        return ScriptValue(value == Py_True);
    if (PyLong_Check(value)) {
        int overflow = 0;
        // A value outside the int range, or one that overflows long long, becomes a double; for
        // example, 2**40 gives 1099511627776.0.
        const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (!overflow && number >= INT_MIN && number <= INT_MAX)
            return ScriptValue(int(number));
        return ScriptValue(PyLong_AsDouble(value));
    }
    if (PyFloat_Check(value))
        return ScriptValue(PyFloat_AS_DOUBLE(value));
    if (PyUnicode_Check(value))
        return ScriptValue(textOf(value));
    // Exact type match only. Every other Python object, such as a list, dict or function, becomes
    // a PythonValueObject tied to the current engine.
    if (Py_TYPE(value) == reinterpret_cast<PyTypeObject *>(interpreter().objectType))
        return ScriptValue(reinterpret_cast<PyScriptObject *>(value)->object);
    if (!currentEngine)
        return {};
    return ScriptValue(ScriptObjectPtr(std::make_shared<PythonValueObject>(*currentEngine, value)));
}

// The pending Python exception as the IDE reports it; clears it.
ScriptFailure takeFailure()
{
    PyObject *type = nullptr;
    PyObject *value = nullptr;
    PyObject *traceback = nullptr;
    // Normalising turns the pending error into an exception instance. Attaching the traceback lets
    // describe walk __traceback__ to find the script's frame.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    if (value && traceback)
        PyException_SetTraceback(value, traceback);
    ScriptFailure failure;
    PyObject *described = value ? PyObject_CallOneArg(interpreter().describe, value) : nullptr;
    if (described && PyTuple_Check(described) && PyTuple_GET_SIZE(described) == 6) {
        failure.code = int(PyLong_AsLong(PyTuple_GET_ITEM(described, 0)));
        failure.description = textOf(PyTuple_GET_ITEM(described, 1));
        failure.fileName = textOf(PyTuple_GET_ITEM(described, 2));
        failure.line = int(PyLong_AsLong(PyTuple_GET_ITEM(described, 3)));
        failure.column = int(PyLong_AsLong(PyTuple_GET_ITEM(described, 4)));
        failure.syntaxError = PyObject_IsTrue(PyTuple_GET_ITEM(described, 5)) == 1;
    } else {
        // Used when describe itself fails or returns a tuple of another shape.
        failure.description = QStringLiteral("Python error");
    }
    Py_XDECREF(described);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    // Drops any exception that describe raised.
    PyErr_Clear();
    return failure;
}

// The zero slot ends the slot list. The types get only the default flags.
PyObject *makeType(const char *name, int basicSize, std::vector<PyType_Slot> typeSlots)
{
    typeSlots.push_back({0, nullptr});
    PyType_Spec spec{name, basicSize, 0, Py_TPFLAGS_DEFAULT, typeSlots.data()};
    return PyType_FromSpec(&spec);
}

} // namespace

PythonInterpreter *PythonInterpreter::get()
{
    // The fast path takes no lock. The locked path checks again, so only one thread ever runs
    // start.
    if (PythonInterpreter *instance = s_instance.load())
        return instance;
    std::lock_guard lock(s_startMutex);
    if (s_finalized.load())
        return nullptr;
    if (!s_instance.load()) {
        auto *instance = new PythonInterpreter;
        if (!instance->start()) {
            delete instance;
            s_finalized.store(true); // a failed start is not tried again
            return nullptr;
        }
        s_instance.store(instance);
    }
    return s_instance.load();
}

bool PythonInterpreter::start()
{
    ProcessStateGuard processState;
    // Isolated configuration with UTF-8 mode. With no signal handlers installed and C stdio left
    // as configured, the host keeps control of both.
    PyPreConfig preConfig;
    PyPreConfig_InitIsolatedConfig(&preConfig);
    preConfig.utf8_mode = 1;
    if (PyStatus_Exception(Py_PreInitialize(&preConfig)))
        return false;
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;
    config.configure_c_stdio = 0;
    const PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        return false;
    m_startThread = std::this_thread::get_id();

    PyObject *adapter = PyDict_New();
    // The adapter runs in a fresh dict that has the real builtins and ADAPTER, the name that
    // describe compares frame file names against.
    PyDict_SetItemString(adapter, "__builtins__", PyEval_GetBuiltins());
    PyObject *adapterName = PyUnicode_FromString(adapterFileName);
    PyDict_SetItemString(adapter, "ADAPTER", adapterName);
    Py_XDECREF(adapterName);
    PyObject *code = Py_CompileString(adapterSource, adapterFileName, Py_file_input);
    PyObject *ran = code ? PyEval_EvalCode(code, adapter, adapter) : nullptr;
    Py_XDECREF(code);
    // PyDict_GetItemString returns a borrowed reference or null. Py_XNewRef makes it a held
    // reference and passes null through.
    const auto take = [&](const char *name) { return Py_XNewRef(PyDict_GetItemString(adapter, name)); };
    errorType = take("ScriptError");
    interruptType = take("ScriptInterrupted");
    builtinsType = take("Builtins");
    iterate = take("iterate");
    namespaceType = take("Namespace");
    describe = take("describe");
    builtins = Py_NewRef(PyEval_GetBuiltins());
    objectType = makeType("tovan.ScriptObject", sizeof(PyScriptObject),
                          {{Py_tp_getattro, reinterpret_cast<void *>(scriptObjectGetAttr)},
                           {Py_tp_setattro, reinterpret_cast<void *>(scriptObjectSetAttr)},
                           {Py_tp_iter, reinterpret_cast<void *>(scriptObjectIter)},
                           {Py_tp_repr, reinterpret_cast<void *>(scriptObjectRepr)},
                           {Py_tp_richcompare, reinterpret_cast<void *>(scriptObjectCompare)},
                           {Py_tp_hash, reinterpret_cast<void *>(scriptObjectHash)},
                           {Py_tp_dealloc, reinterpret_cast<void *>(scriptObjectDealloc)}});
    boundMemberType = makeType("tovan.ScriptMember", sizeof(PyBoundMember),
                               {{Py_tp_call, reinterpret_cast<void *>(boundMemberCall)},
                                {Py_tp_dealloc, reinterpret_cast<void *>(boundMemberDealloc)}});
    Py_XDECREF(ran);
    Py_DECREF(adapter);
    const bool complete = ran && errorType && interruptType && builtinsType && iterate && namespaceType && describe
                          && objectType && boundMemberType;
    if (!complete)
        PyErr_Clear();
    // Releases the GIL even after a failed start. The interrupter thread is started only when
    // every part exists.
    m_mainState = PyEval_SaveThread();
    if (complete)
        m_interrupter = std::thread([this] { interrupter(); });
    return complete;
}

int PythonInterpreter::memberCode(const ScriptClass &scriptClass, PyObject *name)
{
    PyObject *&codes = m_memberCodes[&scriptClass];
    if (!codes)
        codes = PyDict_New();
    // The key is the Python name object, so lookups hash and compare it as a str. A non-str name
    // gets -1.
    if (PyObject *known = PyDict_GetItemWithError(codes, name))
        return int(PyLong_AsLong(known));
    int code = -1;
    if (PyUnicode_Check(name)) {
        if (const std::optional<int> index = scriptClass.find(textOf(name))) {
            switch (scriptClass.member(*index).kind) {
            case MemberKind::Method:
                code = *index * 4;
                break;
            case MemberKind::ReadOnlyProperty:
                code = *index * 4 + 1;
                break;
            case MemberKind::ReadWriteProperty:
                code = *index * 4 + 2;
                break;
            }
        }
    }
    PyObject *stored = PyLong_FromLong(code);
    PyDict_SetItem(codes, name, stored);
    Py_DECREF(stored);
    return code;
}

void PythonInterpreter::requestInterrupt(PythonEngine &engine)
{
    {
        std::lock_guard lock(m_interruptMutex);
        m_interrupted.insert(&engine);
    }
    // Notifies after the lock is released, so the interrupter can take the lock as soon as it
    // wakes.
    m_interruptWake.notify_one();
}

void PythonInterpreter::forget(PythonEngine &engine)
{
    std::lock_guard lock(m_interruptMutex);
    m_interrupted.erase(&engine);
}

void PythonInterpreter::interrupter()
{
    std::unique_lock lock(m_interruptMutex);
    while (!m_stopping) {
        if (m_interrupted.empty()) {
            m_interruptWake.wait(lock);
            continue;
        }
        // The GIL before the lock, as on the engines' threads.
        lock.unlock();
        // The engines' threads hold the GIL when they take m_interruptMutex, in forget. Taking the
        // lock first and the GIL second here could leave each side waiting on the other.
        const PyGILState_STATE gil = PyGILState_Ensure();
        lock.lock();
        for (PythonEngine *engine : m_interrupted)
            if (engine->m_running > 0)
                PyThreadState_SetAsyncExc(engine->m_threadIdent, interruptType);
        lock.unlock();
        PyGILState_Release(gil);
        lock.lock();
        m_interruptWake.wait_for(lock, std::chrono::milliseconds(20), [this] { return m_stopping; });
    }
}

void PythonInterpreter::finalize()
{
    {
        std::lock_guard lock(m_interruptMutex);
        // The interrupter thread is stopped and joined before finalizing, so it cannot take the
        // GIL during Py_FinalizeEx.
        m_stopping = true;
    }
    m_interruptWake.notify_one();
    if (m_interrupter.joinable())
        m_interrupter.join();
    s_finalized.store(true);
    // Cleared before finalizing, so close and the PythonValueObject destructors skip Python from
    // here on.
    s_instance.store(nullptr);
    // Only the thread that started the interpreter can end it; elsewhere it is left to the process's end.
    if (m_startThread == std::this_thread::get_id()) {
        ProcessStateGuard processState;
        // Takes back the GIL and the main thread state that start set aside, because Py_FinalizeEx
        // needs them.
        PyEval_RestoreThread(m_mainState);
        Py_FinalizeEx();
    }
}

std::unique_ptr<PythonEngine> PythonEngine::create(const ScriptDispatcher &dispatcher)
{
    PythonInterpreter *python = PythonInterpreter::get();
    if (!python)
        return nullptr;
    std::unique_ptr<PythonEngine> engine(new PythonEngine(dispatcher));
    const PyGILState_STATE gil = PyGILState_Ensure();
    // The thread that creates the engine is the thread that interruptions are aimed at.
    engine->m_threadIdent = PyThread_get_thread_ident();
    // A per-engine Builtins copy of the builtins dict, so the named items of one engine stay out
    // of the others. Its __missing__ sends unknown names to the " host" object.
    engine->m_builtins = PyObject_CallOneArg(python->builtinsType, python->builtins);
    engine->m_globals = PyDict_New();
    PyObject *moduleName = PyUnicode_FromString("__main__");
    const bool made = engine->m_builtins && engine->m_globals && moduleName
                      && PyDict_SetItemString(engine->m_globals, "__builtins__", engine->m_builtins) == 0
                      && PyDict_SetItemString(engine->m_globals, "__name__", moduleName) == 0;
    Py_XDECREF(moduleName);
    if (!made)
        PyErr_Clear();
    PyGILState_Release(gil);
    return made ? std::move(engine) : nullptr;
}

PythonEngine::PythonEngine(const ScriptDispatcher &dispatcher) : ScriptEngine(dispatcher) {}

PythonEngine::~PythonEngine()
{
    close();
}

void PythonEngine::close()
{
    // exchange makes a second close do nothing. After finalize, nothing is touched.
    if (m_state.exchange(State::Closed) == State::Closed || !PythonInterpreter::running())
        return;
    const PyGILState_STATE gil = PyGILState_Ensure();
    // Removes the engine from the interrupter's set before its namespace goes away.
    interpreter().forget(*this);
    // Functions refer to their namespace: clearing it first lets both go.
    if (m_globals)
        PyDict_Clear(m_globals);
    Py_CLEAR(m_globals);
    Py_CLEAR(m_builtins);
    PyGILState_Release(gil);
}

void PythonEngine::addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers)
{
    Entry entry(*this);
    PyObject *wrapper = wrap(object);
    if (!wrapper) {
        PyErr_Clear();
        return;
    }
    // Named items go into this engine's builtins copy, not its globals, so a script's own global
    // of the same name takes precedence. The dict keeps its own reference.
    PyDict_SetItemString(m_builtins, utf8(name).constData(), wrapper);
    if (globalMembers)
        PyDict_SetItemString(m_builtins, " host", wrapper);
    Py_DECREF(wrapper);
}

std::optional<ScriptFailure> PythonEngine::evaluate(const QString &text, const QString &fileName, int line)
{
    if (m_state.load() != State::Connected)
        return ScriptFailure{};
    Entry entry(*this);
    // Blank lines in front put every line of the text at its line in the file.
    QString source(qMax(0, line - 1), u'\n');
    source += QString(text).remove(u'\r');
    PyObject *code = Py_CompileString(utf8(source).constData(), utf8(fileName).constData(), Py_file_input);
    // Globals and locals are the same dict, so top-level defs become functions that hasFunction
    // and call can find.
    PyObject *result = code ? PyEval_EvalCode(code, m_globals, m_globals) : nullptr;
    Py_XDECREF(code);
    if (result) {
        Py_DECREF(result);
        return std::nullopt;
    }
    return takeFailure();
}

bool PythonEngine::hasFunction(const QString &name) const
{
    if (m_state.load() != State::Connected)
        return false;
    const PyGILState_STATE gil = PyGILState_Ensure();
    // Looks only at the script's globals; named items and builtins do not count. Any callable
    // counts, classes included.
    PyObject *function = PyDict_GetItemString(m_globals, utf8(name).constData());
    const bool callable = function && PyCallable_Check(function);
    PyGILState_Release(gil);
    return callable;
}

ScriptEngine::CallOutcome PythonEngine::call(const QString &name, std::span<const ScriptValue> arguments)
{
    if (m_state.load() != State::Connected)
        return {{}, ScriptFailure{}};
    Entry entry(*this);
    // The reference is borrowed; callObject takes its own reference before it calls.
    PyObject *function = PyDict_GetItemString(m_globals, utf8(name).constData());
    if (!function || !PyCallable_Check(function))
        return {{}, ScriptFailure{}};
    return callObject(function, arguments);
}

ScriptEngine::CallOutcome PythonEngine::callObject(PyObject *function, std::span<const ScriptValue> arguments)
{
    Entry entry(*this);
    Py_INCREF(function); // the call may replace the script's own binding of it
    PyObject *values = PyTuple_New(Py_ssize_t(arguments.size()));
    for (std::size_t index = 0; index < arguments.size(); ++index)
        PyTuple_SET_ITEM(values, Py_ssize_t(index), toPython(arguments[index]));
    PyObject *result = PyObject_Call(function, values, nullptr);
    Py_DECREF(values);
    Py_DECREF(function);
    if (!result)
        return {{}, takeFailure()};
    // Converted while the result is still held, then dropped.
    CallOutcome outcome{fromPython(result), std::nullopt};
    Py_DECREF(result);
    return outcome;
}

ScriptValue PythonEngine::globalNamespace()
{
    if (m_state.load() != State::Connected)
        return {};
    Entry entry(*this);
    // The adapter's Namespace turns attribute reads into lookups in this engine's globals, so
    // another script can use `ns.f()`.
    PyObject *names = PyObject_CallOneArg(interpreter().namespaceType, m_globals);
    if (!names) {
        PyErr_Clear();
        return {};
    }
    ScriptValue value(ScriptObjectPtr(std::make_shared<PythonValueObject>(*this, names)));
    // PythonValueObject keeps its own reference, so the local one is dropped.
    Py_DECREF(names);
    return value;
}

// Can be called from any thread. It only sets the flag and wakes the interrupter, and the
// exception itself is raised from the interrupter's thread.
void PythonEngine::interrupt()
{
    m_interrupted.store(true);
    if (PythonInterpreter *python = PythonInterpreter::running())
        python->requestInterrupt(*this);
}

void PythonEngine::clearInterrupt()
{
    if (!m_interrupted.load() || !PythonInterpreter::running())
        return;
    // Under the GIL, the interrupter cannot queue an exception between forget and the cancel
    // below, because it queues only while holding the GIL.
    const PyGILState_STATE gil = PyGILState_Ensure();
    interpreter().forget(*this);
    m_interrupted.store(false);
    PyThreadState_SetAsyncExc(m_threadIdent, nullptr);
    PyGILState_Release(gil);
}

void PythonEngine::finalizeInterpreter()
{
    if (PythonInterpreter *python = PythonInterpreter::running())
        python->finalize();
}

} // namespace tovan
