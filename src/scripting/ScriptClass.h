#pragma once

#include "platform/ScriptValue.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <tuple>
#include <typeindex>
#include <utility>
#include <vector>

namespace tovan {

class OutputSink;

// The arguments of one member call, with the conversions every script object shares. A failed conversion records
// the error (code 1000 and the fixed message naming the position and the call) and answers nothing.
class ScriptArguments
{
public:
    // `trace` receives the "Trace: " lines; null while tracing is off.
    ScriptArguments(std::span<const ScriptValue> values, const QString &callName, OutputSink *trace);

    // The value at a 1-based position; a missing value beyond the last one passed.
    const ScriptValue &at(int position) const;
    // Empty, the "omitted" marker and the engines' omitted-argument error value all count as missing.
    bool isMissing(int position) const;

    std::optional<int> requiredInt(int position);
    int optionalInt(int position, int fallback) const;
    bool optionalBool(int position, bool fallback) const;
    std::optional<QString> requiredString(int position);
    QString optionalString(int position, const QString &fallback, bool traced = false) const;
    // Accepts an object of class T or one derived from it; `kind` names the class in the error.
    template <typename T>
    std::shared_ptr<T> requiredObject(int position, const QString &kind)
    {
        if (auto object = std::dynamic_pointer_cast<T>(at(position).object()))
            return object;
        fail(invalid(position) + QStringLiteral(". Expected ") + kind + QStringLiteral(" object."));
        return nullptr;
    }

    const QString &callName() const { return m_callName; }
    const ScriptError &error() const { return m_error; }

    // The conversions as plain functions, for members that take a value apart themselves.
    static std::optional<int> toInt(const ScriptValue &value);
    static std::optional<QString> toText(const ScriptValue &value);

private:
    QString invalid(int position) const;
    void fail(QString message);
    void trace(const QString &text) const;

    std::span<const ScriptValue> m_values;
    const QString &m_callName;
    OutputSink *m_trace;
    ScriptError m_error;
};

// Parameter declarations of a member: each converts the argument at its position or records the error.
namespace param {

struct RequiredInt {
    using Type = int;
    std::optional<int> convert(ScriptArguments &args, int position) const { return args.requiredInt(position); }
};
struct OptionalInt {
    using Type = int;
    int fallback = 0;
    std::optional<int> convert(ScriptArguments &args, int position) const { return args.optionalInt(position, fallback); }
};
// An integer that may be left out and stays "missing" then, for a default that follows another argument.
struct MaybeInt {
    using Type = std::optional<int>;
    std::optional<Type> convert(ScriptArguments &args, int position) const
    {
        return args.isMissing(position) ? Type() : Type(args.optionalInt(position, 0));
    }
};
struct OptionalBool {
    using Type = bool;
    bool fallback = false;
    std::optional<bool> convert(ScriptArguments &args, int position) const { return args.optionalBool(position, fallback); }
};
struct RequiredString {
    using Type = QString;
    std::optional<QString> convert(ScriptArguments &args, int position) const { return args.requiredString(position); }
};
struct OptionalString {
    using Type = QString;
    QString fallback;
    bool traced = false;
    std::optional<QString> convert(ScriptArguments &args, int position) const
    {
        return args.optionalString(position, fallback, traced);
    }
};
// Any value, handed on unconverted; a missing one stays missing.
struct Value {
    using Type = ScriptValue;
    std::optional<ScriptValue> convert(ScriptArguments &args, int position) const { return args.at(position); }
};
template <typename T>
struct RequiredObject {
    using Type = std::shared_ptr<T>;
    QString kind;
    std::optional<Type> convert(ScriptArguments &args, int position) const
    {
        if (auto object = args.requiredObject<T>(position, kind))
            return object;
        return std::nullopt;
    }
};

} // namespace param

enum class MemberKind : unsigned char { Method, ReadOnlyProperty, ReadWriteProperty };

// One script-visible member: how it is named, what it is, and the code that converts its arguments and runs it.
struct ScriptMember
{
    using Invoke = std::function<ScriptResult<ScriptValue>(ScriptObject &, ScriptArguments &)>;

    QString name;
    MemberKind kind = MemberKind::Method;
    QString callName; // names the call in argument errors, e.g. "Host.getEditor()"
    bool needsUiThread = false;
    Invoke invoke;    // a method's call, a property's read
    Invoke assign;    // a read-write property's write, the value at position 1

    // Marks a member that touches windows or documents: a call from a worker thread hops to the UI thread.
    ScriptMember &&onUiThread() &&
    {
        needsUiThread = true;
        return std::move(*this);
    }
};

namespace detail {

inline ScriptValue toScriptValue(ScriptValue value) { return value; }
inline ScriptValue toScriptValue(bool value) { return ScriptValue(value); }
inline ScriptValue toScriptValue(int value) { return ScriptValue(value); }
inline ScriptValue toScriptValue(qsizetype value) { return ScriptValue(int(value)); }
inline ScriptValue toScriptValue(const QString &value) { return ScriptValue(value); }
template <typename T>
ScriptValue toScriptValue(const std::shared_ptr<T> &object)
{
    return ScriptValue(ScriptObjectPtr(object));
}

template <typename R>
ScriptResult<ScriptValue> toResult(R &&value)
{
    if constexpr (requires { value.isError(); value.error(); }) {
        if (value.isError())
            return value.error();
        return toScriptValue(value.value());
    } else {
        return toScriptValue(std::forward<R>(value));
    }
}

// Converts the arguments in order, stopping at the first that fails, then runs the member with them.
template <typename T, typename Fn, typename... Params, std::size_t... I>
ScriptResult<ScriptValue> invokeWith(const Fn &fn, T &self, ScriptArguments &args, const std::tuple<Params...> &params,
                                     std::index_sequence<I...>)
{
    std::tuple<std::optional<typename Params::Type>...> values;
    const bool converted = (bool(std::get<I>(values) = std::get<I>(params).convert(args, int(I) + 1)) && ...);
    if (!converted)
        return args.error();
    using Result = decltype(std::invoke(fn, self, std::move(*std::get<I>(values))...));
    if constexpr (std::is_void_v<Result>) {
        std::invoke(fn, self, std::move(*std::get<I>(values))...);
        return ScriptValue();
    } else {
        return toResult(std::invoke(fn, self, std::move(*std::get<I>(values))...));
    }
}

} // namespace detail

// A method of class T: `fn` is a member function or a callable taking T& first, then one value per parameter.
template <typename T, typename Fn, typename... Params>
ScriptMember method(QString name, QString callName, Fn fn, Params... params)
{
    ScriptMember member{std::move(name), MemberKind::Method, std::move(callName)};
    member.invoke = [fn, params = std::make_tuple(params...)](ScriptObject &self, ScriptArguments &args) {
        return detail::invokeWith(fn, static_cast<T &>(self), args, params, std::index_sequence_for<Params...>{});
    };
    return member;
}

template <typename T, typename Getter>
ScriptMember readOnly(QString name, Getter getter)
{
    ScriptMember member{name, MemberKind::ReadOnlyProperty, name};
    member.invoke = [getter](ScriptObject &self, ScriptArguments &args) {
        return detail::invokeWith(getter, static_cast<T &>(self), args, std::tuple<>(), std::index_sequence<>{});
    };
    return member;
}

template <typename T, typename Getter, typename Setter, typename Param>
ScriptMember readWrite(QString name, QString callName, Getter getter, Setter setter, Param param)
{
    ScriptMember member = readOnly<T>(std::move(name), getter);
    member.kind = MemberKind::ReadWriteProperty;
    member.callName = std::move(callName);
    member.assign = [setter, params = std::make_tuple(param)](ScriptObject &self, ScriptArguments &args) {
        return detail::invokeWith(setter, static_cast<T &>(self), args, params, std::index_sequence<0>{});
    };
    return member;
}

// The member table of one script class. Every class answers `type` (read-only, the object's kind) first.
class ScriptClass
{
public:
    struct Options {
        // Objects that hold resources (markers, hidden editors, open files): the engine collects garbage after a
        // handler call that handed one out, so a dropped object does not linger.
        bool holdsResources = false;
    };

    explicit ScriptClass(std::vector<ScriptMember> members);
    ScriptClass(std::vector<ScriptMember> members, Options options);

    // Case-insensitive.
    std::optional<int> find(QStringView name) const;
    const ScriptMember &member(int index) const { return m_members[std::size_t(index)]; }
    int memberCount() const { return int(m_members.size()); }
    bool holdsResources() const { return m_options.holdsResources; }

private:
    std::vector<ScriptMember> m_members;
    QHash<QString, int> m_byFoldedName;
    Options m_options;
};

// Which member table serves which C++ class; filled at start-up, read-only afterwards.
class ScriptClassRegistry
{
public:
    template <typename T>
    void add(const ScriptClass &scriptClass)
    {
        m_classes.insert(std::type_index(typeid(T)), &scriptClass);
    }
    const ScriptClass *find(const ScriptObject &object) const { return m_classes.value(std::type_index(typeid(object))); }

private:
    QHash<std::type_index, const ScriptClass *> m_classes;
};

} // namespace tovan
