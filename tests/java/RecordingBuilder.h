/*
 * Turns the Java parser's structure callbacks into text lines, so a test can compare a whole parse
 * as a list of strings. recordParse builds a RecordingBuilder, wraps the source in JavaTextLines,
 * runs parseJava over it and hands back the parse result with the recorded events. Inside the
 * builder every opening callback goes through open and every end callback through end, and the two
 * share one depth counter. Fields are only added as events and never change the depth.
 */
#pragma once

#include "java/JavaLineSource.h"
#include "java/JavaParser.h"
#include "java/JavaStructureBuilder.h"

#include <QString>
#include <QStringList>

namespace tovan::test {

// Writes each structure event as one line of text ("class A 1", "method 36 void main(String[] args)",
// "end method"), optionally with its position, and checks that every end closes an open declaration.
class RecordingBuilder : public JavaStructureBuilder
{
public:
    bool withPositions = false;
    QStringList events;
    QStringList topLevelTypes; // names of the types declared outside any other
    // Counts end events that arrive while depth is already zero. Depth never drops below zero, and
    // the stray end is still written to events.
    int unmatchedEnds = 0;
    // Number of declarations opened and not yet ended: classes, interfaces, anonymous classes,
    // constructors and methods, but not fields.
    int depth = 0;
    int failedCalls = 0;

    // A failure is only counted, so it adds no line to events.
    void parseFailed(JavaPosition) override { ++failedCalls; }
    void endOfClass(JavaPosition at) override { end("end class", at); }
    void endOfMethod(JavaPosition at) override { end("end method", at); }
    void endOfConstructor(JavaPosition at) override { end("end ctor", at); }
    bool classDeclared(JavaName name, quint32 modifiers) override
    {
        return open(QStringLiteral("class %1 %2").arg(text(name.text)).arg(modifiers), name.position, name.text);
    }
    bool anonymousClass(QByteArrayView label, JavaName type) override
    {
        // Passes an empty type name, so an anonymous class never enters topLevelTypes. Its label
        // and type are joined by '|'.
        return open(QStringLiteral("anon %1|%2").arg(text(label), text(type.text)), type.position, {});
    }
    bool interfaceDeclared(JavaName name, quint32 modifiers) override
    {
        return open(QStringLiteral("interface %1 %2").arg(text(name.text)).arg(modifiers), name.position,
                    name.text);
    }
    bool constructorDeclared(quint32 modifiers, JavaName name, std::span<const JavaParameter> parameters) override
    {
        // Constructors and methods also pass no type name: they raise depth but name no top-level
        // type.
        return open(QStringLiteral("ctor %1 %2(%3)").arg(modifiers).arg(text(name.text), list(parameters)),
                    name.position, {});
    }
    bool methodDeclared(quint32 modifiers, QByteArrayView type, JavaName name,
                        std::span<const JavaParameter> parameters) override
    {
        return open(QStringLiteral("method %1 %2 %3(%4)")
                        .arg(modifiers)
                        .arg(text(type), text(name.text), list(parameters)),
                    name.position, {});
    }
    bool fieldDeclared(JavaName declarator, quint32 modifiers) override
    {
        // Uses add rather than open, so a field needs no matching end and leaves depth alone.
        add(QStringLiteral("field %1 %2").arg(text(declarator.text)).arg(modifiers), declarator.position);
        return true;
    }

    static QString text(QByteArrayView bytes) { return QString::fromUtf8(bytes); }

private:
    // Example: parameters String[] args and int n give "String[] args,int n". An empty span gives
    // an empty string, so the event shows "()".
    static QString list(std::span<const JavaParameter> parameters)
    {
        QStringList items;
        for (const JavaParameter &parameter : parameters)
            items << text(parameter.type) + u' ' + text(parameter.name.text);
        return items.join(u',');
    }
    void add(const QString &event, JavaPosition at)
    {
        events << (withPositions ? event + QStringLiteral(" @%1:%2").arg(at.line).arg(at.column) : event);
    }
    bool open(const QString &event, JavaPosition at, QByteArrayView typeName)
    {
        // Checked before the increment, so only a named class or interface opened at depth zero
        // counts as top level. Nested ones arrive at depth 1 or more.
        if (depth == 0 && !typeName.isEmpty())
            topLevelTypes << text(typeName);
        ++depth;
        add(event, at);
        return true;
    }
    void end(const char *event, JavaPosition at)
    {
        if (depth == 0)
            ++unmatchedEnds;
        else
            --depth;
        add(QString::fromLatin1(event), at);
    }
};

// Carries only the result and the event lines. A caller that needs unmatchedEnds, depth,
// topLevelTypes or failedCalls must drive a RecordingBuilder itself.
struct RecordedParse
{
    JavaParseResult result;
    QStringList events;
};

inline RecordedParse recordParse(QByteArrayView text, bool withPositions = false)
{
    RecordingBuilder builder;
    builder.withPositions = withPositions;
    JavaTextLines lines(text);
    // The builder lives only for this call, so its events are copied out here into the returned
    // value.
    const JavaParseResult result = parseJava(lines, builder);
    return {result, builder.events};
}

} // namespace tovan::test
