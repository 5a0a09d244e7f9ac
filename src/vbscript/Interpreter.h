#pragma once

#include "platform/ScriptValue.h"
#include "vbscript/Ast.h"
#include "vbscript/Errors.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tovan::vbs {

class StackLimit;
class ErrObject;

// How the interpreter reaches objects that are not its own: the IDE's script objects.
class ObjectBridge
{
public:
    enum class Access : unsigned char { Get, Put, Call };
    virtual ~ObjectBridge() = default;
    // Get reads a property (or calls a method without arguments), Put writes the last argument, Call calls.
    virtual ScriptResult<ScriptValue> invoke(ScriptObject &object, const QString &name, Access access,
                                             std::span<const ScriptValue> arguments) = 0;
    virtual bool hasMember(ScriptObject &object, const QString &name) = 0;
    // The elements For Each walks; none when the object is not a collection.
    virtual std::optional<std::vector<ScriptValue>> elements(ScriptObject &object) = 0;
};

// Where MsgBox and InputBox go.
class DialogHost
{
public:
    virtual ~DialogHost() = default;
    // Answers with the number of the button chosen (vbOK, vbCancel, vbYes, vbNo, ...).
    virtual int messageBox(const QString &prompt, int buttons, const QString &title) = 0;
    // The text entered; empty for Cancel.
    virtual QString inputBox(const QString &prompt, const QString &title, const QString &initial) = 0;
};

// A syntax or runtime error as the engine reports it.
struct Failure
{
    int number = 0;
    QString description;
    QString fileName;
    int line = 0;       // file line
    int column = 0;     // 1-based, 0 when unknown
    QString lineText;   // the source line, when known
    bool syntaxError = false;
    bool interrupted = false; // stopped by interrupt or the step budget: nothing to report
};

class ClassInstance;

// The state of one running procedure (or global code): its cells point at its own storage or, for ByRef
// parameters, at the caller's variables.
struct Frame
{
    Frame(class Interpreter &vm, const ProcedureDef &procedure);
    Interpreter &vm;
    const ProcedureDef *procedure;
    std::vector<Variant> storage;
    std::vector<Variant *> cells;
    ScriptObjectPtr me;
    ClassInstance *instance = nullptr;
    bool resumeNext = false;
};

// An object made from a script Class. Reference counted: Class_Terminate runs when the last reference goes.
class ClassInstance final : public ScriptObject
{
public:
    ClassInstance(const ClassDef &definition, std::weak_ptr<Interpreter *> interpreter)
        : definition(definition), fields(std::size_t(definition.fieldCount)), m_interpreter(std::move(interpreter))
    {
    }
    QString typeName() const override { return definition.name; }
    const ClassDef &definition;
    std::vector<Variant> fields;

    static ScriptObjectPtr make(const ClassDef &definition, std::weak_ptr<Interpreter *> interpreter);

private:
    static void release(ClassInstance *instance);
    std::weak_ptr<Interpreter *> m_interpreter;
    bool m_terminated = false;
};

// Objects the interpreter implements itself (Err, GetRef results, the global namespace): members by name.
class NativeObject : public ScriptObject
{
public:
    // `name` empty for the default member.
    virtual Variant member(Frame &frame, const QString &name, ObjectBridge::Access access,
                           std::vector<Variant> &arguments) = 0;
};

struct Builtin
{
    const char *name;
    int minArgs;
    int maxArgs;
    Variant (*run)(Frame &frame, std::vector<Variant> &args);
};
const Builtin *findBuiltin(const QString &folded);
// The names of the built-in functions and constants, lower case.
QStringList builtinNames();

// The interpreter of one script instance: global namespace, named items, and the code added to it. Create, use
// and destroy it on one thread; only interrupt() may be called from another.
class Interpreter
{
public:
    Interpreter();
    ~Interpreter();
    Interpreter(const Interpreter &) = delete;
    Interpreter &operator=(const Interpreter &) = delete;

    void setBridge(ObjectBridge *bridge) { m_bridge = bridge; }
    void setDialogs(DialogHost *dialogs) { m_dialogs = dialogs; }

    // Publishes an object under a global name; with `globalMembers` its members are also reachable as globals.
    void addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers);
    // Parses a text, defines its procedures and classes and runs its global code; `firstLine` is the file line of
    // its first line.
    std::optional<Failure> addCode(const QString &text, const QString &fileName = QString(), int firstLine = 1);

    bool hasFunction(const QString &name) const;
    struct CallOutcome {
        ScriptValue result;
        std::optional<Failure> failure;
    };
    // Calls a global Sub or Function; a missing one is a failure without description.
    CallOutcome call(const QString &name, std::span<const ScriptValue> arguments);
    // GetRef's values: whether an object is one, and calling it like a global procedure.
    static bool isProcedureReference(const ScriptObject &object);
    CallOutcome callReference(const ScriptObject &reference, std::span<const ScriptValue> arguments);
    // The value of a global variable or constant, if there is one.
    std::optional<Variant> globalValue(const QString &name) const;
    // The global namespace as an object: its members are the script's global variables and procedures.
    ScriptObjectPtr globalNamespace();

    // Safe from any thread: the running script stops at its next statement or loop turn.
    void interrupt() { m_interrupted.store(true, std::memory_order_relaxed); }
    void clearInterrupt() { m_interrupted.store(false, std::memory_order_relaxed); }
    // Stops scripts after this many statements and loop turns (0: no limit), as an interrupt does.
    void setStepBudget(qint64 steps) { m_budget = steps; m_remaining = steps; }

    // ---- used by the syntax tree while it runs ----
    void step()
    {
        if (m_interrupted.load(std::memory_order_relaxed) || (m_budget && --m_remaining <= 0))
            throw Interrupted{};
    }
    Variant invoke(Frame &caller, const ProcedureDef &procedure, const ScriptObjectPtr &me, const ArgList *args,
                   std::vector<Variant> *values, Variant *extra = nullptr);
    Variant nameValue(Frame &frame, const NameExpr &name);
    Variant *nameReference(Frame &frame, const NameExpr &name);
    void assignName(Frame &frame, const NameExpr &name, Variant value, bool isSet);
    Variant callName(Frame &frame, const NameExpr &name, const ArgList &args);
    void assignNameCall(Frame &frame, const NameExpr &name, const ArgList &args, Variant value, bool isSet);

    Variant memberGet(Frame &frame, const Variant &target, const QString &name, const QString &folded,
                      const ArgList *args);
    void memberPut(Frame &frame, const Variant &target, const QString &name, const QString &folded,
                   const ArgList *args, Variant value, bool isSet);

    // The value an object stands for where a plain value is needed (its default property).
    Variant defaultValue(Frame &frame, const Variant &object);
    // The value of a condition (If, Do While, ...); Null counts as False.
    bool truth(Frame &frame, const Variant &value);
    // The value to store by Let (`isSet` false) or Set: Let takes an object's default value, Set requires an object.
    Variant storable(Frame &frame, Variant value, bool isSet);
    // Indexing or a default call on a value: `value(args)`.
    Variant index(Frame &frame, const Variant &value, const ArgList &args);
    void assignIndex(Frame &frame, Variant &target, const ArgList &args, Variant value, bool isSet);

    std::vector<Variant> evaluate(Frame &frame, const ArgList &args);
    Variant newInstance(Frame &frame, const QString &className);
    void forEachElement(Frame &frame, const Variant &collection, const std::function<bool(Variant)> &body);
    void defineConstant(Frame &frame, const Expr &target, Variant value);

    // The Err object.
    ErrObject &err() { return *m_err; }
    ScriptObjectPtr errObject() const;
    void recordError(const VbError &error);
    void checkStack();

    // Eval, Execute and ExecuteGlobal.
    Variant evalText(Frame &frame, const QString &text);
    void executeText(Frame &frame, const QString &text, bool global);
    ScriptObjectPtr functionReference(const QString &name);

    DialogHost *dialogs() const { return m_dialogs; }
    ObjectBridge *bridge() const { return m_bridge; }
    double nextRandom(std::optional<double> argument);
    void randomize(std::optional<double> seed);

    struct Global {
        QString name;
        Variant value;
        const ProcedureDef *procedure = nullptr;
        const ClassDef *definition = nullptr;
        bool constant = false;
    };
    quint64 generation() const { return m_generation; }

private:
    struct NamedItem {
        QString name;
        ScriptObjectPtr object;
        bool globalMembers = false;
    };
    enum DynamicKind { DynGlobal = 1, DynBuiltin, DynHost, DynImplicit };

    CallOutcome callProcedure(const ProcedureDef *procedure, std::span<const ScriptValue> arguments);
    void resolve(Frame &frame, const NameExpr &name);
    Global &globalFor(Frame &frame, const NameExpr &name); // creates an implicit global
    int defineGlobal(const QString &name);
    void defineUnit(CodeUnit &unit);
    Variant runUnit(CodeUnit &unit, Frame *outer);
    Failure failureOf(const VbError &error, const CodeUnit *fallbackUnit) const;
    Variant hostCall(ScriptObject &object, const QString &name, ObjectBridge::Access access,
                     std::vector<Variant> arguments);
    Variant classMember(Frame &frame, const ScriptObjectPtr &object, ClassInstance &instance, const QString &folded,
                        const ArgList *args);
    void classMemberPut(Frame &frame, const ScriptObjectPtr &object, ClassInstance &instance, const QString &folded,
                        const ArgList *args, Variant value, bool isSet);
    template <typename Fn>
    std::optional<Failure> guarded(const CodeUnit *unit, Fn &&fn);

    std::deque<Global> m_globals;
    QHash<QString, int> m_globalIndex;
    quint64 m_generation = 0;
    std::vector<std::unique_ptr<CodeUnit>> m_units;
    std::vector<NamedItem> m_namedItems;
    ObjectBridge *m_bridge = nullptr;
    DialogHost *m_dialogs = nullptr;
    std::shared_ptr<ErrObject> m_err;
    std::shared_ptr<Interpreter *> m_self; // instances reach the interpreter while it lives
    std::unique_ptr<StackLimit> m_stack;
    int m_depth = 0;
    std::atomic<bool> m_interrupted = false;
    qint64 m_budget = 0;
    qint64 m_remaining = 0;
    quint32 m_randomSeed = 0x50000;
    ScriptObjectPtr m_namespace;
};

} // namespace tovan::vbs
