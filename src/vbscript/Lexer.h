#pragma once

#include "vbscript/Variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tovan::vbs {

enum class Tok : unsigned char {
    End,
    Newline,    // a line end
    Colon,      // a statement separator on the same line
    Identifier, // also every keyword; `keyword` tells which
    Literal,    // number, string or date; `value` holds it
    Operator,   // `text` holds it: + - * / \ ^ & = <> < > <= >= ( ) , .
};

// Keywords, recognised without regard to case. Reserved ones cannot name variables or procedures.
enum class Kw : unsigned char {
    None,
    And, ByRef, ByVal, Call, Case, Class, Const, Default, Dim, Do, Each, Else, ElseIf, Empty, End, Eqv, Erase,
    Error, Exit, Explicit, False, For, Function, Get, GoTo, If, Imp, In, Is, Let, Loop, Me, Mod, New, Next, Not,
    Nothing, Null, On, Option, Or, Preserve, Private, Property, Public, ReDim, Resume, Select, Set, Step, Sub, Then,
    To, True, Until, Wend, While, With, Xor,
};

struct Token
{
    Tok kind = Tok::End;
    Kw keyword = Kw::None;
    bool spaceBefore = false;
    int line = 1;   // 1-based within the text
    int column = 1; // 1-based
    QString text;   // as written (identifiers without their brackets)
    Variant value;
};

// Splits a script text into tokens; comments and line continuations are dropped. Throws VbError (a syntax
// error number, with line and column) on a character or literal it cannot read.
std::vector<Token> tokenize(const QString &text);

bool isReserved(Kw keyword);
// Every keyword the lexer knows, lower case, `rem` included (for the colouring keyword files).
QStringList keywordNames();

} // namespace tovan::vbs
