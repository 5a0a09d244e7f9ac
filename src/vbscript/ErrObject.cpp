/*
 * Holds the script-visible error state and exposes it as a late-bound object. set copies a caught
 * VbError in, clear resets every field, and member dispatches property reads and writes by
 * case-folded name. Raise builds a new VbError from its arguments and throws it, so the error
 * leaves through the caller's exception handling rather than as a return value.
 */
#include "vbscript/ErrObject.h"

namespace tovan::vbs {

namespace {
const QString runtimeSource = QStringLiteral("VBScript runtime error");

// Reports whether the argument at index was supplied: out-of-range indexes and Error variants
// carrying this payload both count as omitted.
bool given(const std::vector<Variant> &arguments, std::size_t index)
{
    return index < arguments.size() &&
           !(arguments[index].type() == VarType::Error && arguments[index].intPayload() == qint32(0x80020004));
}
} // namespace

void ErrObject::set(const VbError &error)
{
    m_number = error.number;
    m_description = error.description;
    // An empty source falls back to the runtime label, so Source is never empty after set.
    m_source = error.source.isEmpty() ? runtimeSource : error.source;
}

void ErrObject::clear()
{
    m_number = 0;
    m_description.clear();
    m_source.clear();
    m_helpFile.clear();
    m_helpContext = 0;
}

Variant ErrObject::member(Frame &, const QString &name, ObjectBridge::Access access, std::vector<Variant> &arguments)
{
    // Names compare case-insensitively, and an empty name reaches Number, making it the default
    // member.
    const QString folded = name.toLower();
    const bool put = access == ObjectBridge::Access::Put;
    if (folded.isEmpty() || folded == u"number") {
        if (put) {
            // For Put, the assigned value is the last argument.
            m_number = arguments.back().toLong();
            return Variant();
        }
        return Variant::integer(m_number);
    }
    if (folded == u"description") {
        if (put) {
            m_description = arguments.back().toString();
            return Variant();
        }
        return Variant::string(m_description);
    }
    if (folded == u"source") {
        if (put) {
            m_source = arguments.back().toString();
            return Variant();
        }
        return Variant::string(m_source);
    }
    if (folded == u"helpfile") {
        if (put) {
            m_helpFile = arguments.back().toString();
            return Variant();
        }
        return Variant::string(m_helpFile);
    }
    if (folded == u"helpcontext") {
        if (put) {
            m_helpContext = arguments.back().toLong();
            return Variant();
        }
        return Variant::integer(m_helpContext);
    }
    if (folded == u"clear" && !put) {
        clear();
        return Variant();
    }
    if (folded == u"raise" && !put) {
        // Raise accepts one to five arguments, but only number, source and description are read.
        if (arguments.empty() || arguments.size() > 5)
            raise(err::WrongArguments);
        VbError error;
        error.number = arguments[0].toLong();
        if (error.number == 0)
            raise(err::InvalidCall);
        error.source = given(arguments, 1) ? arguments[1].toString() : runtimeSource;
        // Without a given description, the registered text for the number is used, or a generic
        // message if none exists.
        if (given(arguments, 2))
            error.description = arguments[2].toString();
        else
            error.description = errorText(error.number).isEmpty() ? QStringLiteral("Unknown runtime error")
                                                                  : errorText(error.number);
        throw error;
    }
    // Any other name, and Clear or Raise used as Put, ends here.
    raise(err::MemberNotSupported);
}

} // namespace tovan::vbs
