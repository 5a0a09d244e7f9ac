#include "DocumentTemplate.h"

#include "app/DocumentTypeRegistry.h"
#include "scripting/ScriptClass.h"

namespace tovan {

CXDocumentTemplate::CXDocumentTemplate(const DocumentTypeRegistry &types, QString extension, QString name)
    : m_types(types), m_extension(std::move(extension)), m_name(std::move(name))
{
}

const CEditorMultiDocTemplate *CXDocumentTemplate::documentType() const
{
    const QString dotted
        = m_extension.isEmpty() || m_extension.startsWith(QLatin1Char('.')) ? m_extension : u'.' + m_extension;
    const CEditorMultiDocTemplate *named = m_types.typeNamed(m_name);
    if (named && named->filterExtension().compare(dotted, Qt::CaseInsensitive) == 0)
        return named;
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

const ScriptClass &CXDocumentTemplate::scriptClass()
{
    using T = CXDocumentTemplate;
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
    });
    return documentTemplateClass;
}

} // namespace tovan
