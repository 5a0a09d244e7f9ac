/*
 * Receives the Java parser's callbacks and grows a Token tree under a root "file" token. Each
 * class, interface, constructor or method callback makes a token placed on its source line and
 * pushes it on the stack of open containers, so later tokens become its children. Each end
 * callback pops one level and adds an end marker to the container underneath. Lines are converted
 * by subtracting one, and byte columns are turned into string units of the line.
 */
#include "objects/JavaTokenTree.h"

#include "editor/LineStore.h"
#include "objects/Token.h"
#include "platform/OutputSink.h"

namespace tovan {

namespace {

// A byte column of a line in the script's string units; a line that is not UTF-8 counts one unit per byte.
int scriptColumn(QByteArrayView line, int byteColumn)
{
    // The byte column is first clamped into the line. Example: for the bytes of "é=1" and byte
    // column 2, the two bytes of "é" decode to one unit, giving column 1. On a line that is not
    // UTF-8, column 2 stays 2.
    const QByteArrayView before = line.first(qBound(0, byteColumn, int(line.size())));
    return line.isValidUtf8() ? int(QString::fromUtf8(before).size()) : int(before.size());
}

} // namespace

JavaTokenTreeBuilder::JavaTokenTreeBuilder(const LineStore &lines, QString sourcePath, OutputSink *output)
    : m_lines(lines), m_sourcePath(std::move(sourcePath)), m_output(output),
      m_root(std::make_shared<CXToken>(QString(), 0, 0, QStringLiteral("file")))
{
    // 0 marks a parse that has not failed; parseFailed sets -1.
    m_root->setAttributes(ScriptValue(0));
    m_open.push_back(m_root);
}

JavaTokenTreeBuilder::~JavaTokenTreeBuilder() = default;

std::shared_ptr<CXToken> JavaTokenTreeBuilder::token(QByteArrayView text, JavaPosition at, const QString &kind) const
{
    // A line the store does not have gives empty text, and the clamp then makes the column 0.
    const LineRecord *line = m_lines.lineAt(at.line - 1);
    const QByteArrayView lineText = line ? line->text() : QByteArrayView();
    return std::make_shared<CXToken>(QString::fromUtf8(text), at.line - 1, scriptColumn(lineText, at.column), kind,
                                     QString::fromUtf8(lineText));
}

void JavaTokenTreeBuilder::open(std::shared_ptr<CXToken> container)
{
    // The new container is added to the current top before it is pushed, so it becomes that
    // container's child.
    m_open.back()->addChild(container);
    m_open.push_back(std::move(container));
}

void JavaTokenTreeBuilder::close(const QString &kind, JavaPosition at)
{
    // The root is never popped. The end marker goes into the container that holds the closed
    // declaration, right after it.
    if (m_open.size() > 1)
        m_open.pop_back();
    m_open.back()->addChild(token({}, at, kind));
}

void JavaTokenTreeBuilder::parseFailed(JavaPosition firstError)
{
    m_root->setAttributes(ScriptValue(-1));
    if (m_output && !m_sourcePath.isEmpty())
        m_output->output(QStringLiteral("File \"%1\" Line %2: Syntax Error").arg(m_sourcePath).arg(firstError.line),
                         OutputKind::ParserLine);
}

bool JavaTokenTreeBuilder::classDeclared(JavaName name, quint32 modifiers)
{
    // The modifiers become the token's attributes as one integer.
    auto type = token(name.text, name.position, QStringLiteral("class"));
    type->setAttributes(ScriptValue(int(modifiers)));
    open(std::move(type));
    return true;
}

bool JavaTokenTreeBuilder::interfaceDeclared(JavaName name, quint32 modifiers)
{
    // An interface gets the same "class" token as a class.
    return classDeclared(name, modifiers);
}

bool JavaTokenTreeBuilder::anonymousClass(QByteArrayView label, JavaName type)
{
    auto anonymous = token(label, type.position, QStringLiteral("class"));
    // Anonymous classes carry 0 as their attributes, and their token sits at the position of the
    // type they are made from.
    anonymous->setAttributes(ScriptValue(0));
    open(std::move(anonymous));
    return true;
}

bool JavaTokenTreeBuilder::constructorDeclared(quint32 modifiers, JavaName name,
                                               std::span<const JavaParameter> parameters)
{
    auto constructor = token(name.text, name.position, QStringLiteral("constructor"));
    constructor->setAttributes(ScriptValue(int(modifiers)));
    addParameters(*constructor, parameters);
    open(std::move(constructor));
    return true;
}

bool JavaTokenTreeBuilder::methodDeclared(quint32 modifiers, QByteArrayView type, JavaName name,
                                          std::span<const JavaParameter> parameters)
{
    auto method = token(name.text, name.position, QStringLiteral("method"));
    method->setAttributes(ScriptValue(int(modifiers)));
    // The return type comes before the parameter children, at the method name's position.
    method->addChild(token(type, name.position, QStringLiteral("returnType")));
    addParameters(*method, parameters);
    open(std::move(method));
    return true;
}

void JavaTokenTreeBuilder::addParameters(CXToken &owner, std::span<const JavaParameter> parameters) const
{
    for (const JavaParameter &parameter : parameters) {
        // Each parameter adds two children, type then name, both at the name's position.
        owner.addChild(token(parameter.type, parameter.name.position, QStringLiteral("parameterType")));
        owner.addChild(token(parameter.name.text, parameter.name.position, QStringLiteral("parameterName")));
    }
}

} // namespace tovan
