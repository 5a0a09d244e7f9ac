/*
 * Gives each engine its own embedded libperl interpreter and connects IDE script objects to it. An
 * IDE object enters Perl as a reference, blessed into Tovan::Object, to an integer that holds an
 * ObjectBox pointer. The adapter's AUTOLOAD subs send method calls and unknown `main` functions to
 * the XS functions here; these find member codes through memberCode and run the member through the
 * dispatcher, and DESTROY frees the box. Every stretch of Perl runs inside an Entry, which sets
 * the interpreter as the thread's Perl context and sets currentEngine; the converters and XS
 * functions read currentEngine. The process-wide runtime starts once in create and ends once in
 * finalizeRuntime.
 */
#include "PerlEngine.h"

#include "platform/ProcessStateGuard.h"
#include "scripting/ScriptDispatcher.h"

#include <QByteArray>
#include <QRegularExpression>

#include <clocale>
#include <mutex>
#include <string>
#include <vector>

// Perl's headers define many short macros, so they come after every other header.
#define PERL_NO_GET_CONTEXT
// Their prototypes use volatile parameters, which C++20 deprecates.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-volatile"
#else
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wvolatile"
#endif
#include <EXTERN.h>
#include <perl.h>
#include <XSUB.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#else
#pragma GCC diagnostic pop
#endif

// Registered as DynaLoader::boot_DynaLoader by initialiseExtensions, the init callback that
// perl_parse runs.
extern "C" void boot_DynaLoader(pTHX_ CV *cv);

namespace tovan {

namespace {

// Script objects are blessed references; their methods, and the unknown functions of `main`, go to the dispatcher.
const char adapterSource[] = R"PL(
#line 1 "tovan-perl-adapter"
package Tovan::Object;
our $AUTOLOAD;
sub AUTOLOAD {
    my $self = shift;
    (my $name = $AUTOLOAD) =~ s/.*:://;
    return Tovan::call($self, $name, @_);
}
sub DESTROY { Tovan::release($_[0]); }
package main;
our $AUTOLOAD;
sub AUTOLOAD {
    (my $name = $AUTOLOAD) =~ s/.*:://;
    return if $name eq 'DESTROY';
    return Tovan::callGlobal($name, @_);
}
1;
)PL";

// The engine of the innermost Entry on this thread, null outside every Entry. wrap uses it to look
// up an object's class, fromPerl uses it to keep a non-object reference, and the XS functions use
// it to reach the dispatcher.
thread_local PerlEngine *currentEngine = nullptr;

// Objects whose class the dispatcher does not know get this class, built from an empty member
// list. It is a function-local static, so it is built on first use.
const ScriptClass &bareClass()
{
    static const ScriptClass bare({});
    return bare;
}

// What a blessed reference points to.
struct ObjectBox {
    // Keeps the IDE object alive for as long as the blessed reference lives; xsRelease deletes the
    // box.
    ScriptObjectPtr object;
    // Not owned: it points either at the dispatcher's class or at bareClass().
    const ScriptClass *scriptClass;
};

// Consumed by the first create, or by finalizeRuntime when no engine was ever made.
std::once_flag runtimeStarted;
// Once finalizeRuntime sets this, create returns null.
std::atomic<bool> runtimeEnded = false;
// Raised right after perl_alloc and lowered in close, so finalizeRuntime leaves the runtime alone
// while any interpreter still exists.
std::atomic<int> liveInterpreters = 0;

// PERL_SYS_INIT3 takes pointers to these arguments, so they are statics and stay valid after this
// returns.
void startRuntime()
{
    static int argc = 1;
    static char programName[] = "tovan";
    static char *argvStore[] = {programName, nullptr};
    static char **argv = argvStore;
    static char *envStore[] = {nullptr};
    static char **env = envStore;
    PERL_SYS_INIT3(&argc, &argv, &env);
}

ScriptValue fromPerl(pTHX_ SV *value);
SV *toPerl(pTHX_ const ScriptValue &value);

// A Perl value handed to the IDE: a code reference, an array or hash reference, the main namespace.
class PerlValueObject final : public EngineValueObject
{
public:
    // newSVsv gives the object an SV of its own. For a reference, that copy holds its own count on
    // the referent. The value is callable only when it is a reference to a code value.
    PerlValueObject(PerlEngine &engine, SV *value) : EngineValueObject(engine), m_engine(engine)
    {
        dTHXa(engine.perl());
        m_value = newSVsv(value);
        m_callable = SvROK(value) && SvTYPE(SvRV(value)) == SVt_PVCV;
    }
    ~PerlValueObject() override
    {
        // Only the interpreter's own thread may touch it; otherwise its destruction frees the value.
        if (canCallHere()) {
            dTHXa(m_engine.perl());
            SvREFCNT_dec(m_value);
        }
    }
    SV *value() const { return m_value; }
    bool isCallable() const override { return m_callable; }
    // Off the interpreter's thread, or for a value that is not code, the result is an empty
    // failure. Otherwise engine.callValue opens its own Entry.
    ScriptEngine::CallOutcome callValue(std::span<const ScriptValue> arguments) const override
    {
        if (!canCallHere() || !m_callable)
            return {{}, ScriptFailure{}};
        return m_engine.callValue(m_value, arguments);
    }

private:
    PerlEngine &m_engine;
    SV *m_value = nullptr;
    bool m_callable = false;
};

// sv_isa checks for exactly Tovan::Object. The referent's integer is the pointer that wrap stored.
// After xsRelease it is 0, which gives null.
ObjectBox *boxOf(pTHX_ SV *value)
{
    if (!value || !SvROK(value) || !sv_isa(value, "Tovan::Object"))
        return nullptr;
    return INT2PTR(ObjectBox *, SvIV(SvRV(value)));
}

// newRV_noinc makes the reference the only holder of the integer SV. The caller owns the returned
// SV, whose count is 1. GV_ADD creates the package stash if it does not exist yet.
SV *wrap(pTHX_ const ScriptObjectPtr &object)
{
    const ScriptClass *registered = currentEngine ? currentEngine->dispatcher().classOf(*object) : nullptr;
    auto *box = new ObjectBox{object, registered ? registered : &bareClass()};
    SV *reference = newRV_noinc(newSViv(PTR2IV(box)));
    return sv_bless(reference, gv_stashpv("Tovan::Object", GV_ADD));
}

// Returns a new SV that the caller must make mortal or release. The four kinds without a value all
// become undef. Currency is a count of ten-thousandths, so a payload of 12345 becomes 1.2345.
SV *toPerl(pTHX_ const ScriptValue &value)
{
    using Kind = ScriptValue::Kind;
    switch (value.kind()) {
    case Kind::Empty:
    case Kind::Missing:
    case Kind::Error:
    case Kind::Null:
        return newSV(0);
    case Kind::Boolean:
        return newSVsv(value.integerPayload() ? &PL_sv_yes : &PL_sv_no);
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Byte:
        return newSViv(IV(value.integerPayload()));
    case Kind::Currency:
        return newSVnv(double(value.integerPayload()) / 10000.0);
    case Kind::Float:
    case Kind::Double:
    case Kind::Date:
        return newSVnv(value.floatPayload());
    case Kind::String: {
        const QByteArray text = value.stringPayload().toUtf8();
        // The final argument marks the bytes as UTF-8, so Perl sees characters and not bytes.
        return newSVpvn_utf8(text.constData(), STRLEN(text.size()), 1);
    }
    case Kind::Object: {
        const ScriptObjectPtr object = value.object();
        if (!object)
            return newSV(0);
        // A Perl value of this same interpreter goes back as a copy of its own SV, so a code
        // reference makes the round trip unwrapped. A value from another engine is wrapped like
        // any other IDE object.
        if (auto *perl = dynamic_cast<const PerlValueObject *>(object.get()); perl && perl->engine() == currentEngine)
            return newSVsv(perl->value());
        return wrap(aTHX_ object);
    }
    }
    // Reached only when the kind is outside the enum.
    return newSV(0);
}

// Magic is fetched once here, which is why the later accessors are the _nomg ones. The tests run
// in a fixed order: references, then Perl booleans, then pure integers, then pure floats, then
// text.
ScriptValue fromPerl(pTHX_ SV *value)
{
    SvGETMAGIC(value);
    if (!SvOK(value))
        return {};
    if (SvROK(value)) {
        if (ObjectBox *box = boxOf(aTHX_ value))
            return ScriptValue(box->object);
        // A plain reference needs an engine to belong to; without one, it becomes empty.
        if (!currentEngine)
            return {};
        return ScriptValue(ScriptObjectPtr(std::make_shared<PerlValueObject>(*currentEngine, value)));
    }
    if (SvIsBOOL(value))
        return ScriptValue(bool(SvTRUE_nomg(value)));
    // Only a pure integer becomes a number here. An int-range value stays an int; 3000000000
    // becomes a double. A dual value such as "10" that has also been used as a number keeps its
    // string part and goes to the text branch.
    if (SvIOK(value) && !SvNOK(value) && !SvPOK(value)) {
        const IV number = SvIV_nomg(value);
        if (number >= INT_MIN && number <= INT_MAX)
            return ScriptValue(int(number));
        return ScriptValue(double(number));
    }
    if (SvNOK(value) && !SvPOK(value))
        return ScriptValue(double(SvNV_nomg(value)));
    STRLEN length = 0;
    // Stringifies whatever remains. This can upgrade the SV's string to UTF-8 in place.
    const char *text = SvPVutf8(value, length);
    return ScriptValue(QString::fromUtf8(text, qsizetype(length)));
}

// The object a member error dies with: the code, the text and the script's place of the call (the caller of the
// adapter's AUTOLOAD). Mortal.
SV *errorObject(pTHX_ const ScriptError &error)
{
    HV *fields = newHV();
    const QByteArray description = error.description.toUtf8();
    hv_stores(fields, "number", newSViv(error.code));
    hv_stores(fields, "description", newSVpvn_utf8(description.constData(), STRLEN(description.size()), 1));
    // caller_cx(0) is the sub that called this XS function, the adapter's AUTOLOAD. Its blk_oldcop
    // is the script statement that called AUTOLOAD. That place comes from evaluate's #line
    // directive.
    if (const PERL_CONTEXT *caller = caller_cx(0, nullptr)) {
        hv_stores(fields, "file", newSVpv(CopFILE(caller->blk_oldcop), 0));
        hv_stores(fields, "line", newSViv(CopLINE(caller->blk_oldcop)));
    }
    // The error is a blessed hash, so failureOf can read the fields back without parsing text.
    return sv_2mortal(sv_bless(newRV_noinc(reinterpret_cast<SV *>(fields)), gv_stashpv("Tovan::Error", GV_ADD)));
}

// Runs a member named as the script spelt it: a method is called, a property read without arguments and written
// with one. Answers the mortal result, or null with `error` set to the mortal object to die with. Everything with a
// destructor ends here, before the caller dies.
SV *runMember(pTHX_ ObjectBox &box, const char *name, STRLEN length, SV **arguments, int count, SV *&error)
{
    PerlEngine *engine = currentEngine;
    // Without an engine, the code is -1, so the member is reported as not found.
    const int code = engine ? engine->memberCode(*box.scriptClass, name, length) : -1;
    if (code < 0) {
        error = errorObject(aTHX_ ScriptError{ScriptDispatcher::MemberNotFoundCode,
                                              QStringLiteral("Object doesn't support this property or method")});
        return nullptr;
    }
    std::vector<ScriptValue> values;
    values.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index)
        values.push_back(fromPerl(aTHX_ arguments[index]));
    // A trailing undef is a left-out argument, as an omitted and an empty one both mean "missing" to members.
    while (!values.empty() && values.back().isEmpty())
        values.pop_back();
    // The low two bits are the member kind: 0 is a method, non-zero is a property. For `$o->Name`
    // the access is Get; for `$o->Name("x", 2)` it is Put with only "x" kept. For
    // `$o->Name(undef)` the undef is trimmed first, so the access is Get.
    MemberAccess access = MemberAccess::Call;
    if ((code & 3) != 0)
        access = values.empty() ? MemberAccess::Get : MemberAccess::Put;
    if (access == MemberAccess::Put)
        values.resize(1);
    const ScriptResult<ScriptValue> result =
        engine->dispatcher().dispatch(*box.object, *box.scriptClass, code >> 2, access, values);
    if (result.isError()) {
        error = errorObject(aTHX_ result.error());
        return nullptr;
    }
    return sv_2mortal(toPerl(aTHX_ result.value()));
}

// Called as Tovan::call($self, $name, @_) from Tovan::Object::AUTOLOAD. ST(1) is the name with its
// package stripped, and the arguments start at ST(2).
XS_EXTERNAL(xsCall)
{
    dXSARGS;
    SV *error = nullptr;
    SV *result = nullptr;
    if (ObjectBox *box = items >= 2 ? boxOf(aTHX_ ST(0)) : nullptr) {
        STRLEN length = 0;
        const char *name = SvPV(ST(1), length);
        result = runMember(aTHX_ *box, name, length, &ST(2), int(items) - 2, error);
    } else {
        // croak leaves by longjmp, so this frame builds nothing with a destructor; all of that
        // work happens inside runMember.
        croak("Not a script object");
    }
    if (error)
        croak_sv(error);
    ST(0) = result;
    XSRETURN(1);
}

// Called from main's AUTOLOAD. It answers a name only when that name is a member of the object
// that the global-members variable currently holds. In every other case it croaks with Perl's
// usual undefined-subroutine text.
XS_EXTERNAL(xsCallGlobal)
{
    dXSARGS;
    if (items < 1)
        croak("Undefined subroutine called");
    STRLEN length = 0;
    const char *name = SvPV(ST(0), length);
    // The variable's current value is read, so when a script reassigns it to a non-object, no
    // global member is found.
    ObjectBox *box = currentEngine ? boxOf(aTHX_ currentEngine->globalMembers()) : nullptr;
    if (!box || currentEngine->memberCode(*box->scriptClass, name, length) < 0)
        croak("Undefined subroutine &main::%s called", name);
    SV *error = nullptr;
    SV *result = runMember(aTHX_ *box, name, length, &ST(1), int(items) - 1, error);
    if (error)
        croak_sv(error);
    ST(0) = result;
    XSRETURN(1);
}

// Tovan::Object::DESTROY. Deleting the box drops the IDE object it held. Zeroing the integer makes
// any later boxOf on the same referent return null.
XS_EXTERNAL(xsRelease)
{
    dXSARGS;
    if (items >= 1 && SvROK(ST(0))) {
        SV *inner = SvRV(ST(0));
        delete INT2PTR(ObjectBox *, SvIV(inner));
        sv_setiv(inner, 0);
    }
    XSRETURN_EMPTY;
}

void initialiseExtensions(pTHX)
{
    newXS("DynaLoader::boot_DynaLoader", boot_DynaLoader, __FILE__);
}

// Stop: the flag the run loop checks between steps ends the script each time it is checked while interrupted, so
// an `eval` around the loop does not keep it going.
void signalHook(pTHX)
{
    if (currentEngine && currentEngine->perl() == my_perl && currentEngine->isInterrupted())
        croak("Script terminated by user");
    Perl_despatch_signals(aTHX);
}

// SvPVutf8 stringifies any value, including numbers and references.
QString textOf(pTHX_ SV *value)
{
    STRLEN length = 0;
    const char *text = SvPVutf8(value, length);
    return QString::fromUtf8(text, qsizetype(length));
}

// $@ as the IDE reports it.
ScriptFailure failureOf(pTHX_ SV *error)
{
    ScriptFailure failure;
    if (SvROK(error) && sv_isa(error, "Tovan::Error")) {
        HV *fields = reinterpret_cast<HV *>(SvRV(error));
        const auto field = [&](const char *name) {
            SV **value = hv_fetch(fields, name, I32(strlen(name)), 0);
            return value ? *value : nullptr;
        };
        failure.code = field("number") ? int(SvIV(field("number"))) : 0;
        failure.description = field("description") ? textOf(aTHX_ field("description")) : QString();
        failure.fileName = field("file") ? textOf(aTHX_ field("file")) : QString();
        failure.line = field("line") ? int(SvIV(field("line"))) : 0;
        return failure;
    }
    const QString text = textOf(aTHX_ error);
    static const QRegularExpression place(QStringLiteral("^(.*?) at (.+?) line (\\d+)[.,]"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QString firstLine = text.section(u'\n', 0, 0);
    const QRegularExpressionMatch match = place.match(firstLine);
    if (match.hasMatch()) {
        failure.description = match.captured(1);
        failure.fileName = match.captured(2);
        failure.line = match.captured(3).toInt();
    } else {
        failure.description = firstLine;
    }
    // The whole text is searched, not only the first line, because Perl puts compile errors on
    // more than one line.
    failure.syntaxError = text.contains(QLatin1StringView("syntax error"))
                          || text.contains(QLatin1StringView("aborted due to compilation errors"));
    return failure;
}

} // namespace

// One stretch of Perl on the engine's thread: its interpreter as the thread's context and the process state kept.
class PerlEngine::Entry
{
public:
    // Saves the outer engine and context, so a nested entry, such as a code reference called
    // during a member dispatch, gives them back on exit. m_processState is declared first, so it
    // is constructed first and destroyed last.
    explicit Entry(PerlEngine &engine) : m_previousEngine(currentEngine), m_previousContext(PERL_GET_CONTEXT)
    {
        PERL_SET_CONTEXT(engine.m_perl);
        currentEngine = &engine;
    }
    ~Entry()
    {
        currentEngine = m_previousEngine;
        // A null previous context is left in place rather than restored.
        if (m_previousContext)
            PERL_SET_CONTEXT(static_cast<PerlInterpreter *>(m_previousContext));
    }

private:
    ProcessStateGuard m_processState;
    PerlEngine *m_previousEngine;
    void *m_previousContext;
};

std::unique_ptr<PerlEngine> PerlEngine::create(const ScriptDispatcher &dispatcher)
{
    // The runtime starts at most once per process, even if this is called from several threads.
    std::call_once(runtimeStarted, startRuntime);
    if (runtimeEnded.load())
        return nullptr;
    ProcessStateGuard processState;
    // Saved here and restored after construction, because building the interpreter can change the
    // C locale.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    void *previousContext = PERL_GET_CONTEXT;
    PerlInterpreter *perl = perl_alloc();
    if (!perl)
        return nullptr;
    // The engine owns the interpreter before construction starts. A failure below therefore
    // returns null, and ~PerlEngine then runs close on the interpreter.
    std::unique_ptr<PerlEngine> engine(new PerlEngine(dispatcher));
    engine->m_perl = perl;
    // Raised before anything can fail, because close lowers it.
    ++liveInterpreters;
    PERL_SET_CONTEXT(perl);
    dTHXa(perl);
    perl_construct(perl);
    // With this flag, perl_destruct in close runs the scripts' END blocks.
    PL_exit_flags |= PERL_EXIT_DESTRUCT_END;
    static char empty[] = "";
    static char option[] = "-e";
    static char program[] = "0";
    // perl_parse needs a program, so this passes an empty program name and `-e 0`, a program that
    // does nothing.
    char *arguments[] = {empty, option, program, nullptr};
    bool made = perl_parse(perl, initialiseExtensions, 3, arguments, nullptr) == 0 && perl_run(perl) == 0;
    if (made) {
        // The hook and the XS subs are installed only after parse and run have succeeded. The
        // adapter's AUTOLOAD subs call Tovan::call and Tovan::callGlobal by name.
        PL_signalhook = signalHook;
        newXS("Tovan::call", xsCall, __FILE__);
        newXS("Tovan::callGlobal", xsCallGlobal, __FILE__);
        newXS("Tovan::Object::DESTROY", xsRelease, __FILE__);
        eval_pv(adapterSource, FALSE);
        // eval_pv with croak off leaves a compile or run error of the adapter in ERRSV.
        made = !SvTRUE(ERRSV);
    }
    std::setlocale(LC_ALL, locale.c_str());
    if (previousContext)
        PERL_SET_CONTEXT(static_cast<PerlInterpreter *>(previousContext));
    if (!made)
        return nullptr; // the destructor ends the interpreter
    return engine;
}

PerlEngine::PerlEngine(const ScriptDispatcher &dispatcher) : ScriptEngine(dispatcher) {}

PerlEngine::~PerlEngine()
{
    close();
}

void PerlEngine::close()
{
    // Set first, so evaluate, hasFunction and globalNamespace refuse to run from here on.
    m_state = State::Closed;
    if (!m_perl)
        return;
    {
        // perl_destruct can run DESTROY for leftover wrappers, which reaches xsRelease. The Entry
        // makes this interpreter current while that happens.
        Entry entry(*this);
        m_globalMembers = nullptr; // freed with the interpreter
        perl_destruct(m_perl);
        perl_free(m_perl);
    }
    m_perl = nullptr;
    --liveInterpreters;
}

// Results are cached per class pointer and exact byte spelling, misses included. For example, a
// read-write property at index 5 gets 5 * 4 + 2 = 22; runMember recovers 22 >> 2 = 5 and 22 & 3 =
// 2.
int PerlEngine::memberCode(const ScriptClass &scriptClass, const char *name, std::size_t length)
{
    std::unordered_map<std::string, int> &codes = m_memberCodes[&scriptClass];
    const std::string key(name, length);
    if (const auto found = codes.find(key); found != codes.end())
        return found->second;
    int code = -1;
    if (const std::optional<int> index = scriptClass.find(QString::fromUtf8(name, qsizetype(length)))) {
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
    codes.emplace(key, code);
    return code;
}

void PerlEngine::addNamedItem(const QString &name, const ScriptObjectPtr &object, bool globalMembers)
{
    if (!m_perl)
        return;
    Entry entry(*this);
    dTHXa(m_perl);
    // With GV_ADD, `$main::name` is created when it is missing, and it is set to a fresh wrapper.
    SV *variable = get_sv(("main::" + name.toUtf8()).constData(), GV_ADD);
    SV *wrapper = wrap(aTHX_ object);
    sv_setsv(variable, wrapper);
    // sv_setsv copied the reference, so dropping the temporary leaves the package variable as the
    // wrapper's holder.
    SvREFCNT_dec(wrapper);
    if (globalMembers)
        m_globalMembers = variable;
}

std::optional<ScriptFailure> PerlEngine::evaluate(const QString &text, const QString &fileName, int line)
{
    if (!m_perl || m_state != State::Connected)
        return ScriptFailure{};
    Entry entry(*this);
    dTHXa(m_perl);
    // The #line directive makes die messages and caller_cx report the IDE's file name and line.
    // CRs are removed, so text with CR LF lines reaches Perl with LF lines.
    const QByteArray source = "#line " + QByteArray::number(line) + " \"" + fileName.toUtf8() + "\"\n"
                              + QString(text).remove(u'\r').toUtf8();
    std::optional<ScriptFailure> failure;
    ENTER;
    SAVETMPS;
    // G_EVAL catches a die into ERRSV. ENTER, SAVETMPS, FREETMPS and LEAVE free the source and any
    // mortals the code made.
    eval_sv(sv_2mortal(newSVpvn_utf8(source.constData(), STRLEN(source.size()), 1)), G_SCALAR | G_EVAL | G_DISCARD);
    if (SvTRUE(ERRSV))
        failure = failureOf(aTHX_ ERRSV);
    FREETMPS;
    LEAVE;
    return failure;
}

bool PerlEngine::hasFunction(const QString &name) const
{
    if (!m_perl || m_state != State::Connected)
        return false;
    dTHXa(m_perl);
    CV *function = get_cv(name.toUtf8().constData(), 0);
    // get_cv is called without GV_ADD, so only an existing sub counts. A sub that is declared but
    // has no body and is not XS is false.
    return function && (CvROOT(function) || CvXSUB(function));
}

ScriptEngine::CallOutcome PerlEngine::call(const QString &name, std::span<const ScriptValue> arguments)
{
    if (!hasFunction(name))
        return {{}, ScriptFailure{}};
    Entry entry(*this);
    dTHXa(m_perl);
    // call_sv accepts a CV as well as a code reference, so the CV goes in directly.
    return callValue(reinterpret_cast<SV *>(get_cv(name.toUtf8().constData(), 0)), arguments);
}

ScriptEngine::CallOutcome PerlEngine::callValue(SV *function, std::span<const ScriptValue> arguments)
{
    Entry entry(*this);
    dTHXa(m_perl);
    CallOutcome outcome;
    dSP;
    ENTER;
    SAVETMPS;
    PUSHMARK(SP);
    EXTEND(SP, SSize_t(arguments.size()));
    for (const ScriptValue &argument : arguments)
        PUSHs(sv_2mortal(toPerl(aTHX_ argument)));
    PUTBACK;
    // The call is in scalar context, so at most one value comes back. G_EVAL turns a die into
    // ERRSV.
    const int count = call_sv(function, G_SCALAR | G_EVAL);
    SPAGAIN;
    if (count > 0) {
        SV *result = POPs;
        // Converted before FREETMPS, while the returned SV is still alive.
        outcome.result = fromPerl(aTHX_ result);
    }
    PUTBACK;
    // A die replaces any result that was read.
    if (SvTRUE(ERRSV))
        outcome = {{}, failureOf(aTHX_ ERRSV)};
    FREETMPS;
    LEAVE;
    return outcome;
}

ScriptValue PerlEngine::globalNamespace()
{
    if (!m_perl || m_state != State::Connected)
        return {};
    Entry entry(*this);
    dTHXa(m_perl);
    // A reference to %main::. PerlValueObject copies it, and a later FREETMPS frees this mortal
    // original. The value is not callable.
    SV *names = sv_2mortal(newRV_inc(reinterpret_cast<SV *>(PL_defstash)));
    return ScriptValue(ScriptObjectPtr(std::make_shared<PerlValueObject>(*this, names)));
}

void PerlEngine::interrupt()
{
    m_interrupted.store(true);
    if (!m_perl)
        return;
    dTHXa(m_perl);
    // Only the interrupted flag and this pending flag are written. The run loop's check sees the
    // pending flag and calls signalHook.
    PL_sig_pending = 1;
}

void PerlEngine::clearInterrupt()
{
    // Does nothing unless the engine was interrupted.
    if (!m_interrupted.exchange(false) || !m_perl)
        return;
    dTHXa(m_perl);
    PL_sig_pending = 0;
}

void PerlEngine::finalizeRuntime()
{
    // exchange makes only the first call go on.
    if (runtimeEnded.exchange(true))
        return;
    bool started = true;
    // The lambda runs only when the runtime never started. It then marks started as false and also
    // uses up the once flag, so no later create starts the runtime.
    std::call_once(runtimeStarted, [&] { started = false; });
    // While an interpreter remains, PERL_SYS_TERM is skipped and never tried again.
    if (started && liveInterpreters.load() == 0)
        PERL_SYS_TERM();
}

} // namespace tovan
