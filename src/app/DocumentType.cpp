/*
 * Gives each document type the places and names derived from its description. At construction the
 * creation script path is normalised and located, and the handler folder and a command table in
 * the document-type number range are set up. match() decides by the last extension of the path's
 * final name. takeUntitledTitle() counts untitled documents.
 */
#include "DocumentType.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

QString scriptPathToPosix(const QString &path)
{
    QString posix = path;
    posix.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return posix;
}

// Each type's table starts its own counter at the start of the shared typeCommandNumbers range, so
// different types can hand out the same numbers. dispatches() asks the type's own table.
CEditorMultiDocTemplate::CEditorMultiDocTemplate(DocumentTypeDescription description, const ToolsFolders &tools,
                                                 Role role)
    : m_description(std::move(description))
    , m_role(role)
    , m_handlerFolder(tools.placeForFolder(QStringLiteral("EventHandlers/") + m_description.newFileName))
    , m_commands(typeCommandNumbers, QStringLiteral("the file type \"%1\"").arg(m_description.newFileName))
{
    // Normalised before the lookup, so a script path written with "\" is found as well.
    m_description.creationScript = scriptPathToPosix(m_description.creationScript);
    if (!m_description.creationScript.isEmpty())
        m_creationScriptPath = tools.locate(m_description.creationScript);
}

bool CEditorMultiDocTemplate::hasExtension(const QString &extension) const
{
    return !m_description.filterExtension.isEmpty()
        && extension.compare(m_description.filterExtension, Qt::CaseInsensitive) == 0;
}

MatchLevel CEditorMultiDocTemplate::match(const QString &path) const
{
    if (path.isEmpty())
        return MatchLevel::Foreign;
    // The dot counts only inside the final name. In "/a/b.c/file" the dot comes before nameStart,
    // so the path has no extension. "/src/Main.JAVA" has ".JAVA", which matches ".java" because
    // case is ignored.
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const bool hasExtensionPart = dot >= nameStart;
    // A type without an extension takes names with no extension and directories, and no other
    // path.
    if (m_description.filterExtension.isEmpty()) {
        const bool bare = !hasExtensionPart || QFileInfo(path).isDir();
        return bare ? MatchLevel::Native : MatchLevel::Foreign;
    }
    return hasExtensionPart && hasExtension(path.mid(dot)) ? MatchLevel::Native : MatchLevel::Foreign;
}

QString CEditorMultiDocTemplate::takeUntitledTitle()
{
    // The count goes up even for a type without a document name, whose titles all stay "Untitled".
    ++m_untitledCount;
    if (m_description.documentName.isEmpty())
        return QStringLiteral("Untitled");
    return m_description.documentName + QString::number(m_untitledCount);
}

} // namespace tovan
