/*
 * Implements the script language's built-in functions and named constants as free functions of one
 * signature, taking the running Frame and the already evaluated arguments. A lazily built table
 * registers them by lower-cased name together with their minimum and maximum argument counts.
 * findBuiltin looks up a folded name in that table, and builtinNames lists the names sorted. Many
 * functions return Null for a Null argument and raise script errors for bad ranges. Optional
 * arguments are read through given, so a slot marked as omitted falls back to its default. Random
 * numbers, dynamic code, the Err object and dialogs are reached through frame.vm.
 */
#include "vbscript/ErrObject.h"
#include "vbscript/Interpreter.h"
#include "vbscript/Operators.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace tovan::vbs {

namespace {

using Args = std::vector<Variant>;

// A slot counts as given when it exists and does not hold an Error value with this particular
// code, which every optional-argument reader here treats as left out.
bool given(const Args &args, std::size_t index)
{
    return index < args.size() &&
           !(args[index].type() == VarType::Error && args[index].intPayload() == qint32(0x80020004));
}

// Indexes past the end are skipped, so optional slots can be listed without checking the argument
// count first.
bool anyNull(const Args &args, std::initializer_list<std::size_t> indexes)
{
    for (std::size_t i : indexes) {
        if (i < args.size() && args[i].isNull())
            return true;
    }
    return false;
}

Variant text(QString value) { return Variant::string(std::move(value)); }
Variant whole(qint64 value) { return Variant::integer(value); }

// An absent or omitted argument yields the fallback; a present one is converted with toLong.
qint32 argLong(const Args &args, std::size_t index, qint32 fallback)
{
    return given(args, index) ? args[index].toLong() : fallback;
}

// Only a compare argument of exactly 1 selects case-insensitive matching; absent, 0 or any other
// value compares case-sensitively.
Qt::CaseSensitivity compareMode(const Args &args, std::size_t index)
{
    return given(args, index) && args[index].toLong() == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
}

// ---- strings ----

Variant fnLen(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    return whole(a[0].toString().size());
}

Variant fnLeft(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    const qint32 count = a[1].toLong();
    // A negative count is an invalid call; a count past the end gives the whole string, since
    // QString::left clamps it.
    if (count < 0)
        raise(err::InvalidCall);
    return text(a[0].toString().left(count));
}

Variant fnRight(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    const qint32 count = a[1].toLong();
    if (count < 0)
        raise(err::InvalidCall);
    return text(a[0].toString().right(count));
}

// Positions are 1-based: Mid("abcdef", 2, 3) reads from index 1 and gives "bcd". Without a length
// the rest of the string is taken, and a start past the end gives an empty string.
Variant fnMid(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    const qint32 start = a[1].toLong();
    const qint32 length = argLong(a, 2, -1);
    if (start < 1 || (given(a, 2) && length < 0))
        raise(err::InvalidCall);
    const QString value = a[0].toString();
    return text(given(a, 2) ? value.mid(start - 1, length) : value.mid(start - 1));
}

// With three or more arguments the first is the start position and the two strings shift one slot
// right. A Null start is an error, while a Null string gives Null. InStr(3, "abcabc", "c")
// searches from index 2, finds 2 and returns 3; a miss yields -1 + 1 = 0.
Variant fnInStr(Frame &, Args &a)
{
    // InStr([start,] string1, string2[, compare])
    std::size_t first = 0;
    qint32 start = 1;
    if (a.size() >= 3) {
        if (a[0].isNull())
            raise(err::InvalidNull);
        start = given(a, 0) ? a[0].toLong() : 1;
        first = 1;
    }
    if (start < 1)
        raise(err::InvalidCall);
    if (anyNull(a, {first, first + 1}))
        return Variant::null();
    const QString haystack = a[first].toString();
    const QString needle = a[first + 1].toString();
    if (start > haystack.size())
        return whole(0);
    // An empty needle is found at the start position itself, once the start lies within the
    // haystack.
    if (needle.isEmpty())
        return whole(start);
    return whole(haystack.indexOf(needle, start - 1, compareMode(a, first + 2)) + 1);
}

// A start of -1, the default, means the whole string; 0 or any other negative start is an invalid
// call.
Variant fnInStrRev(Frame &, Args &a)
{
    if (anyNull(a, {0, 1}))
        return Variant::null();
    const QString haystack = a[0].toString();
    const QString needle = a[1].toString();
    qint32 start = argLong(a, 2, -1);
    if (start == 0 || start < -1)
        raise(err::InvalidCall);
    if (start == -1)
        start = qint32(haystack.size());
    if (start > haystack.size())
        return whole(0);
    if (needle.isEmpty())
        return whole(start);
    // A match must end by position start, so it can begin no later than start minus the needle
    // length. InStrRev("abcabc", "bc", 4) searches back from index 2, finds index 1 and returns 2.
    const qsizetype from = start - needle.size();
    if (from < 0)
        return whole(0);
    return whole(haystack.lastIndexOf(needle, from, compareMode(a, 3)) + 1);
}

// A count of -1 means no limit, and each replacement decrements a positive count. Replace("aXbXc",
// "X", "-", 3) first cuts the source to "bXc" and returns "b-c".
Variant fnReplace(Frame &, Args &a)
{
    if (anyNull(a, {0, 1, 2}))
        return Variant::null();
    const QString source = a[0].toString();
    const QString find = a[1].toString();
    const QString with = a[2].toString();
    const qint32 start = argLong(a, 3, 1);
    qint32 count = argLong(a, 4, -1);
    if (start < 1 || count < -1)
        raise(err::InvalidCall);
    // The result begins at `start`, as the language defines it.
    QString value = source.mid(start - 1);
    // An empty search string or a count of 0 returns the cut string with nothing replaced.
    if (find.isEmpty() || count == 0)
        return text(value);
    const Qt::CaseSensitivity mode = compareMode(a, 5);
    QString result;
    qsizetype at = 0;
    while (count != 0) {
        const qsizetype found = value.indexOf(find, at, mode);
        if (found < 0)
            break;
        result += QStringView(value).mid(at, found - at);
        result += with;
        // The length of the growing result is passed to checkLength after each replacement.
        checkLength(result.size());
        at = found + find.size();
        if (count > 0)
            --count;
    }
    result += QStringView(value).mid(at);
    return text(result);
}

// The upper bound is the item count minus one, so an empty list gives an array with upper bound
// -1.
std::shared_ptr<VbArray> arrayOf(const QStringList &items)
{
    auto array = std::make_shared<VbArray>(std::vector<qint32>{qint32(items.size()) - 1});
    for (qsizetype i = 0; i < items.size(); ++i)
        array->elements()[std::size_t(i)] = Variant::string(items[i]);
    return array;
}

// With a limit n, splitting stops once n - 1 pieces are taken, and the remainder becomes the last
// piece: Split("a,b,c", ",", 2) gives "a" and "b,c". An empty source or a limit of 0 gives an
// empty array, and an empty delimiter gives the whole source as one element.
Variant fnSplit(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    const QString source = a[0].toString();
    // The delimiter defaults to a single space.
    const QString delimiter = given(a, 1) ? a[1].toString() : QStringLiteral(" ");
    const qint32 limit = argLong(a, 2, -1);
    if (limit < -1)
        raise(err::InvalidCall);
    QStringList items;
    if (!source.isEmpty() && limit != 0) {
        if (delimiter.isEmpty()) {
            items << source;
        } else {
            const Qt::CaseSensitivity mode = compareMode(a, 3);
            qsizetype at = 0;
            for (;;) {
                if (limit > 0 && items.size() == limit - 1)
                    break;
                const qsizetype found = source.indexOf(delimiter, at, mode);
                if (found < 0)
                    break;
                items << source.mid(at, found - at);
                at = found + delimiter.size();
            }
            items << source.mid(at);
        }
    }
    return Variant::array(arrayOf(items));
}

// A value that is not an array is a type mismatch; an array with more than one dimension is a
// subscript error.
VbArray &oneDimensional(const Variant &value)
{
    VbArray *array = value.arrayPayload();
    if (!array)
        raise(err::TypeMismatch);
    if (array->dimensions() != 1)
        raise(err::SubscriptOutOfRange);
    return *array;
}

// Null elements add nothing but still get their delimiter, so Join(Array(1, Null, 3), "-") gives
// "1--3".
Variant fnJoin(Frame &, Args &a)
{
    VbArray &array = oneDimensional(a[0]);
    const QString delimiter = given(a, 1) ? a[1].toString() : QStringLiteral(" ");
    QString result;
    for (std::size_t i = 0; i < array.elements().size(); ++i) {
        if (i)
            result += delimiter;
        checkLength(result.size());
        if (!array.elements()[i].isNull())
            result += array.elements()[i].toString();
    }
    return text(result);
}

Variant fnFilter(Frame &, Args &a)
{
    VbArray &array = oneDimensional(a[0]);
    if (a[1].isNull())
        raise(err::InvalidNull);
    const QString match = a[1].toString();
    // With include true, the default, elements containing match are kept; with false, only those
    // lacking it. Every kept element becomes a string in the result.
    const bool include = given(a, 2) ? a[2].toBool() : true;
    const Qt::CaseSensitivity mode = compareMode(a, 3);
    QStringList items;
    for (const Variant &element : array.elements()) {
        const QString value = element.toString();
        if (value.contains(match, mode) == include)
            items << value;
    }
    return Variant::array(arrayOf(items));
}

Variant stringCase(Args &a, bool upper)
{
    if (a[0].isNull())
        return Variant::null();
    const QString value = a[0].toString();
    return text(upper ? value.toUpper() : value.toLower());
}
Variant fnUCase(Frame &, Args &a) { return stringCase(a, true); }
Variant fnLCase(Frame &, Args &a) { return stringCase(a, false); }

// The trimming functions remove blanks only, not tabs.
Variant trimmed(Args &a, bool left, bool right)
{
    if (a[0].isNull())
        return Variant::null();
    const QString value = a[0].toString();
    qsizetype start = 0, end = value.size();
    // Only U+0020 is stripped; the indexes close in from both ends, and the right loop stops at
    // start, so an all-blank string gives an empty one.
    while (left && start < end && value[start] == u' ')
        ++start;
    while (right && end > start && value[end - 1] == u' ')
        --end;
    return text(value.mid(start, end - start));
}
Variant fnTrim(Frame &, Args &a) { return trimmed(a, true, true); }
Variant fnLTrim(Frame &, Args &a) { return trimmed(a, true, false); }
Variant fnRTrim(Frame &, Args &a) { return trimmed(a, false, true); }

Variant fnSpace(Frame &, Args &a)
{
    // A negative count is invalid, and the count is passed to checkLength before the string is
    // allocated.
    const qint32 count = a[0].toLong();
    if (count < 0)
        raise(err::InvalidCall);
    checkLength(count);
    return text(QString(count, u' '));
}

Variant fnString(Frame &, Args &a)
{
    if (anyNull(a, {0, 1}))
        return Variant::null();
    const qint32 count = a[0].toLong();
    if (count < 0)
        raise(err::InvalidCall);
    QChar character;
    // A string argument supplies its first character, and an empty one is invalid. A number is
    // masked to its low byte, so String(3, 321) repeats character code 65.
    if (a[1].isString()) {
        if (a[1].text().isEmpty())
            raise(err::InvalidCall);
        character = a[1].text().front();
    } else {
        character = QChar(char16_t(a[1].toLong() & 0xFF));
    }
    checkLength(count);
    return text(QString(count, character));
}

Variant fnStrComp(Frame &, Args &a)
{
    if (anyNull(a, {0, 1}))
        return Variant::null();
    const int order = a[0].toString().compare(a[1].toString(), compareMode(a, 2));
    // The sign of QString::compare is narrowed to -1, 0 or 1 as an Integer.
    return Variant::integer(order < 0 ? -1 : order > 0 ? 1 : 0, VarType::Integer);
}

Variant fnStrReverse(Frame &, Args &a)
{
    if (a[0].isNull())
        raise(err::InvalidNull);
    QString value = a[0].toString();
    std::reverse(value.begin(), value.end());
    return text(value);
}

Variant fnChr(Frame &, Args &a)
{
    const qint32 code = a[0].toLong();
    // Chr accepts only codes 0 to 255.
    if (code < 0 || code > 255)
        raise(err::InvalidCall);
    return text(QString(QChar(char16_t(code))));
}

Variant fnChrW(Frame &, Args &a)
{
    const qint32 code = a[0].toLong();
    // Negative codes wrap into the 16-bit range: ChrW(-1) gives the unit 0xFFFF.
    if (code < -32768 || code > 65535)
        raise(err::InvalidCall);
    return text(QString(QChar(char16_t(code & 0xFFFF))));
}

Variant fnAsc(Frame &, Args &a)
{
    if (a[0].isNull())
        raise(err::InvalidNull);
    const QString value = a[0].toString();
    if (value.isEmpty())
        raise(err::InvalidCall);
    // Asc returns the first UTF-16 unit unsigned as an Integer; an empty string is an invalid
    // call.
    return Variant::integer(value.front().unicode(), VarType::Integer);
}

Variant fnAscW(Frame &, Args &a)
{
    if (a[0].isNull())
        raise(err::InvalidNull);
    const QString value = a[0].toString();
    if (value.isEmpty())
        raise(err::InvalidCall);
    // Here the unit is read as signed 16 bits, so a unit 0xFFFF yields -1, where Asc would give
    // 65535.
    return Variant::integer(qint16(value.front().unicode()), VarType::Integer);
}

// ---- conversions ----

Variant fnCStr(Frame &, Args &a) { return text(a[0].toString()); }
// CInt and CByte hand their ranges to toInteger; CLng relies on toLong alone.
Variant fnCInt(Frame &, Args &a) { return Variant::integer(a[0].toInteger(-32768, 32767), VarType::Integer); }
Variant fnCLng(Frame &, Args &a) { return Variant::integer(a[0].toLong(), VarType::Long); }
Variant fnCByte(Frame &, Args &a) { return Variant::integer(a[0].toInteger(0, 255), VarType::Byte); }
Variant fnCDbl(Frame &, Args &a) { return Variant::number(a[0].toDouble()); }
Variant fnCSng(Frame &, Args &a)
{
    const double value = a[0].toDouble();
    // Magnitudes above the largest finite single-precision float are an overflow; smaller ones are
    // narrowed to float.
    if (std::fabs(value) > 3.402823466e38)
        raise(err::Overflow);
    return Variant::number(float(value), VarType::Single);
}
Variant fnCBool(Frame &, Args &a) { return Variant::boolean(a[0].toBool()); }
Variant fnCCur(Frame &, Args &a) { return Variant::currency(a[0].toCurrency()); }
Variant fnCDate(Frame &, Args &a) { return Variant::date(a[0].toDate()); }

// Integer and Byte values show their 16-bit pattern and all others their 32-bit one, so Hex of
// Integer -1 is "FFFF" and Hex of Long -1 is "FFFFFFFF". Empty gives "0" and Null gives Null.
Variant radixText(Args &a, int base)
{
    if (a[0].isNull())
        return Variant::null();
    if (a[0].isEmpty())
        return text(QStringLiteral("0"));
    const qint64 value = a[0].toLong();
    const bool small = a[0].type() == VarType::Integer || a[0].type() == VarType::Byte;
    const quint64 bits = small ? quint64(quint16(value)) : quint64(quint32(value));
    return text(QString::number(bits, base).toUpper());
}
Variant fnHex(Frame &, Args &a) { return radixText(a, 16); }
Variant fnOct(Frame &, Args &a) { return radixText(a, 8); }

// The Is functions that follow test the variant's type alone, without conversion.
Variant fnIsEmpty(Frame &, Args &a) { return Variant::boolean(a[0].isEmpty()); }
Variant fnIsNull(Frame &, Args &a) { return Variant::boolean(a[0].isNull()); }
Variant fnIsArray(Frame &, Args &a) { return Variant::boolean(a[0].isArray()); }
Variant fnIsObject(Frame &, Args &a) { return Variant::boolean(a[0].isObject()); }

Variant fnIsNumeric(Frame &, Args &a)
{
    const Variant &value = a[0];
    // A string counts when parseNumber accepts its text; another value counts when it is numeric
    // and not a Date.
    if (value.isString()) {
        double number = 0;
        return Variant::boolean(parseNumber(value.text(), number));
    }
    return Variant::boolean(value.isNumeric() && value.type() != VarType::Date);
}

Variant fnIsDate(Frame &, Args &a)
{
    double date = 0;
    return Variant::boolean(a[0].type() == VarType::Date || (a[0].isString() && parseDate(a[0].text(), date)));
}

// An object reports its own typeName, and an object reference holding nothing reads "Nothing";
// each array reads "Variant()".
QString typeNameOf(const Variant &value)
{
    switch (value.type()) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Integer: return QStringLiteral("Integer");
    case VarType::Long: return QStringLiteral("Long");
    case VarType::Single: return QStringLiteral("Single");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Error: return QStringLiteral("Error");
    case VarType::Boolean: return QStringLiteral("Boolean");
    case VarType::Byte: return QStringLiteral("Byte");
    case VarType::Array: return QStringLiteral("Variant()");
    case VarType::Object: return value.objectPayload() ? value.objectPayload()->typeName() : QStringLiteral("Nothing");
    }
    return QString();
}

Variant fnTypeName(Frame &, Args &a) { return text(typeNameOf(a[0])); }
Variant fnVarType(Frame &, Args &a) { return Variant::integer(int(a[0].type()), VarType::Integer); }

// ---- arrays ----

Variant fnArray(Frame &, Args &a)
{
    // Each argument is stored through copied(); with no arguments the array's upper bound is -1.
    auto array = std::make_shared<VbArray>(std::vector<qint32>{qint32(a.size()) - 1});
    for (std::size_t i = 0; i < a.size(); ++i)
        array->elements()[i] = a[i].copied();
    return Variant::array(std::move(array));
}

// The dimension is 1-based and defaults to 1. LBound returns 0 for any valid dimension.
Variant bound(Args &a, bool upper)
{
    VbArray *array = a[0].arrayPayload();
    if (!array)
        raise(err::TypeMismatch);
    const qint32 dimension = argLong(a, 1, 1);
    if (dimension < 1 || dimension > array->dimensions())
        raise(err::SubscriptOutOfRange);
    return whole(upper ? array->upperBound(dimension - 1) : 0);
}
Variant fnUBound(Frame &, Args &a) { return bound(a, true); }
Variant fnLBound(Frame &, Args &a) { return bound(a, false); }

// ---- math ----

Variant fnAbs(Frame &, Args &a)
{
    const Variant &value = a[0];
    if (value.isNull())
        return value;
    if (value.isEmpty())
        return Variant::integer(0, VarType::Integer);
    // Integral and Currency values keep their type and are negated only when negative. Single
    // stays Single, and anything else becomes a Double.
    if (value.isIntegral() || value.type() == VarType::Currency)
        return value.intPayload() < 0 ? negate(value) : value;
    if (value.type() == VarType::Single)
        return Variant::number(std::fabs(value.doublePayload()), VarType::Single);
    return Variant::number(std::fabs(value.toDouble()));
}

Variant fnSgn(Frame &, Args &a)
{
    // Null is an error here, unlike Abs and Int, which pass it on.
    if (a[0].isNull())
        raise(err::InvalidNull);
    const double value = a[0].toDouble();
    return Variant::integer(value > 0 ? 1 : value < 0 ? -1 : 0, VarType::Integer);
}

// Integral values pass through, except Boolean, which becomes an Integer with the same payload.
// After rounding, Single, Currency and Date keep their type and others become Double. Int(-2.5)
// floors to -3, while Fix(-2.5) truncates to -2.
Variant rounded(const Variant &value, double (*fn)(double))
{
    if (value.isNull())
        return value;
    if (value.isIntegral())
        return value.type() == VarType::Boolean ? Variant::integer(value.intPayload(), VarType::Integer) : value;
    if (value.isEmpty())
        return Variant::integer(0, VarType::Integer);
    const double result = fn(value.toDouble());
    if (value.type() == VarType::Single)
        return Variant::number(result, VarType::Single);
    if (value.type() == VarType::Currency)
        return Variant::currency(qint64(result * 10000.0));
    if (value.type() == VarType::Date)
        return Variant::date(result);
    return Variant::number(result);
}
Variant fnInt(Frame &, Args &a) { return rounded(a[0], [](double x) { return std::floor(x); }); }
Variant fnFix(Frame &, Args &a) { return rounded(a[0], [](double x) { return std::trunc(x); }); }

Variant fnRound(Frame &, Args &a)
{
    if (a[0].isNull())
        return a[0];
    const qint32 places = argLong(a, 1, 0);
    if (places < 0)
        raise(err::InvalidCall);
    // Integral values are returned unchanged whatever the number of places.
    if (a[0].isIntegral())
        return a[0];
    const double value = a[0].toDouble();
    const double scale = std::pow(10.0, places);
    // Halves round to even; the scaled value is rounded to 9 digits first so that 2.675 counts as a half.
    const double scaled = value * scale;
    const double cleaned = std::round(scaled * 1e9) / 1e9;
    // Under the default rounding mode nearbyint takes halves to even: Round(2.5) gives 2 and
    // Round(3.5) gives 4.
    const double result = std::nearbyint(cleaned) / scale;
    if (a[0].type() == VarType::Single)
        return Variant::number(float(result), VarType::Single);
    if (a[0].type() == VarType::Currency)
        return Variant::currency(qint64(std::llround(result * 10000.0)));
    return Variant::number(result);
}

// Null passes through. The optional predicate rejects a bad domain before the call, such as Sqr of
// a negative or Log of zero or less, with an invalid-call error. A non-finite result, such as
// Exp(1000), is an overflow.
Variant math(Args &a, double (*fn)(double), bool (*valid)(double) = nullptr)
{
    if (a[0].isNull())
        return a[0];
    const double value = a[0].toDouble();
    if (valid && !valid(value))
        raise(err::InvalidCall);
    const double result = fn(value);
    if (!std::isfinite(result))
        raise(err::Overflow);
    return Variant::number(result);
}
Variant fnSqr(Frame &, Args &a) { return math(a, [](double x) { return std::sqrt(x); }, [](double x) { return x >= 0; }); }
Variant fnExp(Frame &, Args &a) { return math(a, [](double x) { return std::exp(x); }); }
Variant fnLog(Frame &, Args &a) { return math(a, [](double x) { return std::log(x); }, [](double x) { return x > 0; }); }
Variant fnSin(Frame &, Args &a) { return math(a, [](double x) { return std::sin(x); }); }
Variant fnCos(Frame &, Args &a) { return math(a, [](double x) { return std::cos(x); }); }
Variant fnTan(Frame &, Args &a) { return math(a, [](double x) { return std::tan(x); }); }
Variant fnAtn(Frame &, Args &a) { return math(a, [](double x) { return std::atan(x); }); }

Variant fnRnd(Frame &frame, Args &a)
{
    std::optional<double> argument;
    if (given(a, 0))
        argument = a[0].toDouble();
    // The optional argument is handed as it is to the interpreter's generator, and the result is
    // narrowed to Single.
    return Variant::number(float(frame.vm.nextRandom(argument)), VarType::Single);
}

Variant fnRandomize(Frame &frame, Args &a)
{
    std::optional<double> seed;
    if (given(a, 0))
        seed = a[0].toDouble();
    frame.vm.randomize(seed);
    return Variant();
}

// ---- dates ----

double nowDate()
{
    // Built from whole seconds through dateFromParts and timeFromParts, so milliseconds are
    // dropped. Date takes the floor of this value and Time its fractional part.
    const QDateTime now = QDateTime::currentDateTime();
    return dateFromParts(now.date().year(), now.date().month(), now.date().day()) +
           timeFromParts(now.time().hour(), now.time().minute(), now.time().second());
}

Variant fnNow(Frame &, Args &) { return Variant::date(nowDate()); }
Variant fnDate(Frame &, Args &) { return Variant::date(std::floor(nowDate())); }
Variant fnTime(Frame &, Args &) { return Variant::date(nowDate() - std::floor(nowDate())); }
Variant fnTimer(Frame &, Args &)
{
    const QTime now = QTime::currentTime();
    // Seconds since midnight, with milliseconds kept, as a Single.
    return Variant::number(float(now.msecsSinceStartOfDay() / 1000.0), VarType::Single);
}

// One template serves Year through Second, reading the chosen DateParts member of the converted
// date.
template <int DateParts::*Field>
Variant datePart(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    return Variant::integer(datePartsOf(a[0].toDate()).*Field, VarType::Integer);
}

Variant fnWeekday(Frame &, Args &a)
{
    if (a[0].isNull())
        return Variant::null();
    const int first = given(a, 1) ? a[1].toLong() : 1;
    if (first < 0 || first > 7)
        raise(err::InvalidCall);
    const int day = datePartsOf(a[0].toDate()).weekday; // 1 = Sunday
    // A first day of 0 is taken as Sunday. A Tuesday (3) with Monday (2) as first day gives (3 - 2
    // + 7) % 7 + 1 = 2.
    const int start = first == 0 ? 1 : first;
    return Variant::integer((day - start + 7) % 7 + 1, VarType::Integer);
}

const QStringList &monthNames()
{
    static const QStringList names = {
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"), QStringLiteral("April"),
        QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
        QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}
const QStringList &dayNames()
{
    static const QStringList names = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                                      QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                                      QStringLiteral("Saturday")};
    return names;
}

Variant fnMonthName(Frame &, Args &a)
{
    const qint32 month = a[0].toLong();
    if (month < 1 || month > 12)
        raise(err::InvalidCall);
    const QString name = monthNames()[month - 1];
    return text(given(a, 1) && a[1].toBool() ? name.left(3) : name);
}

Variant fnWeekdayName(Frame &, Args &a)
{
    const qint32 day = a[0].toLong();
    const qint32 first = argLong(a, 2, 1);
    if (day < 1 || day > 7 || first < 0 || first > 7)
        raise(err::InvalidCall);
    // Days count from the chosen first day: WeekdayName(1, False, 2) reads index (2 - 1 + 0) % 7 =
    // 1, Monday.
    const QString name = dayNames()[((first == 0 ? 1 : first) - 1 + day - 1) % 7];
    return text(given(a, 1) && a[1].toBool() ? name.left(3) : name);
}

Variant fnDateSerial(Frame &, Args &a)
{
    if (anyNull(a, {0, 1, 2}))
        raise(err::InvalidNull);
    int year = a[0].toInteger(-32768, 32767);
    // Years 0 to 29 map to 2000 to 2029, and 30 to 99 map to 1930 to 1999.
    if (year >= 0 && year < 100)
        year += year < 30 ? 2000 : 1900;
    return Variant::date(dateFromParts(year, a[1].toInteger(-32768, 32767), a[2].toInteger(-32768, 32767)));
}

Variant fnTimeSerial(Frame &, Args &a)
{
    if (anyNull(a, {0, 1, 2}))
        raise(err::InvalidNull);
    return Variant::date(timeFromParts(a[0].toLong(), a[1].toLong(), a[2].toLong()));
}

// The value is converted through toDate, and only the whole days are kept.
Variant fnDateValue(Frame &, Args &a) { return Variant::date(std::floor(a[0].toDate())); }
Variant fnTimeValue(Frame &, Args &a)
{
    const double value = a[0].toDate();
    return Variant::date(value - std::floor(value));
}

// Interval names of DateAdd and DateDiff, in seconds where the length is fixed.
qint64 intervalSeconds(const QString &interval)
{
    if (interval == u"d" || interval == u"y" || interval == u"w")
        return 86400;
    if (interval == u"ww")
        return 7 * 86400;
    if (interval == u"h")
        return 3600;
    if (interval == u"n")
        return 60;
    if (interval == u"s")
        return 1;
    return 0;
}

int monthsPerInterval(const QString &interval)
{
    return interval == u"yyyy" ? 12 : interval == u"q" ? 3 : interval == u"m" ? 1 : 0;
}

Variant fnDateAdd(Frame &, Args &a)
{
    if (anyNull(a, {1, 2}))
        return Variant::null();
    const QString interval = a[0].toString().toLower();
    const double count = std::trunc(a[1].toDouble());
    const double date = a[2].toDate();
    // The month count moves by count times the interval's months. The first of that month, from
    // dateFromParts, supplies the real year and month after any carry. The day is clamped to that
    // month's length: the 31st followed by a 30-day month lands on the 30th. For negative dates
    // the fractional time is subtracted rather than added.
    if (const int months = monthsPerInterval(interval)) {
        const DateParts parts = datePartsOf(date);
        int targetYear = parts.year;
        int targetMonth = parts.month + int(count) * months;
        const double first = dateFromParts(targetYear, targetMonth, 1);
        const DateParts firstParts = datePartsOf(first);
        const int lastDay = QDate(firstParts.year, firstParts.month, 1).daysInMonth();
        const double time = date - std::floor(date);
        return Variant::date(first + std::min(parts.day, lastDay) - 1 + (date < 0 ? -time : time));
    }
    const qint64 seconds = intervalSeconds(interval);
    if (!seconds)
        raise(err::InvalidCall);
    // Fixed intervals add count times their seconds as a fraction of a day, so 36 hours adds 1.5.
    return Variant::date(date + count * double(seconds) / 86400.0);
}

Variant fnDateDiff(Frame &, Args &a)
{
    if (anyNull(a, {1, 2}))
        return Variant::null();
    const QString interval = a[0].toString().toLower();
    const double from = a[1].toDate(), to = a[2].toDate();
    // Month indexes are divided by the interval's months before subtracting. From month 12 of one
    // year to month 1 of the next gives 1 for "m" and also 1 for "yyyy".
    if (const int months = monthsPerInterval(interval)) {
        const DateParts p = datePartsOf(from), q = datePartsOf(to);
        const int fromIndex = p.year * 12 + p.month - 1, toIndex = q.year * 12 + q.month - 1;
        return whole(toIndex / months - fromIndex / months);
    }
    if (interval == u"d" || interval == u"y")
        return whole(qint64(std::floor(to) - std::floor(from)));
    if (interval == u"w")
        return whole(qint64(std::floor(to) - std::floor(from)) / 7);
    if (interval == u"ww") {
        // Sundays crossed.
        const auto weekStart = [](double d) { return std::floor(d) - (datePartsOf(d).weekday - 1); };
        return whole(qint64(weekStart(to) - weekStart(from)) / 7);
    }
    const qint64 seconds = intervalSeconds(interval);
    if (!seconds)
        raise(err::InvalidCall);
    // Times are rounded to whole seconds before dividing, so a value a hair short of a full hour
    // still counts that hour.
    const auto count = [&](double d) { return std::floor(std::llround(d * 86400.0) / double(seconds)); };
    return whole(qint64(count(to) - count(from)));
}

Variant fnFormatDateTime(Frame &, Args &a)
{
    if (a[0].isNull())
        raise(err::InvalidNull);
    const double value = a[0].toDate();
    const qint32 format = argLong(a, 1, 0);
    const DateParts p = datePartsOf(value);
    // Formats 1 to 4 are built here with fixed English names, format 0 defers to formatDate, and
    // any other number is an invalid call. Format 3 shows hour 0 as 12, so 0:05:09 reads "12:05:09
    // AM".
    switch (format) {
    case 0: return text(formatDate(value));
    case 1:
        return text(QStringLiteral("%1, %2 %3, %4").arg(dayNames()[p.weekday - 1], monthNames()[p.month - 1]).arg(p.day).arg(p.year));
    case 2: return text(QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year));
    case 3:
        return text(QStringLiteral("%1:%2:%3 %4")
                        .arg(p.hour % 12 == 0 ? 12 : p.hour % 12)
                        .arg(p.minute, 2, 10, QLatin1Char('0'))
                        .arg(p.second, 2, 10, QLatin1Char('0'))
                        .arg(p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM")));
    case 4: return text(QStringLiteral("%1:%2").arg(p.hour, 2, 10, QLatin1Char('0')).arg(p.minute, 2, 10, QLatin1Char('0')));
    default: raise(err::InvalidCall);
    }
}

Variant fnFormatNumber(Frame &, Args &a)
{
    if (a[0].isNull())
        raise(err::InvalidNull);
    const double value = a[0].toDouble();
    qint32 digits = argLong(a, 1, -1);
    // A digit count of -1, the default, means 2 digits.
    if (digits == -1)
        digits = 2;
    if (digits < 0 || digits > 255)
        raise(err::InvalidCall);
    const bool leadingZero = !given(a, 2) || a[2].toLong() != 0;
    // Parentheses apply only for a value other than 0 and -2, the value vbUseDefault has in the
    // table.
    const bool parentheses = given(a, 3) && a[3].toLong() != 0 && a[3].toLong() != -2;
    const bool grouping = !given(a, 4) || a[4].toLong() != 0;
    const double magnitude = std::fabs(value);
    QString number = QString::number(magnitude, 'f', digits);
    qsizetype point = number.indexOf(u'.');
    if (point < 0)
        point = number.size();
    if (grouping) {
        // A comma goes every three digits left of the point: "1234567.89" has point 7, so commas
        // go in at 4 and then at 1, giving "1,234,567.89".
        for (qsizetype at = point - 3; at > 0; at -= 3)
            number.insert(at, u',');
    }
    // Without a leading zero, "0.50" becomes ".50".
    if (!leadingZero && number.startsWith(QStringLiteral("0.")))
        number.remove(0, 1);
    // A negative value that rounds to zero at the chosen digits shows no sign.
    const bool negative = value < 0 && std::round(magnitude * std::pow(10.0, digits)) != 0;
    if (!negative)
        return text(number);
    return text(parentheses ? u'(' + number + u')' : u'-' + number);
}

// ---- dynamic code, objects and dialogs ----

Variant fnEval(Frame &frame, Args &a) { return frame.vm.evalText(frame, a[0].toString()); }
Variant fnExecute(Frame &frame, Args &a)
{
    // Execute passes false and ExecuteGlobal passes true as the interpreter's scope flag; both
    // return Empty.
    frame.vm.executeText(frame, a[0].toString(), false);
    return Variant();
}
Variant fnExecuteGlobal(Frame &frame, Args &a)
{
    frame.vm.executeText(frame, a[0].toString(), true);
    return Variant();
}
Variant fnGetRef(Frame &frame, Args &a) { return Variant::object(frame.vm.functionReference(a[0].toString())); }

// There is no component registry: every name fails the way the Host's createObject does, with nothing made.
Variant fnCreateObject(Frame &, Args &) { return Variant(); }

Variant fnErr(Frame &frame, Args &)
{
    return Variant::object(frame.vm.errObject());
}

Variant fnMsgBox(Frame &frame, Args &a)
{
    const QString prompt = a[0].isNull() ? QString() : a[0].toString();
    const qint32 buttons = argLong(a, 1, 0);
    const QString title = given(a, 2) ? a[2].toString() : QString();
    // Without a dialog provider, a button style with any of its low four bits set answers 2, and
    // an OK-only box answers 1. These are the values of vbCancel and vbOK in the table.
    if (!frame.vm.dialogs())
        return Variant::integer(buttons & 0xF ? 2 : 1, VarType::Integer);
    return Variant::integer(frame.vm.dialogs()->messageBox(prompt, buttons, title), VarType::Integer);
}

Variant fnInputBox(Frame &frame, Args &a)
{
    const QString prompt = a[0].toString();
    const QString title = given(a, 1) ? a[1].toString() : QString();
    const QString initial = given(a, 2) ? a[2].toString() : QString();
    // Without a dialog provider, InputBox returns an empty string.
    if (!frame.vm.dialogs())
        return text(QString());
    return text(frame.vm.dialogs()->inputBox(prompt, title, initial));
}

// ---- constants ----

#define VB_CONSTANT(fn, value) \
    Variant fn(Frame &, Args &) { return value; }
// Each constant is a builtin without arguments that returns a fresh value; vbTrue and vbFalse are
// the Integers -1 and 0, not Booleans.
VB_CONSTANT(cCrLf, text(QStringLiteral("\r\n")))
VB_CONSTANT(cCr, text(QStringLiteral("\r")))
VB_CONSTANT(cLf, text(QStringLiteral("\n")))
VB_CONSTANT(cTab, text(QStringLiteral("\t")))
VB_CONSTANT(cNullString, text(QString()))
VB_CONSTANT(cNullChar, text(QString(QChar(0))))
VB_CONSTANT(cFormFeed, text(QStringLiteral("\f")))
VB_CONSTANT(cVerticalTab, text(QStringLiteral("\v")))
VB_CONSTANT(cObjectError, whole(-2147221504))
VB_CONSTANT(cTrue, Variant::integer(-1, VarType::Integer))
VB_CONSTANT(cFalse, Variant::integer(0, VarType::Integer))
#undef VB_CONSTANT

template <int Value>
Variant integerConstant(Frame &, Args &)
{
    // The template argument becomes an Integer-typed value, so one function serves each numeric
    // constant.
    return Variant::integer(Value, VarType::Integer);
}

const QHash<QString, Builtin> &table()
{
    // Built once on first use as a function-local static. Each entry gives its name, its minimum
    // and maximum argument count and its function, and Array accepts up to 1 << 20 arguments.
    // vbNewLine shares cCrLf with vbCrLf.
    static const QHash<QString, Builtin> builtins = [] {
        const Builtin list[] = {
            {"Len", 1, 1, fnLen}, {"Left", 2, 2, fnLeft}, {"Right", 2, 2, fnRight}, {"Mid", 2, 3, fnMid},
            {"InStr", 2, 4, fnInStr}, {"InStrRev", 2, 4, fnInStrRev}, {"Replace", 3, 6, fnReplace},
            {"Split", 1, 4, fnSplit}, {"Join", 1, 2, fnJoin}, {"Filter", 2, 4, fnFilter}, {"UCase", 1, 1, fnUCase},
            {"LCase", 1, 1, fnLCase}, {"Trim", 1, 1, fnTrim}, {"LTrim", 1, 1, fnLTrim}, {"RTrim", 1, 1, fnRTrim},
            {"Space", 1, 1, fnSpace}, {"String", 2, 2, fnString}, {"StrComp", 2, 3, fnStrComp},
            {"StrReverse", 1, 1, fnStrReverse}, {"Chr", 1, 1, fnChr}, {"ChrW", 1, 1, fnChrW}, {"Asc", 1, 1, fnAsc},
            {"AscW", 1, 1, fnAscW},
            {"CStr", 1, 1, fnCStr}, {"CInt", 1, 1, fnCInt}, {"CLng", 1, 1, fnCLng}, {"CDbl", 1, 1, fnCDbl},
            {"CSng", 1, 1, fnCSng}, {"CBool", 1, 1, fnCBool}, {"CByte", 1, 1, fnCByte}, {"CDate", 1, 1, fnCDate},
            {"CCur", 1, 1, fnCCur}, {"Hex", 1, 1, fnHex}, {"Oct", 1, 1, fnOct}, {"IsEmpty", 1, 1, fnIsEmpty},
            {"IsNull", 1, 1, fnIsNull}, {"IsNumeric", 1, 1, fnIsNumeric}, {"IsDate", 1, 1, fnIsDate},
            {"IsArray", 1, 1, fnIsArray}, {"IsObject", 1, 1, fnIsObject}, {"TypeName", 1, 1, fnTypeName},
            {"VarType", 1, 1, fnVarType},
            {"Array", 0, 1 << 20, fnArray}, {"UBound", 1, 2, fnUBound}, {"LBound", 1, 2, fnLBound},
            {"Abs", 1, 1, fnAbs}, {"Sgn", 1, 1, fnSgn}, {"Int", 1, 1, fnInt}, {"Fix", 1, 1, fnFix},
            {"Round", 1, 2, fnRound}, {"Sqr", 1, 1, fnSqr}, {"Exp", 1, 1, fnExp}, {"Log", 1, 1, fnLog},
            {"Sin", 1, 1, fnSin}, {"Cos", 1, 1, fnCos}, {"Tan", 1, 1, fnTan}, {"Atn", 1, 1, fnAtn},
            {"Rnd", 0, 1, fnRnd}, {"Randomize", 0, 1, fnRandomize},
            {"Now", 0, 0, fnNow}, {"Date", 0, 0, fnDate}, {"Time", 0, 0, fnTime}, {"Timer", 0, 0, fnTimer},
            {"Year", 1, 1, datePart<&DateParts::year>}, {"Month", 1, 1, datePart<&DateParts::month>},
            {"Day", 1, 1, datePart<&DateParts::day>}, {"Hour", 1, 1, datePart<&DateParts::hour>},
            {"Minute", 1, 1, datePart<&DateParts::minute>}, {"Second", 1, 1, datePart<&DateParts::second>},
            {"Weekday", 1, 2, fnWeekday}, {"MonthName", 1, 2, fnMonthName}, {"WeekdayName", 1, 3, fnWeekdayName},
            {"DateAdd", 3, 3, fnDateAdd}, {"DateDiff", 3, 5, fnDateDiff}, {"DateSerial", 3, 3, fnDateSerial},
            {"TimeSerial", 3, 3, fnTimeSerial}, {"DateValue", 1, 1, fnDateValue}, {"TimeValue", 1, 1, fnTimeValue},
            {"FormatDateTime", 1, 2, fnFormatDateTime}, {"FormatNumber", 1, 5, fnFormatNumber},
            {"Eval", 1, 1, fnEval}, {"Execute", 1, 1, fnExecute}, {"ExecuteGlobal", 1, 1, fnExecuteGlobal},
            {"GetRef", 1, 1, fnGetRef}, {"CreateObject", 1, 2, fnCreateObject}, {"Err", 0, 0, fnErr},
            {"MsgBox", 1, 5, fnMsgBox}, {"InputBox", 1, 7, fnInputBox},
            {"vbCrLf", 0, 0, cCrLf}, {"vbNewLine", 0, 0, cCrLf}, {"vbCr", 0, 0, cCr}, {"vbLf", 0, 0, cLf},
            {"vbTab", 0, 0, cTab}, {"vbNullString", 0, 0, cNullString}, {"vbNullChar", 0, 0, cNullChar},
            {"vbFormFeed", 0, 0, cFormFeed}, {"vbVerticalTab", 0, 0, cVerticalTab},
            {"vbObjectError", 0, 0, cObjectError}, {"vbTrue", 0, 0, cTrue}, {"vbFalse", 0, 0, cFalse},
            {"vbUseDefault", 0, 0, integerConstant<-2>}, {"vbBinaryCompare", 0, 0, integerConstant<0>},
            {"vbTextCompare", 0, 0, integerConstant<1>},
            {"vbOKOnly", 0, 0, integerConstant<0>}, {"vbOKCancel", 0, 0, integerConstant<1>},
            {"vbAbortRetryIgnore", 0, 0, integerConstant<2>}, {"vbYesNoCancel", 0, 0, integerConstant<3>},
            {"vbYesNo", 0, 0, integerConstant<4>}, {"vbRetryCancel", 0, 0, integerConstant<5>},
            {"vbCritical", 0, 0, integerConstant<16>}, {"vbQuestion", 0, 0, integerConstant<32>},
            {"vbExclamation", 0, 0, integerConstant<48>}, {"vbInformation", 0, 0, integerConstant<64>},
            {"vbDefaultButton1", 0, 0, integerConstant<0>}, {"vbDefaultButton2", 0, 0, integerConstant<256>},
            {"vbDefaultButton3", 0, 0, integerConstant<512>},
            {"vbOK", 0, 0, integerConstant<1>}, {"vbCancel", 0, 0, integerConstant<2>},
            {"vbAbort", 0, 0, integerConstant<3>}, {"vbRetry", 0, 0, integerConstant<4>},
            {"vbIgnore", 0, 0, integerConstant<5>}, {"vbYes", 0, 0, integerConstant<6>},
            {"vbNo", 0, 0, integerConstant<7>},
            {"vbSunday", 0, 0, integerConstant<1>}, {"vbMonday", 0, 0, integerConstant<2>},
            {"vbTuesday", 0, 0, integerConstant<3>}, {"vbWednesday", 0, 0, integerConstant<4>},
            {"vbThursday", 0, 0, integerConstant<5>}, {"vbFriday", 0, 0, integerConstant<6>},
            {"vbSaturday", 0, 0, integerConstant<7>}, {"vbUseSystemDayOfWeek", 0, 0, integerConstant<0>},
            {"vbGeneralDate", 0, 0, integerConstant<0>}, {"vbLongDate", 0, 0, integerConstant<1>},
            {"vbShortDate", 0, 0, integerConstant<2>}, {"vbLongTime", 0, 0, integerConstant<3>},
            {"vbShortTime", 0, 0, integerConstant<4>},
            {"vbEmpty", 0, 0, integerConstant<0>}, {"vbNull", 0, 0, integerConstant<1>},
            {"vbInteger", 0, 0, integerConstant<2>}, {"vbLong", 0, 0, integerConstant<3>},
            {"vbSingle", 0, 0, integerConstant<4>}, {"vbDouble", 0, 0, integerConstant<5>},
            {"vbCurrency", 0, 0, integerConstant<6>}, {"vbDate", 0, 0, integerConstant<7>},
            {"vbString", 0, 0, integerConstant<8>}, {"vbObject", 0, 0, integerConstant<9>},
            {"vbError", 0, 0, integerConstant<10>}, {"vbBoolean", 0, 0, integerConstant<11>},
            {"vbVariant", 0, 0, integerConstant<12>}, {"vbDataObject", 0, 0, integerConstant<13>},
            {"vbByte", 0, 0, integerConstant<17>}, {"vbArray", 0, 0, integerConstant<8192>},
        };
        QHash<QString, Builtin> byName;
        for (const Builtin &builtin : list)
            byName.insert(QString::fromLatin1(builtin.name).toLower(), builtin);
        return byName;
    }();
    return builtins;
}

} // namespace

QStringList builtinNames()
{
    // The lower-cased names of every builtin and constant, sorted.
    QStringList names = table().keys();
    names.sort();
    return names;
}

// The pointer refers into the static table and stays valid for the program's life; an unknown name
// gives null.
const Builtin *findBuiltin(const QString &folded)
{
    const auto &builtins = table();
    auto it = builtins.constFind(folded);
    return it == builtins.cend() ? nullptr : &*it;
}

} // namespace tovan::vbs
