#pragma once

#include "platform/ScriptValue.h"

#include <QString>

namespace tovan {

class CEditorMultiDocTemplate;
class DocumentTypeRegistry;
class ScriptClass;

// The script-visible `DocumentTemplate`: a document type seen from a script. It carries the members that identify
// the type. It holds no reference to the type, only the type's extension and name, and finds the type again at each
// call, so an object whose type is no longer registered answers empty texts. Every member runs on the
// user-interface thread, where the registry lives.
class CXDocumentTemplate final : public ScriptObject
{
public:
    // `extension` may come with or without its leading "."; empty for a type that takes files without one.
    CXDocumentTemplate(const DocumentTypeRegistry &types, QString extension, QString name);

    QString typeName() const override { return QStringLiteral("DocumentTemplate"); }
    static const ScriptClass &scriptClass();

    // The extension without its ".".
    QString fileType() const;
    QString fileTypeName() const;
    QString callbackFolder() const;

    // The registered type this object stands for: of those that take its extension, the one of its name when that
    // is among them (types may share an extension), else the first; a type without extension only by its name.
    CEditorMultiDocTemplate *documentType() const;

    // The type's group delimiters and indentation style; setters answer false when the type is gone.
    QString startDelimiters() const;
    QString endDelimiters() const;
    bool setDelimiters(const QString &start, const QString &end);
    bool lispStyleSmartIndent() const;
    void setLispStyleSmartIndent(bool lisp);

private:
    const DocumentTypeRegistry &m_types;
    QString m_extension;
    QString m_name;
};

} // namespace tovan
