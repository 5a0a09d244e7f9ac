#pragma once

#include <QString>

#include <cstddef>

namespace tovan::vbs {

struct CodeUnit;

// The runtime and syntax error numbers scripts see in Err.Number and in error reports.
namespace err {
inline constexpr int InvalidCall = 5;
inline constexpr int OutOfMemory = 7;
inline constexpr int OutOfStringSpace = 14;
inline constexpr int Overflow = 6;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int ArrayFixed = 10;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int OutOfStack = 28;
inline constexpr int NotDefined = 35;
inline constexpr int ObjectNotSet = 91;
inline constexpr int ForNotInitialized = 92;
inline constexpr int InvalidNull = 94;
inline constexpr int ObjectRequired = 424;
inline constexpr int CannotCreateObject = 429;
inline constexpr int MemberNotSupported = 438;
inline constexpr int WrongArguments = 450;
inline constexpr int NotCollection = 451;
inline constexpr int InvalidProcedureName = 5;
inline constexpr int Undefined = 500;
inline constexpr int IllegalAssignment = 501;
inline constexpr int Syntax = 1002;
inline constexpr int ExpectedColon = 1003;
inline constexpr int ExpectedOpenParen = 1005;
inline constexpr int ExpectedCloseParen = 1006;
inline constexpr int ExpectedIdentifier = 1010;
inline constexpr int ExpectedEquals = 1011;
inline constexpr int ExpectedIf = 1012;
inline constexpr int ExpectedTo = 1013;
inline constexpr int ExpectedEnd = 1014;
inline constexpr int ExpectedFunction = 1015;
inline constexpr int ExpectedSub = 1016;
inline constexpr int ExpectedThen = 1017;
inline constexpr int ExpectedWend = 1018;
inline constexpr int ExpectedLoop = 1019;
inline constexpr int ExpectedNext = 1020;
inline constexpr int ExpectedCase = 1021;
inline constexpr int ExpectedSelect = 1022;
inline constexpr int ExpectedExpression = 1023;
inline constexpr int ExpectedStatement = 1024;
inline constexpr int ExpectedEndOfStatement = 1025;
inline constexpr int ExpectedInteger = 1026;
inline constexpr int ExpectedWhileUntil = 1027;
inline constexpr int ExpectedWith = 1029;
inline constexpr int InvalidNumber = 1031;
inline constexpr int InvalidCharacter = 1032;
inline constexpr int UnterminatedString = 1033;
inline constexpr int InvalidMe = 1037;
inline constexpr int InvalidExit = 1039;
inline constexpr int InvalidForVariable = 1040;
inline constexpr int NameRedefined = 1041;
inline constexpr int ParenthesesOnSubCall = 1044;
inline constexpr int ExpectedLiteral = 1045;
inline constexpr int ExpectedIn = 1046;
inline constexpr int ExpectedClass = 1047;
inline constexpr int ExpectedPropertyKind = 1049;
inline constexpr int ExpectedProperty = 1050;
inline constexpr int MultipleDefault = 1052;
inline constexpr int InitializeArguments = 1053;
inline constexpr int PropertyLetArguments = 1054;
inline constexpr int UnexpectedNext = 1055;
inline constexpr int DefaultNotPublic = 1057;
inline constexpr int DefaultNotGet = 1058;
} // namespace err

// The language's text for an error number; empty for numbers it has none for.
QString errorText(int number);

// A runtime or syntax error on its way to the nearest `On Error Resume Next` or out of the engine.
struct VbError
{
    int number = 0;
    QString description;
    QString source;
    int line = 0;   // 0 while unknown; set where the error leaves the statement that raised it
    int column = 0;
    const CodeUnit *unit = nullptr; // the text the line belongs to

    static VbError of(int number) { return VbError{number, errorText(number), QString()}; }
};

// The largest string (in characters) and array (in elements) a script may make: beyond them it gets error 14 or
// 7 instead of exhausting the IDE's memory.
inline constexpr qsizetype maxStringLength = qsizetype(1) << 26;
inline constexpr std::size_t maxArrayElements = std::size_t(1) << 23;

inline void checkLength(qsizetype length)
{
    if (length > maxStringLength)
        throw VbError::of(err::OutOfStringSpace);
}

// Thrown when the engine was interrupted or its step budget ran out; `On Error` never catches it.
struct Interrupted
{
};

[[noreturn]] inline void raise(int number) { throw VbError::of(number); }

} // namespace tovan::vbs
