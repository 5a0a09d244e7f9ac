/*
 * Answers script questions about a document type by finding that type in the registry again on
 * every call, from the stored extension and name. documentType normalises the extension to a
 * leading dot and prefers the type registered under the name when its filter extension matches.
 * Otherwise it takes the type for the extension. Every other member reads or writes through the
 * type it returns, and falls back to empty text, false or no change when it returns null. The
 * script class binds these members, all on the user-interface thread.
 */
#include "DocumentTemplate.h"

#include "app/DocumentTypeRegistry.h"
#include "scripting/ScriptClass.h"

namespace tovan {

CXDocumentTemplate::CXDocumentTemplate(const DocumentTypeRegistry &types, QString extension, QString name)
    : m_types(types), m_extension(std::move(extension)), m_name(std::move(name))
{
}

CEditorMultiDocTemplate *CXDocumentTemplate::documentType() const
{
    // "h" and ".h" both become ".h", and an empty extension stays empty.
    const QString dotted
        = m_extension.isEmpty() || m_extension.startsWith(QLatin1Char('.')) ? m_extension : u'.' + m_extension;
    CEditorMultiDocTemplate *named = m_types.typeNamed(m_name);
    // The match ignores case, so a type that filters ".H" matches the extension "h".
    if (named && named->filterExtension().compare(dotted, Qt::CaseInsensitive) == 0)
        return named;
    // When the named type is missing or takes another extension, the name is dropped and the
    // registry's choice for the extension is used.
    return m_types.typeForExtension(dotted);
}

QString CXDocumentTemplate::fileType() const
{
    const CEditorMultiDocTemplate *type = documentType();
    return type ? type->scriptType() : QString();
}

QString CXDocumentTemplate::fileTypeName() const
{
    const CEditorMultiDocTemplate *type = documentType();
    return type ? type->newFileName() : QString();
}

QString CXDocumentTemplate::callbackFolder() const
{
    const CEditorMultiDocTemplate *type = documentType();
    return type ? type->handlerFolder() : QString();
}

QString CXDocumentTemplate::startDelimiters() const
{
    const CEditorMultiDocTemplate *type = documentType();
    return type ? type->delimiters().start : QString();
}

QString CXDocumentTemplate::endDelimiters() const
{
    const CEditorMultiDocTemplate *type = documentType();
    return type ? type->delimiters().end : QString();
}

bool CXDocumentTemplate::setDelimiters(const QString &start, const QString &end)
{
    CEditorMultiDocTemplate *type = documentType();
    // The type is looked up again here, so a template whose type is no longer registered changes
    // nothing and answers false.
    if (!type)
        return false;
    // These writes go into the registered type itself, so every DocumentTemplate object that
    // resolves to this type reads the new delimiters.
    type->delimiters().start = start;
    type->delimiters().end = end;
    return true;
}

bool CXDocumentTemplate::lispStyleSmartIndent() const
{
    const CEditorMultiDocTemplate *type = documentType();
    return type && type->delimiters().lispStyleSmartIndent;
}

void CXDocumentTemplate::setLispStyleSmartIndent(bool lisp)
{
    // When the type is no longer registered, the call does nothing.
    if (CEditorMultiDocTemplate *type = documentType())
        type->delimiters().lispStyleSmartIndent = lisp;
}

const ScriptClass &CXDocumentTemplate::scriptClass()
{
    using T = CXDocumentTemplate;
    // Binds a getter under its name with the call name "DocumentTemplate.<name>()", running on the
    // user-interface thread.
    auto member = [](const char *name, QString (T::*fn)() const) {
        const QLatin1StringView memberName(name);
        return method<T>(memberName, QStringLiteral("DocumentTemplate.") + memberName + QStringLiteral("()"), fn)
            .onUiThread();
    };
    static const ScriptClass documentTemplateClass({
        readOnly<T>(QStringLiteral("type"), [](T &) { return QStringLiteral("DocumentTemplate"); }),
        member("getFileType", &T::fileType),
        member("getFileTypeName", &T::fileTypeName),
        member("getCallbackFolder", &T::callbackFolder),
        member("getStartDelimiters", &T::startDelimiters),
        member("getEndDelimiters", &T::endDelimiters),
        method<T>(QStringLiteral("setDelimiters"), QStringLiteral("DocumentTemplate.setDelimiters()"),
                  &T::setDelimiters, param::RequiredString{}, param::RequiredString{})
            .onUiThread(),
        readWrite<T>(QStringLiteral("lispStyleSmartIndent"), QStringLiteral("DocumentTemplate.lispStyleSmartIndent"),
                     &T::lispStyleSmartIndent, &T::setLispStyleSmartIndent, param::OptionalBool{false})
            .onUiThread(),
    });
    return documentTemplateClass;
}

} // namespace tovan
