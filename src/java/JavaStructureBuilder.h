#pragma once

#include "java/JavaToken.h"

#include <QByteArrayView>
#include <QString>
#include <span>

namespace tovan {

// Modifier bits of a declaration; the bits above 512 are the words and kinds newer Java added.
namespace JavaModifier {
enum : quint32 {
    Abstract = 1,
    Final = 2,
    Public = 4,
    Protected = 8,
    Private = 16,
    Static = 32,
    Transient = 64,
    Volatile = 128,
    Native = 256,
    Synchronized = 512,
    Strictfp = 1024,
    Default = 2048,
    Sealed = 4096,
    NonSealed = 8192,
    EnumType = 16384,
    RecordType = 32768,
    AnnotationType = 65536,
};
}

// A name as it stands in the text.
struct JavaName
{
    QByteArrayView text;
    JavaPosition position;
};

struct JavaParameter
{
    QByteArrayView type; // type text: "Map<String,List<? extends T>>", "String...", "int[]"
    JavaName name;
};

// Receives the structure of a Java text as the parser finds it. The texts handed over are valid only during the
// call. A declaration call returning false ends the parse at once.
class JavaStructureBuilder
{
public:
    virtual ~JavaStructureBuilder() = default;

    // The file being parsed, for messages; empty when there is none.
    virtual QString sourcePath() const { return {}; }
    // The parse gave up: the text ended inside a type, nesting went past the limit, or keepGoing() said stop.
    // `firstError` is where the first syntax error was found (where it stopped when there was none).
    virtual void parseFailed(JavaPosition firstError) { Q_UNUSED(firstError) }
    // Asked before every token.
    virtual bool keepGoing() { return true; }

    virtual void endOfClass(JavaPosition closingBrace) = 0;
    virtual void endOfMethod(JavaPosition bodyEnd) = 0;
    virtual void endOfConstructor(JavaPosition bodyEnd) = 0;

    // Classes, enums and records.
    virtual bool classDeclared(JavaName name, quint32 modifiers) = 0;
    // `label` is the declared variable's name when the creation is its initializer, then " [" type "]".
    virtual bool anonymousClass(QByteArrayView label, JavaName type) = 0;
    // Interfaces and annotation types.
    virtual bool interfaceDeclared(JavaName name, quint32 modifiers) = 0;
    virtual bool constructorDeclared(quint32 modifiers, JavaName name, std::span<const JavaParameter> parameters) = 0;
    virtual bool methodDeclared(quint32 modifiers, QByteArrayView type, JavaName name,
                                std::span<const JavaParameter> parameters) = 0;
    // Fields, enum constants, record components and local variables, one call per declarator.
    virtual bool fieldDeclared(JavaName declarator, quint32 modifiers) = 0;
};

} // namespace tovan
