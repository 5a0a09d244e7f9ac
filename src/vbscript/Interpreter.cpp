/*
 * Runs parsed VBScript by walking the syntax tree: each statement's exec and each expression's
 * eval take a Frame holding the procedure's variable cells, its Me object and its On Error
 * setting, and they pass name lookup, member access, calls and default values to the Interpreter.
 * Names the parser could not bind to a slot or field are resolved lazily against globals, builtins
 * and host named items, and the result is cached on the NameExpr until m_generation changes.
 * Errors travel as VbError exceptions; Block::exec stamps a position on them and either rethrows
 * them or records them in Err. Host entry points such as addCode and call wrap each run in
 * guarded, which turns exceptions into Failure values. Class instances are owned by shared
 * pointers whose deleter runs Class_Terminate before freeing them.
 */
#include "vbscript/Interpreter.h"

#include "vbscript/ErrObject.h"
#include "vbscript/Operators.h"
#include "vbscript/Parser.h"
#include "vbscript/StackLimit.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace tovan::vbs {

namespace {

// checkStack raises 28 once more than this many invoke calls are nested, and also whenever m_stack
// reports that it is exhausted.
constexpr int maxCallDepth = 10000;
// Error-typed value stored for an argument whose expression is null in the ArgList, both in
// invoke's parameter slots and in evaluate's result.
const qint32 missingArgument = qint32(0x80020004);

// The value of GetRef: calling it (its default member) calls the procedure.
class FunctionReference final : public NativeObject
{
public:
    // Keeps a reference to the ProcedureDef, not a copy, so the definition has to outlive this
    // object; functionReference takes it only from m_globals.
    explicit FunctionReference(const ProcedureDef &procedure) : m_procedure(procedure) {}
    const ProcedureDef &procedure() const { return m_procedure; }
    QString typeName() const override { return QStringLiteral("Object"); }
    Variant member(Frame &frame, const QString &name, ObjectBridge::Access access,
                   std::vector<Variant> &arguments) override
    {
        // Only the default member (empty name) with Get or Call is accepted. So `ref(1, 2)` calls
        // the procedure, while `ref.Foo` or assigning through the reference raises 438.
        if (!name.isEmpty() || access == ObjectBridge::Access::Put)
            raise(err::MemberNotSupported);
        // The arguments arrive already evaluated and no Me is passed. invoke raises 450 unless
        // their count equals the parameter count, and ByRef parameters bind to elements of
        // arguments.
        return frame.vm.invoke(frame, m_procedure, nullptr, nullptr, &arguments);
    }

private:
    const ProcedureDef &m_procedure;
};

// The script's global namespace as an object, for other scripts: variables read and written, procedures called.
class GlobalNamespace final : public NativeObject
{
public:
    explicit GlobalNamespace(Interpreter &vm) : m_vm(vm) {}
    QString typeName() const override { return QStringLiteral("Object"); }
    Variant member(Frame &frame, const QString &name, ObjectBridge::Access access,
                   std::vector<Variant> &arguments) override
    {
        // A procedure wins over a variable of the same name. It runs through the public call path
        // with arguments converted to ScriptValue copies, so changes a ByRef parameter makes never
        // reach the caller's arguments.
        if (access != ObjectBridge::Access::Put && m_vm.hasFunction(name)) {
            std::vector<ScriptValue> values;
            for (const Variant &argument : arguments)
                values.push_back(argument.toScriptValue());
            auto outcome = m_vm.call(name, values);
            if (outcome.failure)
                throw VbError{outcome.failure->number, outcome.failure->description, QString()};
            return Variant::fromScriptValue(outcome.result);
        }
        // globalValue returns nothing for procedures and classes, so only plain variables and
        // constants can be read. Writes through this object always fall through to 438.
        if (auto value = m_vm.globalValue(name); value && access != ObjectBridge::Access::Put)
            return *value;
        (void)frame;
        raise(err::MemberNotSupported);
    }

private:
    Interpreter &m_vm;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Frames and instances

Frame::Frame(Interpreter &vm, const ProcedureDef &procedure)
    : vm(vm), procedure(&procedure), storage(std::size_t(procedure.slotCount)), cells(std::size_t(procedure.slotCount))
{
    // Each cell starts out pointing at the frame's own storage. invoke later points ByRef
    // parameters at the caller's variables, and runUnit points cells at an outer procedure's
    // cells, so variables must be read and written through cells. storage is sized only here,
    // which keeps those pointers valid.
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = &storage[i];
}

// The deleter is release rather than delete, so dropping the last reference runs Class_Terminate
// first. The weak pointer lets release see whether the interpreter is already gone.
ScriptObjectPtr ClassInstance::make(const ClassDef &definition, std::weak_ptr<Interpreter *> interpreter)
{
    return ScriptObjectPtr(new ClassInstance(definition, std::move(interpreter)), &ClassInstance::release);
}

void ClassInstance::release(ClassInstance *instance)
{
    // Class_Terminate runs when the last reference goes, with the object alive once more as Me; the reference
    // it holds then deletes it for good.
    std::shared_ptr<Interpreter *> owner = instance->m_interpreter.lock();
    // The terminator runs at most once per instance. m_terminated makes the second call to
    // release, which comes when self below is dropped, delete the object. With no interpreter left
    // or no Class_Terminate, the object is deleted at once.
    if (!instance->m_terminated && owner && instance->definition.terminate) {
        instance->m_terminated = true;
        Interpreter &vm = **owner;
        // Revives the object under a new shared pointer with the same deleter so that Me works
        // inside Class_Terminate. If the terminator stores Me somewhere, the object lives on until
        // that reference is dropped too.
        ScriptObjectPtr self(instance, &ClassInstance::release);
        // Serves only as the caller frame for invoke, which builds its own frame to run the
        // procedure.
        Frame frame(vm, *instance->definition.terminate);
        // Errors and interruptions from Class_Terminate are swallowed, because this runs inside a
        // shared pointer deleter, where an escaping exception would end the program.
        try {
            vm.invoke(frame, *instance->definition.terminate, self, nullptr, nullptr);
        } catch (const VbError &) {
        } catch (const Interrupted &) {
        }
        return;
    }
    delete instance;
}

// ---------------------------------------------------------------------------------------------------------------
// Statements

Flow Block::exec(Frame &frame) const
{
    Interpreter &vm = frame.vm;
    for (const StmtPtr &statement : statements) {
        // The step is counted before each statement runs. Interrupted is not caught here, so it
        // passes through every On Error Resume Next.
        vm.step();
        try {
            const Flow flow = statement->exec(frame);
            if (flow != Flow::Normal)
                return flow;
        } catch (VbError &error) {
            // The innermost Block that sees the error stamps its own statement's position. Outer
            // Blocks find line already set and leave it, so an error inside nested Ifs and loops
            // reports the deepest statement.
            if (error.line == 0) {
                error.line = statement->line;
                error.column = statement->column;
                error.unit = frame.procedure->unit;
            }
            // Without Resume Next in this frame, the error goes to the caller's Block, where the
            // calling statement's frame decides. With it, the error is stored in Err and execution
            // continues with the next statement of this same block.
            if (!frame.resumeNext)
                throw;
            vm.recordError(error);
        }
    }
    return Flow::Normal;
}

Flow AssignStmt::exec(Frame &frame) const
{
    Variant result = value->eval(frame);
    // Fast path: a plain value stored with Let into a local, non-constant slot goes straight into
    // the cell. An object needs its default value, an array needs a copy and Set needs the object
    // check, so those cases go through assign and storable.
    if (targetName && targetName->binding == NameExpr::Binding::Local && !targetName->constant && !isSet &&
        !result.isObject() && !result.isArray()) {
        *frame.cells[std::size_t(targetName->slot)] = std::move(result);
        return Flow::Normal;
    }
    target->assign(frame, std::move(result), isSet);
    return Flow::Normal;
}

Flow CallStmt::exec(Frame &frame) const
{
    call->eval(frame);
    return Flow::Normal;
}

Flow DimStmt::exec(Frame &frame) const
{
    std::vector<qint32> upper;
    for (const ExprPtr &bound : bounds) {
        // Each bound is an upper bound converted with toLong. -1 is accepted, but anything lower
        // raises 9 before the variable is touched.
        const qint32 value = bound->eval(frame).toLong();
        if (value < -1)
            raise(err::SubscriptOutOfRange);
        upper.push_back(value);
    }
    // A null reference means the target has no storage of its own, for example a global procedure,
    // class or constant, or a class member reached by name.
    Variant *variable = target->reference(frame);
    if (!variable)
        raise(err::IllegalAssignment);
    // Dim with bounds makes a fixed-size array, which ReDim refuses and Erase only clears. Dim
    // with no bounds makes a resizable array with an empty list of upper bounds.
    if (!isReDim) {
        auto array = std::make_shared<VbArray>(std::move(upper));
        array->fixedSize = !bounds.empty();
        *variable = Variant::array(std::move(array));
        return Flow::Normal;
    }
    if (VbArray *array = variable->arrayPayload()) {
        // Fixed arrays, and arrays a For Each is walking (locks above 0), cannot be redimensioned
        // and raise 10.
        if (array->fixedSize || array->locks)
            raise(err::ArrayFixed);
        // Preserve keeps the contents only when the array already has dimensions; when redim
        // reports failure, 9 is raised. A ReDim without Preserve, or on a non-array, replaces the
        // variable with a new array.
        if (preserve && array->dimensions() > 0) {
            if (!array->redim(std::move(upper), true))
                raise(err::SubscriptOutOfRange);
            return Flow::Normal;
        }
    }
    *variable = Variant::array(std::make_shared<VbArray>(std::move(upper)));
    return Flow::Normal;
}

Flow ConstStmt::exec(Frame &frame) const
{
    // defineConstant decides whether this is a global constant or a procedure slot, and rejects
    // objects and arrays.
    frame.vm.defineConstant(frame, *target, value->eval(frame));
    return Flow::Normal;
}

Flow IfStmt::exec(Frame &frame) const
{
    for (const Branch &branch : branches) {
        // Branches are tested in order and only the first true one runs. truth reduces an object
        // condition to its default value first.
        if (frame.vm.truth(frame, branch.condition->eval(frame)))
            return branch.body.exec(frame);
    }
    return elseBody.exec(frame);
}

Flow SelectStmt::exec(Frame &frame) const
{
    // The subject is evaluated once for all Cases. Its literal flag, and each test's literal flag,
    // go along to every compareValues call.
    const Variant value = subject->eval(frame);
    const bool subjectLiteral = subject->isLiteral();
    for (const Case &item : cases) {
        // A Case with no tests is Case Else and matches whenever it is reached. The tests in one
        // Case are OR-ed: the first one that matches stops the loop.
        bool matched = item.tests.empty();
        for (const Test &test : item.tests) {
            const Variant low = test.low->eval(frame);
            const auto order = compareValues(value, low, subjectLiteral, test.low->isLiteral());
            // When compareValues gives no ordering, this test counts as unmatched and the next
            // test of the Case is tried.
            if (!order)
                continue;
            if (test.kind == Test::Value) {
                matched = *order == 0;
            } else if (test.kind == Test::Range) {
                // `low To high` needs subject >= low and subject <= high. high is evaluated only
                // after low has compared, and no ordering for high fails the test. Example: Case 1
                // To 5 with subject 5 gives order > 0 and upper 0, so it matches.
                const auto upper = compareValues(value, test.high->eval(frame), subjectLiteral, test.high->isLiteral());
                matched = *order >= 0 && upper && *upper <= 0;
            } else {
                // Case Is: order compares the subject with the value, so `Is < 3` with subject 2
                // gives order < 0 and matches. Any operator not listed falls to >=.
                switch (test.op) {
                case Op::Eq: matched = *order == 0; break;
                case Op::Ne: matched = *order != 0; break;
                case Op::Lt: matched = *order < 0; break;
                case Op::Gt: matched = *order > 0; break;
                case Op::Le: matched = *order <= 0; break;
                default: matched = *order >= 0; break;
                }
            }
            if (matched)
                break;
        }
        if (matched)
            return item.body.exec(frame);
    }
    return Flow::Normal;
}

Flow ForStmt::exec(Frame &frame) const
{
    Interpreter &vm = frame.vm;
    // The start, end and increment are evaluated once, before the loop, so changing the To or Step
    // expressions inside the body has no effect. Without Step the increment is Integer 1.
    Variant start = from->eval(frame);
    const Variant end = to->eval(frame);
    const Variant increment = step ? step->eval(frame) : Variant::integer(1, VarType::Integer);
    for (const Variant *bound : std::initializer_list<const Variant *>{&start, &end, &increment}) {
        // Null in any bound raises 94, and anything that is neither numeric nor a string raises
        // 13.
        if (bound->isNull())
            raise(err::InvalidNull);
        if (!bound->isNumeric() && !bound->isString())
            raise(err::TypeMismatch);
    }
    // A string start becomes a Double. The loop is then no longer whole-number, so the counter
    // advances through applyBinary.
    if (start.isString())
        start = Variant::number(start.toDouble());
    Variant *counter = variable->reference(frame);
    // The counter may be a local, a global or a field. A name with no storage, such as a constant
    // global, raises 1040.
    if (!counter)
        raise(err::InvalidForVariable);
    *counter = start;
    // When all three bounds are whole numbers, the end test and the increment use 64-bit integers;
    // otherwise they use doubles and applyBinary.
    const bool whole = start.isIntegral() && end.isIntegral() && increment.isIntegral();
    const qint64 endWhole = whole ? end.intPayload() : 0;
    const qint64 stepWhole = whole ? increment.intPayload() : 0;
    const double endNumber = end.toDouble();
    const double stepNumber = increment.toDouble();
    // rank 3, when any bound is a Long, makes the counter a Long after the first increment. With
    // rank 2 the counter stays Integer while it fits in -32768..32767, then widens to Long; beyond
    // 32 bits it raises 6.
    const int rank = (start.type() == VarType::Long || end.type() == VarType::Long || increment.type() == VarType::Long) ? 3 : 2;
    for (;;) {
        // The end test runs before each pass, so For i = 5 To 1 never runs its body, and a
        // negative step reverses the test. Example: 1 To 10 Step 5 runs with 1 and 6, then stops
        // at 11. Checking the counter's own type each time copes with a body that stored a
        // non-whole value in it.
        if (whole && counter->isIntegral()) {
            const qint64 value = counter->intPayload();
            if (stepWhole >= 0 ? value > endWhole : value < endWhole)
                break;
        } else {
            const double value = counter->toDouble();
            if (stepNumber >= 0 ? value > endNumber : value < endNumber)
                break;
        }
        vm.step();
        const Flow flow = body.exec(frame);
        // Exit For ends only this loop. Any other non-Normal flow, such as an Exit Do or Exit
        // Function from the body, propagates outward and leaves the counter as it is.
        if (flow == Flow::ExitFor)
            break;
        if (flow != Flow::Normal)
            return flow;
        if (whole && counter->isIntegral()) {
            const qint64 next = counter->intPayload() + stepWhole;
            if (rank == 2 && next >= -32768 && next <= 32767)
                *counter = Variant::integer(next, VarType::Integer);
            else if (next >= INT32_MIN && next <= INT32_MAX)
                *counter = Variant::integer(next, VarType::Long);
            else
                raise(err::Overflow);
        } else {
            *counter = applyBinary(Op::Add, *counter, increment);
        }
    }
    return Flow::Normal;
}

Flow ForEachStmt::exec(Frame &frame) const
{
    // result carries a flow such as Exit Function out of the callback. Exit For only stops the
    // iteration and leaves Normal.
    Flow result = Flow::Normal;
    frame.vm.forEachElement(frame, collection->eval(frame), [&](Variant element) {
        // The loop variable's storage is looked up again for each element. Assigning to it in the
        // body changes only the variable, not the collection element.
        Variant *target = variable->reference(frame);
        if (!target)
            raise(err::InvalidForVariable);
        *target = std::move(element);
        frame.vm.step();
        const Flow flow = body.exec(frame);
        if (flow == Flow::ExitFor)
            return false;
        if (flow != Flow::Normal) {
            result = flow;
            return false;
        }
        return true;
    });
    return result;
}

Flow DoStmt::exec(Frame &frame) const
{
    Interpreter &vm = frame.vm;
    // Continues when truth differs from until: a While condition continues on true, an Until
    // condition on false. A loop with no condition has condition null and ends only by an Exit, an
    // error or a non-Normal flow.
    auto keepGoing = [&] { return vm.truth(frame, condition->eval(frame)) != until; };
    for (;;) {
        // testFirst tests the condition before the body (Do While x ... Loop). Otherwise the test
        // comes after the body (Do ... Loop While x), so the body runs at least once.
        if (testFirst && condition && !keepGoing())
            break;
        vm.step();
        const Flow flow = body.exec(frame);
        // A While...Wend does not stop on Exit Do. The flow is passed outward to the enclosing Do
        // loop.
        if (flow == Flow::ExitDo && !isWhileWend)
            break;
        if (flow != Flow::Normal)
            return flow;
        if (!testFirst && condition && !keepGoing())
            break;
    }
    return Flow::Normal;
}

Flow WithStmt::exec(Frame &frame) const
{
    // The With object goes into a hidden local slot, which MemberExpr::target reads for `.Name`
    // written with no object. The object is evaluated only once.
    Variant &slotValue = *frame.cells[std::size_t(slot)];
    slotValue = object->eval(frame);
    if (!slotValue.isObject())
        raise(err::ObjectRequired);
    // The guard empties the slot on every exit, including a thrown error, so the reference is
    // dropped, and a Class_Terminate can run, when the With block ends.
    struct Release {
        Variant &value;
        ~Release() { value = Variant(); }
    } release{slotValue};
    return body.exec(frame);
}

Flow OnErrorStmt::exec(Frame &frame) const
{
    // Both On Error Resume Next and On Error GoTo 0 clear Err. The setting is kept on this Frame
    // only; each call runs in its own Frame, and any error a callee does not handle comes back
    // here at the calling statement.
    frame.resumeNext = resumeNext;
    frame.vm.err().clear();
    return Flow::Normal;
}

Flow EraseStmt::exec(Frame &frame) const
{
    Variant *variable = target->reference(frame);
    // Erase needs a variable that holds an array; anything else raises 13, and an array being
    // walked by For Each raises 10.
    VbArray *array = variable ? variable->arrayPayload() : nullptr;
    if (!array)
        raise(err::TypeMismatch);
    if (array->locks)
        raise(err::ArrayFixed);
    // A fixed-size array keeps its shape and has every element reset to Empty. A resizable array
    // is replaced by a new one with no dimensions.
    if (array->fixedSize) {
        for (Variant &element : array->elements())
            element = Variant();
    } else {
        *variable = Variant::array(std::make_shared<VbArray>(std::vector<qint32>{}));
    }
    return Flow::Normal;
}

// ---------------------------------------------------------------------------------------------------------------
// Expressions

void Expr::assign(Frame &, Variant, bool) const
{
    // Expressions that are neither names nor members have nowhere to store a value.
    raise(err::IllegalAssignment);
}

Variant Expr::call(Frame &frame, const ArgList &args) const
{
    // Applies the arguments to the evaluated value. It indexes an array, calls an object's default
    // member, or returns the value itself when there are no arguments.
    return frame.vm.index(frame, eval(frame), args);
}

void Expr::assignCall(Frame &, const ArgList &, Variant, bool) const
{
    raise(err::IllegalAssignment);
}

Variant NameExpr::eval(Frame &frame) const
{
    switch (binding) {
    // Local and Field bindings were fixed by the parser and are read directly. Every other binding
    // goes through the interpreter's dynamic lookup.
    case Binding::Local: return *frame.cells[std::size_t(slot)];
    case Binding::Field: return frame.instance->fields[std::size_t(member->field)];
    default: return frame.vm.nameValue(frame, *this);
    }
}

const Variant *NameExpr::peek(Frame &frame) const
{
    // Only locals can be read in place, as a pointer into the live cell. Other bindings return
    // null, so callers evaluate a copy.
    return binding == Binding::Local ? frame.cells[std::size_t(slot)] : nullptr;
}

Variant *NameExpr::reference(Frame &frame) const
{
    switch (binding) {
    case Binding::Local: return frame.cells[std::size_t(slot)];
    case Binding::Field: return &frame.instance->fields[std::size_t(member->field)];
    default: return frame.vm.nameReference(frame, *this);
    }
}

void NameExpr::assign(Frame &frame, Variant value, bool isSet) const
{
    frame.vm.assignName(frame, *this, std::move(value), isSet);
}

Variant NameExpr::call(Frame &frame, const ArgList &args) const
{
    return frame.vm.callName(frame, *this, args);
}

void NameExpr::assignCall(Frame &frame, const ArgList &args, Variant value, bool isSet) const
{
    frame.vm.assignNameCall(frame, *this, args, std::move(value), isSet);
}

Variant MemberExpr::target(Frame &frame) const
{
    // With no object expression, this is `.Name` inside a With block, and it reads the slot
    // WithStmt filled.
    return object ? object->eval(frame) : *frame.cells[std::size_t(withSlot)];
}

Variant MemberExpr::eval(Frame &frame) const
{
    return frame.vm.memberGet(frame, target(frame), name, folded, nullptr);
}

void MemberExpr::assign(Frame &frame, Variant value, bool isSet) const
{
    frame.vm.memberPut(frame, target(frame), name, folded, nullptr, std::move(value), isSet);
}

Variant MemberExpr::call(Frame &frame, const ArgList &args) const
{
    return frame.vm.memberGet(frame, target(frame), name, folded, &args);
}

void MemberExpr::assignCall(Frame &frame, const ArgList &args, Variant value, bool isSet) const
{
    frame.vm.memberPut(frame, target(frame), name, folded, &args, std::move(value), isSet);
}

Variant *CallExpr::reference(Frame &) const
{
    // A call's result is a temporary with no storage, so a ByRef parameter given a call as its
    // argument receives a copy instead.
    return nullptr;
}

Variant BinaryExpr::eval(Frame &frame) const
{
    // Literals and the frame's variables are read in place. The left side is read in place only when the right
    // one cannot change it.
    const Variant *b = rightConstant ? rightConstant : right->peek(frame);
    // If the right side cannot be peeked (a call, say), a stays null even when the left side is a
    // local. evalLeftFirst then evaluates left before right, which keeps left-to-right order and
    // gives left a copy that the right side's call cannot alter.
    const Variant *a = b ? (leftConstant ? leftConstant : left->peek(frame)) : nullptr;
    return a ? combine(frame, *a, *b) : evalLeftFirst(frame, b);
}

Variant BinaryExpr::evalLeftFirst(Frame &frame, const Variant *right) const
{
    // right is non-null when the right side was peeked but the left side could not be, and then
    // only the left side is evaluated.
    const Variant leftValue = left->eval(frame);
    if (right)
        return combine(frame, leftValue, *right);
    const Variant rightValue = this->right->eval(frame);
    return combine(frame, leftValue, rightValue);
}

inline Variant BinaryExpr::combine(Frame &frame, const Variant &a, const Variant &b) const
{
    Variant result;
    // applyWholeNumbers returns false when its integer fast path does not apply, and then applyAny
    // handles the general case.
    if (!applyWholeNumbers(op, a, b, result))
        result = applyAny(frame, a, b);
    return result;
}

Variant BinaryExpr::applyAny(Frame &frame, const Variant &a, const Variant &b) const
{
    // Objects are reduced to their default values for every operator except Is, which compares the
    // references themselves.
    if (op != Op::Is && (a.isObject() || b.isObject())) {
        const Variant leftValue = a.isObject() ? frame.vm.defaultValue(frame, a) : a;
        const Variant rightValue = b.isObject() ? frame.vm.defaultValue(frame, b) : b;
        return applyBinary(op, leftValue, rightValue, leftLiteral, rightLiteral);
    }
    return applyBinary(op, a, b, leftLiteral, rightLiteral);
}

Variant UnaryExpr::eval(Frame &frame) const
{
    Variant value = operand->eval(frame);
    // Not and unary minus work on an object's default value, never on the reference.
    if (value.isObject())
        value = frame.vm.defaultValue(frame, value);
    return isNot ? logicalNot(value) : negate(value);
}

Variant NewExpr::eval(Frame &frame) const
{
    // newInstance raises 506 when the name is not a script class.
    return frame.vm.newInstance(frame, className);
}

Variant MeExpr::eval(Frame &frame) const
{
    // Me outside a class method or property raises 424.
    if (!frame.me)
        raise(err::ObjectRequired);
    return Variant::object(frame.me);
}

// ---------------------------------------------------------------------------------------------------------------
// The interpreter

Interpreter::Interpreter()
    : m_err(std::make_shared<ErrObject>()), m_self(std::make_shared<Interpreter *>(this)),
      m_stack(std::make_unique<StackLimit>())
{
}

Interpreter::~Interpreter()
{
    // Objects the globals hold are released now, while their Class_Terminate can still run.
    for (Global &global : m_globals)
        global.value = Variant();
    m_namespace.reset();
    // m_self is reset after the globals are cleared. Instances still alive elsewhere then find no
    // interpreter, and release deletes them without running Class_Terminate.
    m_self.reset();
}

void Interpreter::addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers)
{
    // The name becomes a constant global holding the object, so scripts cannot assign to it. With
    // globalMembers, resolve also finds the object's members as bare names.
    Global &global = m_globals[std::size_t(defineGlobal(name))];
    global.value = Variant::object(object);
    global.constant = true;
    m_namedItems.push_back(NamedItem{name, object, globalMembers});
    // The generation bump makes every cached name resolution stale, so names that resolved as
    // implicit can now find this item.
    ++m_generation;
}

// Names are case-insensitive: the lowercased name is the key, and the first spelling is kept in
// Global. An existing name returns its index unchanged, without a generation bump; a new name is
// appended and bumps m_generation.
int Interpreter::defineGlobal(const QString &name)
{
    const QString folded = name.toLower();
    auto it = m_globalIndex.constFind(folded);
    if (it != m_globalIndex.cend())
        return *it;
    m_globals.push_back(Global{name});
    const int index = int(m_globals.size()) - 1;
    m_globalIndex.insert(folded, index);
    ++m_generation;
    return index;
}

void Interpreter::defineUnit(CodeUnit &unit)
{
    for (const auto &procedure : unit.procedures) {
        // Procedures that have an owner belong to a class and never become globals.
        if (procedure->owner)
            continue;
        // A later definition replaces an earlier one with the same name. A Sub clears a class of
        // that name and a class clears a procedure, while the global's value stays as it was.
        Global &global = m_globals[std::size_t(defineGlobal(procedure->name))];
        global.procedure = procedure.get();
        global.definition = nullptr;
    }
    for (const auto &definition : unit.classes) {
        Global &global = m_globals[std::size_t(defineGlobal(definition->name))];
        global.definition = definition.get();
        global.procedure = nullptr;
    }
    // Unit-level variable names are only reserved here. A name that already exists keeps its
    // value.
    for (const QString &name : unit.globalNames)
        defineGlobal(name);
    ++m_generation;
}

template <typename Fn>
std::optional<Failure> Interpreter::guarded(const CodeUnit *unit, Fn &&fn)
{
    // Each guarded run starts with a new StackLimit for checkStack to consult. A VbError becomes a
    // Failure with its position, Interrupted becomes a Failure with only interrupted set, and any
    // other exception passes through.
    m_stack = std::make_unique<StackLimit>();
    try {
        fn();
    } catch (const VbError &error) {
        return failureOf(error, unit);
    } catch (const Interrupted &) {
        Failure failure;
        failure.interrupted = true;
        return failure;
    }
    return std::nullopt;
}

Failure Interpreter::failureOf(const VbError &error, const CodeUnit *fallbackUnit) const
{
    Failure failure;
    failure.number = error.number;
    failure.description = error.description;
    failure.column = error.column;
    // The error's own unit wins over the fallback, so an error raised in a procedure from another
    // unit reports that unit's file.
    const CodeUnit *unit = error.unit ? error.unit : fallbackUnit;
    if (unit) {
        failure.fileName = unit->fileName;
        if (error.line > 0) {
            failure.line = unit->firstLine + error.line - 1;
            const QStringList lines = unit->source.split(u'\n');
            if (error.line <= lines.size())
                failure.lineText = QString(lines[error.line - 1]).remove(u'\r');
        }
    }
    return failure;
}

std::optional<Failure> Interpreter::addCode(const QString &text, const QString &fileName, int firstLine)
{
    std::unique_ptr<CodeUnit> unit;
    try {
        unit = parseProgram(text);
    } catch (VbError &error) {
        // A syntax error rejects the whole text before anything is defined. A temporary CodeUnit
        // supplies the file name, first line and source for failureOf.
        CodeUnit context;
        context.fileName = fileName;
        context.firstLine = firstLine;
        context.source = text;
        // The unit the parser attached is cleared, so failureOf uses the temporary context.
        error.unit = nullptr;
        Failure failure = failureOf(error, &context);
        failure.syntaxError = true;
        return failure;
    }
    unit->fileName = fileName;
    unit->firstLine = firstLine;
    CodeUnit &added = *unit;
    // The unit is stored before defineUnit and the run, because globals and name caches point into
    // it. Its procedures become globals before its top-level code runs, so that code can call
    // procedures defined further down the text.
    m_units.push_back(std::move(unit));
    defineUnit(added);
    return guarded(&added, [&] { runUnit(added, nullptr); });
}

Variant Interpreter::runUnit(CodeUnit &unit, Frame *outer)
{
    // A unit's top-level code runs as a procedure of its own, in a new frame.
    Frame frame(*this, *unit.global);
    if (outer) {
        // Execute inside a procedure: the text sees the procedure's variables and runs as its code.
        for (std::size_t i = 0; i < outer->cells.size() && i < frame.cells.size(); ++i)
            frame.cells[i] = outer->cells[i];
        // Cells are shared by pointer, so writes made by the executed text land in the outer
        // procedure's variables. Only as many slots as both frames have are shared.
        frame.me = outer->me;
        frame.instance = outer->instance;
    }
    unit.global->body.exec(frame);
    return Variant();
}

bool Interpreter::hasFunction(const QString &name) const
{
    const int index = m_globalIndex.value(name.toLower(), -1);
    // True only for a global name that is a procedure, not a variable or a class.
    return index >= 0 && m_globals[std::size_t(index)].procedure;
}

bool Interpreter::isProcedureReference(const ScriptObject &object)
{
    return dynamic_cast<const FunctionReference *>(&object);
}

Interpreter::CallOutcome Interpreter::callReference(const ScriptObject &reference, std::span<const ScriptValue> arguments)
{
    const auto *function = dynamic_cast<const FunctionReference *>(&reference);
    // Any object that is not a GetRef result passes null to callProcedure and so fails.
    return callProcedure(function ? &function->procedure() : nullptr, arguments);
}

Interpreter::CallOutcome Interpreter::call(const QString &name, std::span<const ScriptValue> arguments)
{
    const int index = m_globalIndex.value(name.toLower(), -1);
    return callProcedure(index >= 0 ? m_globals[std::size_t(index)].procedure : nullptr, arguments);
}

Interpreter::CallOutcome Interpreter::callProcedure(const ProcedureDef *procedure, std::span<const ScriptValue> arguments)
{
    CallOutcome outcome;
    if (!procedure) {
        // A missing procedure gives a Failure with its default fields and no result.
        outcome.failure = Failure{};
        return outcome;
    }
    std::vector<Variant> values;
    for (const ScriptValue &argument : arguments)
        values.push_back(Variant::fromScriptValue(argument));
    // A handler called with fewer arguments than it declares gets Empty for the rest; extra ones are dropped.
    values.resize(procedure->params.size());
    Variant result;
    // Only a call made while no script is running goes through guarded, which resets the stack
    // limit and turns Interrupted into a Failure. A call made while a script runs reports a
    // VbError as a Failure but lets Interrupted reach the outer run.
    const bool outermost = m_depth == 0;
    auto run = [&] {
        Frame frame(*this, *procedure);
        // ByRef parameters bind to elements of values, so anything the procedure writes to them is
        // dropped with the vector.
        result = invoke(frame, *procedure, nullptr, nullptr, &values);
    };
    if (outermost) {
        outcome.failure = guarded(procedure->unit, run);
    } else {
        try {
            run();
        } catch (const VbError &error) {
            outcome.failure = failureOf(error, procedure->unit);
        }
    }
    if (!outcome.failure)
        outcome.result = result.toScriptValue();
    return outcome;
}

std::optional<Variant> Interpreter::globalValue(const QString &name) const
{
    const int index = m_globalIndex.value(name.toLower(), -1);
    // A name never defined, a procedure or a class gives nullopt. A declared but unassigned
    // variable gives its current value.
    if (index < 0 || m_globals[std::size_t(index)].procedure || m_globals[std::size_t(index)].definition)
        return std::nullopt;
    return m_globals[std::size_t(index)].value;
}

ScriptObjectPtr Interpreter::globalNamespace()
{
    // Made on first use and then shared, so every caller gets the same object.
    if (!m_namespace)
        m_namespace = std::make_shared<GlobalNamespace>(*this);
    return m_namespace;
}

void Interpreter::checkStack()
{
    if (m_depth > maxCallDepth || m_stack->exhausted())
        raise(err::OutOfStack);
}

Variant Interpreter::invoke(Frame &caller, const ProcedureDef &procedure, const ScriptObjectPtr &me,
                            const ArgList *args, std::vector<Variant> *values, Variant *extra)
{
    // The count must match exactly. args (expressions from a script), values (already evaluated)
    // or neither, plus extra as the last parameter of a Property Let or Set. Example: Property Let
    // P(i, v) used as obj.P(2) = 5 has one arg plus extra, which matches its two parameters.
    const std::size_t given = (args ? args->size() : values ? values->size() : 0) + (extra ? 1 : 0);
    if (given != procedure.params.size())
        raise(err::WrongArguments);
    // The depth and native stack are checked before the new frame is built, so a runaway recursion
    // fails with 28.
    checkStack();
    Frame frame(*this, procedure);
    for (std::size_t i = 0; i < procedure.params.size(); ++i) {
        const bool byVal = procedure.params[i].byVal;
        if (extra && i + 1 == procedure.params.size()) {
            // The value being stored goes into the last parameter of the Property Let or Set.
            frame.storage[i] = std::move(*extra);
        } else if (args) {
            const Expr *argument = (*args)[i].get();
            if (!argument) {
                // An omitted argument is stored as the error value rather than raising, even for a
                // ByRef parameter.
                frame.storage[i] = Variant::error(missingArgument);
                continue;
            }
            // ByRef is the default. An argument with storage, such as a plain variable, has the
            // parameter's cell pointed at it, so the callee's assignments change the caller's
            // variable; anything else is passed as a copy.
            if (!byVal) {
                if (Variant *reference = argument->reference(caller)) {
                    frame.cells[i] = reference;
                    continue;
                }
            }
            // Arguments are evaluated in the caller's frame, which is why caller and the new frame
            // are kept apart.
            frame.storage[i] = argument->eval(caller).copied();
        } else if (byVal) {
            frame.storage[i] = (*values)[i].copied();
        } else {
            // A ByRef parameter given values binds to the element of *values, so the callee's
            // change is visible there afterwards.
            frame.cells[i] = &(*values)[i];
        }
    }
    if (me) {
        frame.me = me;
        // Every caller that passes me passes a ClassInstance: a checked class member, newInstance,
        // release or the current frame's own Me.
        frame.instance = static_cast<ClassInstance *>(me.get());
    }
    ++m_depth;
    struct Depth {
        int &depth;
        ~Depth() { --depth; }
    } depth{m_depth};
    procedure.body.exec(frame);
    // A Function returns the value left in its result slot. Procedures without a result slot
    // return Empty.
    return procedure.resultSlot >= 0 ? std::move(frame.storage[std::size_t(procedure.resultSlot)]) : Variant();
}

void Interpreter::resolve(Frame &frame, const NameExpr &name)
{
    // The cache is valid until any global or named item is added. Example: a name that resolved to
    // a builtin becomes a global once Execute defines a Sub with that name, because defineGlobal
    // bumps the generation.
    if (name.generation == m_generation)
        return;
    (void)frame;
    name.generation = m_generation;
    name.builtin = nullptr;
    // The lookup order is globals, then builtins, then members of named items marked
    // globalMembers, in the order they were added. Anything else is implicit.
    if (auto it = m_globalIndex.constFind(name.folded); it != m_globalIndex.cend()) {
        name.kind = DynGlobal;
        name.index = *it;
        return;
    }
    if (const Builtin *builtin = findBuiltin(name.folded)) {
        name.kind = DynBuiltin;
        name.builtin = builtin;
        return;
    }
    // Host members are asked for through the bridge; without a bridge this step is skipped.
    if (m_bridge) {
        for (std::size_t i = 0; i < m_namedItems.size(); ++i) {
            if (m_namedItems[i].globalMembers && m_bridge->hasMember(*m_namedItems[i].object, name.name)) {
                name.kind = DynHost;
                name.index = int(i);
                return;
            }
        }
    }
    name.kind = DynImplicit;
}

Interpreter::Global &Interpreter::globalFor(Frame &frame, const NameExpr &name)
{
    // Makes an implicit global when an undeclared name is first written. Option Explicit in the
    // running code forbids that with 500.
    if (frame.procedure->unit && frame.procedure->unit->optionExplicit)
        raise(err::Undefined);
    const int index = defineGlobal(name.name);
    // resolve runs again after the name may have been added, so this NameExpr now caches the new
    // global.
    resolve(frame, name);
    return m_globals[std::size_t(index)];
}

Variant Interpreter::nameValue(Frame &frame, const NameExpr &name)
{
    // A class member named without an object inside its own class reads through classMember with
    // Me.
    if (name.binding == NameExpr::Binding::Member)
        return classMember(frame, frame.me, *frame.instance, name.folded, nullptr);
    resolve(frame, name);
    switch (name.kind) {
    case DynGlobal: {
        const Global &global = m_globals[std::size_t(name.index)];
        // A bare procedure name calls it with no arguments, so a parameterless Function can be
        // read like a variable. invoke raises 450 if it has parameters, and a class name used as a
        // value raises 13.
        if (global.procedure)
            return invoke(frame, *global.procedure, nullptr, nullptr, nullptr);
        if (global.definition)
            raise(err::TypeMismatch);
        return global.value;
    }
    case DynBuiltin: {
        std::vector<Variant> none;
        // A builtin read without parentheses runs with no arguments, and raises 450 if it needs
        // any.
        if (name.builtin->minArgs > 0)
            raise(err::WrongArguments);
        return name.builtin->run(frame, none);
    }
    case DynHost:
        return hostCall(*m_namedItems[std::size_t(name.index)].object, name.name, ObjectBridge::Access::Get, {});
    default:
        // A slot here is a local cell set aside for an undeclared name. Without one, the name
        // reads as Empty unless Option Explicit is on.
        if (name.slot >= 0)
            return *frame.cells[std::size_t(name.slot)];
        if (frame.procedure->unit && frame.procedure->unit->optionExplicit)
            raise(err::Undefined);
        return Variant();
    }
}

Variant *Interpreter::nameReference(Frame &frame, const NameExpr &name)
{
    // A null result means no storage: a class member by name, a procedure, class or constant
    // global, a builtin or a host member.
    if (name.binding == NameExpr::Binding::Member)
        return nullptr;
    resolve(frame, name);
    switch (name.kind) {
    case DynGlobal: {
        Global &global = m_globals[std::size_t(name.index)];
        if (global.procedure || global.definition || global.constant)
            return nullptr;
        return &global.value;
    }
    case DynImplicit:
        // An undeclared name gets its local cell if it has one, otherwise a new global via
        // globalFor; both raise 500 under Option Explicit. Passing an undeclared name ByRef
        // therefore creates it.
        if (name.slot >= 0) {
            if (frame.procedure->unit && frame.procedure->unit->optionExplicit)
                raise(err::Undefined);
            return frame.cells[std::size_t(name.slot)];
        }
        return &globalFor(frame, name).value;
    default:
        return nullptr;
    }
}

Variant Interpreter::storable(Frame &frame, Variant value, bool isSet)
{
    // Set needs an object, raising 424 otherwise, and keeps the reference as it is.
    if (isSet) {
        if (!value.isObject())
            raise(err::ObjectRequired);
        return value;
    }
    // Let replaces an object by its default value and stores arrays through copied(), which keeps
    // the source array apart from the destination variable.
    if (value.isObject())
        return defaultValue(frame, value);
    if (value.isArray())
        return value.copied();
    return value;
}

void Interpreter::assignName(Frame &frame, const NameExpr &name, Variant value, bool isSet)
{
    if (name.binding == NameExpr::Binding::Member) {
        classMemberPut(frame, frame.me, *frame.instance, name.folded, nullptr, std::move(value), isSet);
        return;
    }
    // Names bound by the parser store directly, and a constant raises 501.
    if (name.binding == NameExpr::Binding::Local || name.binding == NameExpr::Binding::Field) {
        if (name.constant)
            raise(err::IllegalAssignment);
        *name.reference(frame) = storable(frame, std::move(value), isSet);
        return;
    }
    resolve(frame, name);
    switch (name.kind) {
    case DynGlobal: {
        Global &global = m_globals[std::size_t(name.index)];
        // Procedures, classes and constants cannot be assigned, and raise 501.
        if (global.procedure || global.definition || global.constant)
            raise(err::IllegalAssignment);
        global.value = storable(frame, std::move(value), isSet);
        return;
    }
    case DynHost:
        // A host global member is written with Put, with the stored value as the only argument.
        hostCall(*m_namedItems[std::size_t(name.index)].object, name.name, ObjectBridge::Access::Put,
                 {storable(frame, std::move(value), isSet)});
        return;
    case DynBuiltin:
        raise(err::IllegalAssignment);
    default: {
        // An implicit name gets a local cell or a new global from nameReference, which raises 500
        // first under Option Explicit.
        Variant *target = nameReference(frame, name);
        *target = storable(frame, std::move(value), isSet);
    }
    }
}

Variant Interpreter::callName(Frame &frame, const NameExpr &name, const ArgList &args)
{
    switch (name.binding) {
    case NameExpr::Binding::Local:
        // Inside a Function its name is the result variable, but with arguments it calls the function again.
        if (name.slot == frame.procedure->resultSlot)
            return invoke(frame, *frame.procedure, frame.me, &args, nullptr);
        // A local with arguments is indexed: an array element or an object's default member.
        return index(frame, *frame.cells[std::size_t(name.slot)], args);
    case NameExpr::Binding::Field:
        return index(frame, frame.instance->fields[std::size_t(name.member->field)], args);
    case NameExpr::Binding::Member:
        return classMember(frame, frame.me, *frame.instance, name.folded, &args);
    default:
        break;
    }
    resolve(frame, name);
    switch (name.kind) {
    case DynGlobal: {
        const Global &global = m_globals[std::size_t(name.index)];
        if (global.procedure)
            return invoke(frame, *global.procedure, nullptr, &args, nullptr);
        if (global.definition)
            raise(err::TypeMismatch);
        return index(frame, global.value, args);
    }
    case DynBuiltin: {
        // Builtins get every argument evaluated first, and a count outside minArgs..maxArgs raises
        // 450.
        std::vector<Variant> values = evaluate(frame, args);
        if (int(values.size()) < name.builtin->minArgs || int(values.size()) > name.builtin->maxArgs)
            raise(err::WrongArguments);
        return name.builtin->run(frame, values);
    }
    case DynHost:
        return hostCall(*m_namedItems[std::size_t(name.index)].object, name.name, ObjectBridge::Access::Call,
                        evaluate(frame, args));
    default:
        // An undeclared name with arguments can still index its local cell. Otherwise it raises
        // 500 under Option Explicit, or 13 for calling a name with no value.
        if (name.slot >= 0 && !args.empty())
            return index(frame, *frame.cells[std::size_t(name.slot)], args);
        if (frame.procedure->unit && frame.procedure->unit->optionExplicit)
            raise(err::Undefined);
        raise(err::TypeMismatch); // calling a name that is nothing
    }
}

void Interpreter::assignNameCall(Frame &frame, const NameExpr &name, const ArgList &args, Variant value, bool isSet)
{
    // Handles `name(args) = value`. A class member goes to its Property Let or Set, a host member
    // gets the arguments followed by the value, a procedure or class raises 501, and anything else
    // must have storage to index.
    if (name.binding == NameExpr::Binding::Member) {
        classMemberPut(frame, frame.me, *frame.instance, name.folded, &args, std::move(value), isSet);
        return;
    }
    if (name.binding == NameExpr::Binding::Dynamic) {
        resolve(frame, name);
        if (name.kind == DynHost) {
            std::vector<Variant> values = evaluate(frame, args);
            values.push_back(storable(frame, std::move(value), isSet));
            hostCall(*m_namedItems[std::size_t(name.index)].object, name.name, ObjectBridge::Access::Put,
                     std::move(values));
            return;
        }
        if (name.kind == DynGlobal) {
            const Global &global = m_globals[std::size_t(name.index)];
            if (global.procedure || global.definition)
                raise(err::IllegalAssignment);
        }
    }
    Variant *target = name.reference(frame);
    if (!target)
        raise(err::IllegalAssignment);
    assignIndex(frame, *target, args, std::move(value), isSet);
}

std::vector<Variant> Interpreter::evaluate(Frame &frame, const ArgList &args)
{
    std::vector<Variant> values;
    values.reserve(args.size());
    // Arguments are evaluated left to right in the given frame. Omitted ones become the error
    // value.
    for (const ExprPtr &argument : args)
        values.push_back(argument ? argument->eval(frame) : Variant::error(missingArgument));
    return values;
}

namespace {
std::vector<qint32> indexesOf(const std::vector<Variant> &values)
{
    std::vector<qint32> indexes;
    indexes.reserve(values.size());
    // Every subscript goes through toLong, so whatever toLong does with fractions or strings
    // applies to array indexes too.
    for (const Variant &value : values)
        indexes.push_back(value.toLong());
    return indexes;
}
} // namespace

Variant Interpreter::index(Frame &frame, const Variant &value, const ArgList &args)
{
    if (VbArray *array = value.arrayPayload()) {
        // A null from at means the indexes do not address an element, which raises 9.
        Variant *element = array->at(indexesOf(evaluate(frame, args)));
        if (!element)
            raise(err::SubscriptOutOfRange);
        return *element;
    }
    if (value.isObject()) {
        // An object reference that is Nothing raises 424. Otherwise the arguments go to the
        // object's default member.
        if (!value.objectPayload())
            raise(err::ObjectRequired);
        return memberGet(frame, value, QString(), QString(), &args);
    }
    // A plain value with no arguments is returned as it is. With arguments it raises 13, as x(1)
    // does when x holds 5.
    if (args.empty())
        return value;
    raise(err::TypeMismatch);
}

void Interpreter::assignIndex(Frame &frame, Variant &target, const ArgList &args, Variant value, bool isSet)
{
    if (VbArray *array = target.arrayPayload()) {
        // The value is made storable before the indexes are evaluated, so a default-member call on
        // the value runs first.
        Variant stored = storable(frame, std::move(value), isSet);
        Variant *element = array->at(indexesOf(evaluate(frame, args)));
        if (!element)
            raise(err::SubscriptOutOfRange);
        *element = std::move(stored);
        return;
    }
    if (target.isObject()) {
        memberPut(frame, target, QString(), QString(), &args, std::move(value), isSet);
        return;
    }
    raise(err::TypeMismatch);
}

Variant Interpreter::hostCall(ScriptObject &object, const QString &name, ObjectBridge::Access access,
                              std::vector<Variant> arguments)
{
    // Without a bridge, no object outside the engine can be reached, and the result is 438.
    if (!m_bridge)
        raise(err::MemberNotSupported);
    std::vector<ScriptValue> values;
    values.reserve(arguments.size());
    for (const Variant &argument : arguments)
        values.push_back(argument.toScriptValue());
    ScriptResult<ScriptValue> result = m_bridge->invoke(object, name, access, values);
    if (result.isError())
        throw VbError{result.error().code, result.error().description, QString()};
    return Variant::fromScriptValue(result.value());
}

Variant Interpreter::memberGet(Frame &frame, const Variant &target, const QString &name, const QString &folded,
                               const ArgList *args)
{
    if (!target.isObject() || !target.objectPayload())
        raise(err::ObjectRequired);
    const ScriptObjectPtr &object = target.objectPayload();
    // Script class instances use their own members by folded name. Native objects get the name as
    // written and the arguments already evaluated, and any other object goes to the host bridge.
    if (auto *instance = dynamic_cast<ClassInstance *>(object.get()))
        return classMember(frame, object, *instance, folded, args);
    std::vector<Variant> values = args ? evaluate(frame, *args) : std::vector<Variant>();
    if (auto *native = dynamic_cast<NativeObject *>(object.get()))
        return native->member(frame, name, args ? ObjectBridge::Access::Call : ObjectBridge::Access::Get, values);
    return hostCall(*object, name, args && !args->empty() ? ObjectBridge::Access::Call : ObjectBridge::Access::Get,
                    std::move(values));
}

void Interpreter::memberPut(Frame &frame, const Variant &target, const QString &name, const QString &folded,
                            const ArgList *args, Variant value, bool isSet)
{
    if (!target.isObject() || !target.objectPayload())
        raise(err::ObjectRequired);
    const ScriptObjectPtr &object = target.objectPayload();
    if (auto *instance = dynamic_cast<ClassInstance *>(object.get())) {
        classMemberPut(frame, object, *instance, folded, args, std::move(value), isSet);
        return;
    }
    std::vector<Variant> values = args ? evaluate(frame, *args) : std::vector<Variant>();
    // The value is appended after the arguments, last, and storable runs first, so Let passes a
    // default value and Set passes an object.
    values.push_back(storable(frame, std::move(value), isSet));
    if (auto *native = dynamic_cast<NativeObject *>(object.get())) {
        native->member(frame, name, ObjectBridge::Access::Put, values);
        return;
    }
    hostCall(*object, name, ObjectBridge::Access::Put, std::move(values));
}

Variant Interpreter::classMember(Frame &frame, const ScriptObjectPtr &object, ClassInstance &instance,
                                 const QString &folded, const ArgList *args)
{
    const ClassDef &definition = instance.definition;
    // An empty name selects the class's default member.
    const ClassMember *member = folded.isEmpty() ? definition.defaultMember : definition.byName.value(folded);
    // A private member is visible only from code running in an instance of the same class
    // definition, which need not be the same instance.
    const bool inside = frame.instance && &frame.instance->definition == &definition;
    if (!member || (!member->isPublic && !inside))
        raise(err::MemberNotSupported);
    static const ArgList none;
    const ArgList &arguments = args ? *args : none;
    if (member->field >= 0) {
        const Variant &field = instance.fields[std::size_t(member->field)];
        // A field read with arguments is indexed, as obj.Items(2) does for an array field.
        return arguments.empty() ? field : index(frame, field, arguments);
    }
    if (member->method)
        return invoke(frame, *member->method, object, &arguments, nullptr);
    if (member->get)
        return invoke(frame, *member->get, object, &arguments, nullptr);
    raise(err::MemberNotSupported);
}

void Interpreter::classMemberPut(Frame &frame, const ScriptObjectPtr &object, ClassInstance &instance,
                                 const QString &folded, const ArgList *args, Variant value, bool isSet)
{
    const ClassDef &definition = instance.definition;
    const ClassMember *member = folded.isEmpty() ? definition.defaultMember : definition.byName.value(folded);
    const bool inside = frame.instance && &frame.instance->definition == &definition;
    if (!member || (!member->isPublic && !inside))
        raise(err::MemberNotSupported);
    static const ArgList none;
    const ArgList &arguments = args ? *args : none;
    // A field is stored like a variable, or through assignIndex when arguments are given.
    if (member->field >= 0) {
        Variant &field = instance.fields[std::size_t(member->field)];
        if (arguments.empty())
            field = storable(frame, std::move(value), isSet);
        else
            assignIndex(frame, field, arguments, std::move(value), isSet);
        return;
    }
    const ProcedureDef *setter = isSet ? member->set : member->let;
    if (!setter)
        raise(isSet && member->let ? err::ObjectRequired : err::MemberNotSupported);
    // For Set the object check comes from storable. For Let the value is passed as it is, so
    // Property Let receives an object if one was given.
    Variant stored = isSet ? storable(frame, std::move(value), true) : std::move(value);
    invoke(frame, *setter, object, &arguments, nullptr, &stored);
}

Variant Interpreter::defaultValue(Frame &frame, const Variant &object)
{
    // Nothing raises 91.
    if (!object.objectPayload())
        raise(err::ObjectNotSet);
    const ScriptObjectPtr &target = object.objectPayload();
    if (auto *instance = dynamic_cast<ClassInstance *>(target.get())) {
        if (!instance->definition.defaultMember)
            raise(err::MemberNotSupported);
        Variant value = classMember(frame, target, *instance, QString(), nullptr);
        // Repeats until a non-object results: a default member that returns another object is
        // asked for that object's default in turn.
        return value.isObject() ? defaultValue(frame, value) : value;
    }
    if (auto *native = dynamic_cast<NativeObject *>(target.get())) {
        std::vector<Variant> none;
        return native->member(frame, QString(), ObjectBridge::Access::Get, none);
    }
    // Host objects have no default value in this path and raise 438.
    raise(err::MemberNotSupported);
}

Variant Interpreter::newInstance(Frame &frame, const QString &className)
{
    const int index = m_globalIndex.value(className.toLower(), -1);
    const ClassDef *definition = index >= 0 ? m_globals[std::size_t(index)].definition : nullptr;
    if (!definition)
        throw VbError{506, QStringLiteral("Class not defined: '%1'").arg(className), QString()};
    ScriptObjectPtr object = ClassInstance::make(*definition, m_self);
    auto &instance = static_cast<ClassInstance &>(*object);
    for (const auto &member : definition->members) {
        if (member->field < 0 || member->bounds.empty())
            continue;
        // Array fields get their arrays before Class_Initialize runs. Bounds of a single -1 mark a
        // dynamic `Dim a()` field, which gets an empty resizable array; any other bounds give a
        // fixed-size array.
        const bool dynamic = member->bounds.size() == 1 && member->bounds.front() == -1;
        auto array = std::make_shared<VbArray>(dynamic ? std::vector<qint32>{} : member->bounds);
        array->fixedSize = !dynamic;
        instance.fields[std::size_t(member->field)] = Variant::array(std::move(array));
    }
    // Class_Initialize runs last, once every field is ready. If it raises, object is dropped
    // during the unwind and release runs Class_Terminate, if there is one.
    if (definition->initialize)
        invoke(frame, *definition->initialize, object, nullptr, nullptr);
    return Variant::object(std::move(object));
}

void Interpreter::forEachElement(Frame &, const Variant &collection, const std::function<bool(Variant)> &body)
{
    // The shared pointer keeps the array alive even if the body replaces the variable that held
    // it.
    if (std::shared_ptr<VbArray> array = collection.sharedArray()) {
        // While locks is raised, ReDim and Erase on this array raise 10. The guard drops the lock
        // on every exit, including a throw or an early stop.
        ++array->locks;
        struct Unlock {
            VbArray &array;
            ~Unlock() { --array.locks; }
        } unlock{*array};
        for (std::size_t i = 0; i < array->elements().size(); ++i) {
            if (!body(array->elements()[i]))
                return;
        }
        return;
    }
    if (!collection.isObject())
        raise(err::NotCollection);
    if (!collection.objectPayload())
        raise(err::ObjectRequired);
    ScriptObject &object = *collection.objectPayload();
    // Script class instances and native objects are never collections. Host objects are asked for
    // all their elements once, before the body runs.
    if (!m_bridge || dynamic_cast<ClassInstance *>(&object) || dynamic_cast<NativeObject *>(&object))
        raise(err::NotCollection);
    std::optional<std::vector<ScriptValue>> elements = m_bridge->elements(object);
    if (!elements)
        raise(err::NotCollection);
    for (const ScriptValue &element : *elements) {
        if (!body(Variant::fromScriptValue(element)))
            return;
    }
}

void Interpreter::defineConstant(Frame &frame, const Expr &target, Variant value)
{
    const auto &name = static_cast<const NameExpr &>(target);
    // Only plain values can be constants; an object or array raises 1045.
    if (value.isObject() || value.isArray())
        raise(err::ExpectedLiteral);
    // A Const at global scope creates or reuses a global and marks it constant, so later
    // assignments raise 501. Inside a procedure, the value goes straight into its slot.
    if (name.binding == NameExpr::Binding::Dynamic) {
        const int index = defineGlobal(name.name);
        m_globals[std::size_t(index)].value = std::move(value);
        m_globals[std::size_t(index)].constant = true;
        return;
    }
    *name.reference(frame) = std::move(value);
}

bool Interpreter::truth(Frame &frame, const Variant &value)
{
    // A Boolean is tested directly. Any other value goes through isTrue, with an object first
    // reduced to its default value.
    if (value.type() == VarType::Boolean)
        return value.intPayload() != 0;
    return isTrue(value.isObject() ? defaultValue(frame, value) : value);
}

ScriptObjectPtr Interpreter::errObject() const
{
    return m_err;
}

void Interpreter::recordError(const VbError &error)
{
    // Called by Block::exec for each error passed over under On Error Resume Next, so Err holds
    // the most recent one.
    m_err->set(error);
}

namespace {
// A syntax error in the text of Eval or Execute is an error of the statement that runs it, at that statement's line.
template <typename Parse>
std::unique_ptr<CodeUnit> parsedOrRaised(Parse parse)
{
    try {
        return parse();
    } catch (VbError &error) {
        // Line and column are cleared so that Block::exec stamps the position of the statement
        // running Eval or Execute, not a line inside the text.
        error.line = 0;
        error.column = 0;
        throw;
    }
}
} // namespace

Variant Interpreter::evalText(Frame &frame, const QString &text)
{
    // True when the frame runs a procedure rather than a unit's top level. Then the text is parsed
    // with that procedure's scope and class, so it can bind to their locals and fields directly.
    const bool inProcedure = frame.procedure->unit && frame.procedure != frame.procedure->unit->global.get();
    ExprPtr expression;
    const std::unique_ptr<CodeUnit> unit = parsedOrRaised([&] {
        return parseExpression(text,
                               inProcedure ? ParseScope{frame.procedure, frame.instance ? &frame.instance->definition : nullptr}
                                           : ParseScope{},
                               expression);
    });
    // unit stays alive in this scope until the expression built from the text has been evaluated.
    return expression->eval(frame);
}

void Interpreter::executeText(Frame &frame, const QString &text, bool global)
{
    // With global set, the text always parses at global scope, even when run from inside a
    // procedure.
    const bool inProcedure = !global && frame.procedure->unit && frame.procedure != frame.procedure->unit->global.get();
    std::unique_ptr<CodeUnit> unit = parsedOrRaised([&] {
        return parseProgram(text, inProcedure ? ParseScope{frame.procedure, frame.instance ? &frame.instance->definition : nullptr}
                                              : ParseScope{});
    });
    // The text takes the running unit's file name for error reports.
    unit->fileName = frame.procedure->unit ? frame.procedure->unit->fileName : QString();
    CodeUnit &added = *unit;
    // The text's procedures and classes become globals before its code runs.
    defineUnit(added);
    // Only a text that defines procedures or classes must stay; the rest goes once it has run, so that Execute in
    // a loop does not pile up code.
    if (!added.procedures.empty() || !added.classes.empty()) {
        // A kept unit runs with its errors untouched, since its lines stay addressable through
        // m_units.
        m_units.push_back(std::move(unit));
        runUnit(added, inProcedure ? &frame : nullptr);
        return;
    }
    try {
        runUnit(added, inProcedure ? &frame : nullptr);
    } catch (VbError &error) {
        if (error.unit == &added) {
            // The text is going: the error is placed at the statement that ran it.
            error.unit = nullptr;
            error.line = 0;
            error.column = 0;
        }
        throw;
    }
}

ScriptObjectPtr Interpreter::functionReference(const QString &name)
{
    const int index = m_globalIndex.value(name.toLower(), -1);
    // Only global procedures are found, not class methods or builtins; any other name raises 5.
    const ProcedureDef *procedure = index >= 0 ? m_globals[std::size_t(index)].procedure : nullptr;
    if (!procedure)
        raise(err::InvalidCall);
    return std::make_shared<FunctionReference>(*procedure);
}

double Interpreter::nextRandom(std::optional<double> argument)
{
    // The state holds 24 bits, and dividing by 16777216 (2^24) gives a value in [0, 1). An
    // argument of 0 returns the last value without advancing.
    if (argument && *argument == 0)
        return double(m_randomSeed) / 16777216.0;
    // A negative argument reseeds from the bits of its single-precision form before advancing, so
    // the same negative argument always gives the same next value. No argument, or a positive one,
    // only advances.
    if (argument && *argument < 0) {
        const float value = float(*argument);
        quint32 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        m_randomSeed = (bits + (bits >> 24)) & 0xFFFFFF;
    }
    m_randomSeed = (m_randomSeed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return double(m_randomSeed) / 16777216.0;
}

void Interpreter::randomize(std::optional<double> seed)
{
    // Without a seed, the seconds into the current UTC day, with milliseconds, serve as the seed.
    const double value = seed ? *seed : double(QDateTime::currentMSecsSinceEpoch() % 86400000) / 1000.0;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const quint32 mixed = quint32(bits >> 32) ^ quint32(bits);
    // The double's 64 bits are folded to 32 and then to 16, which replace bits 8..23 of the state
    // while its low 8 bits stay. The same seed therefore leads to the same sequence only if the
    // low byte also matched.
    m_randomSeed = (m_randomSeed & 0xFF) | (((mixed & 0xFFFF) ^ (mixed >> 16)) << 8);
    m_randomSeed &= 0xFFFFFF;
}

} // namespace tovan::vbs
