#pragma once

#include "java/JavaStructureBuilder.h"

#include <QString>
#include <memory>
#include <vector>

namespace tovan {

class CXToken;
class LineStore;
class OutputSink;

// Builds the Token tree of a parsed document: a root "file" token, "class" tokens (anonymous ones labelled),
// "method" and "constructor" tokens with "returnType", "parameterType" and "parameterName" children, and an
// "end of ..." token after each closed declaration. Character indexes are in script string units of their line.
// Ends are paired with openings, so a stray end never closes the root. A failed parse sets the root's attributes
// to -1 and, with output on and a path known, writes a located "Syntax Error" line.
class JavaTokenTreeBuilder final : public JavaStructureBuilder
{
public:
    // `output` null: no message on failure.
    JavaTokenTreeBuilder(const LineStore &lines, QString sourcePath, OutputSink *output);
    ~JavaTokenTreeBuilder() override;

    const std::shared_ptr<CXToken> &root() const { return m_root; }

    QString sourcePath() const override { return m_sourcePath; }
    void parseFailed(JavaPosition firstError) override;
    void endOfClass(JavaPosition at) override { close(QStringLiteral("end of class"), at); }
    void endOfMethod(JavaPosition at) override { close(QStringLiteral("end of method"), at); }
    void endOfConstructor(JavaPosition at) override { close(QStringLiteral("end of constructor"), at); }
    bool classDeclared(JavaName name, quint32 modifiers) override;
    bool anonymousClass(QByteArrayView label, JavaName type) override;
    bool interfaceDeclared(JavaName name, quint32 modifiers) override;
    bool constructorDeclared(quint32 modifiers, JavaName name, std::span<const JavaParameter> parameters) override;
    bool methodDeclared(quint32 modifiers, QByteArrayView type, JavaName name,
                        std::span<const JavaParameter> parameters) override;
    bool fieldDeclared(JavaName, quint32) override { return true; }

private:
    std::shared_ptr<CXToken> token(QByteArrayView text, JavaPosition at, const QString &kind) const;
    void open(std::shared_ptr<CXToken> container);
    void close(const QString &kind, JavaPosition at);
    void addParameters(CXToken &owner, std::span<const JavaParameter> parameters) const;

    const LineStore &m_lines;
    QString m_sourcePath;
    OutputSink *m_output;
    std::shared_ptr<CXToken> m_root;
    std::vector<std::shared_ptr<CXToken>> m_open; // the root first
};

} // namespace tovan
