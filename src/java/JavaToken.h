#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace tovan {

// A place in a Java text: line counted from 1, column in bytes from the start of the line, counted from 0.
struct JavaPosition
{
    int line = 1;
    int column = 0;

    friend bool operator==(const JavaPosition &, const JavaPosition &) = default;
};

enum class JavaTokenKind : quint8 {
    End,        // the end of the text, or a stop asked for by the builder
    Identifier, // also the contextual words (var, record, yield, sealed, when, module words)
    Keyword,
    Literal,    // numbers, strings, characters, text blocks, true, false, null
    Operator,   // one character, or one of the multi-character operators below
};

// The reserved words; contextual words stay identifiers.
enum class JavaKeyword : quint8 {
    None,
    Abstract, Assert, Boolean, Break, Byte, Case, Catch, Char, Class, Const, Continue, Default, Do, Double, Else,
    Enum, Extends, Final, Finally, Float, For, Goto, If, Implements, Import, Instanceof, Int, Interface, Long,
    Native, New, Package, Private, Protected, Public, Return, Short, Static, Strictfp, Super, Switch, Synchronized,
    This, Throw, Throws, Transient, Try, Void, Volatile, While,
};

// Operator codes: a single character is its own code; these are the operators of more than one character that the
// parser tells apart. ">" is always a token of its own, so that ">>" can close two type argument lists.
enum JavaOperator : quint16 {
    OpArrow = 256,   // ->
    OpColonColon,    // ::
    OpEllipsis,      // ...
    OpOther,         // any other operator of more than one character (==, &&, +=, <<, ...)
};

struct JavaToken
{
    JavaTokenKind kind = JavaTokenKind::End;
    JavaKeyword keyword = JavaKeyword::None;
    quint16 op = 0;
    bool lineStart = false; // the first token of its line
    JavaPosition position;
    int lineIndent = 0;     // the column of the first token of the token's line
    // The token's text inside the line it starts on (a text block keeps only its opening quotes).
    const char *text = nullptr;
    int length = 0;

    QByteArrayView view() const { return {text, length}; }
    bool is(JavaKeyword word) const { return keyword == word; }
    bool isOp(quint16 code) const { return kind == JavaTokenKind::Operator && op == code; }
    bool isIdentifier() const { return kind == JavaTokenKind::Identifier; }
    bool isWord(QByteArrayView word) const { return kind == JavaTokenKind::Identifier && view() == word; }
};

} // namespace tovan
