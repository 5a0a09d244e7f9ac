/*
 * Chooses the first folder for the file dialogs. fromScript() asks the document-type scripts and
 * cuts their answer back to a folder. forReason() prefers that answer, otherwise the remembered
 * directory, otherwise the active document's folder when the preference is on and the file exists.
 * forDialog() picks the reason and the text to pass on from the dialog's given folder, its
 * proposed name and its type.
 */
#include "DefaultDirectory.h"

#include "app/DocumentTypeRegistry.h"
#include "app/DocumentTypeScripts.h"

#include <QFileInfo>

namespace tovan {

QString DefaultDirectory::fromScript(const QString &reason, const QString &text) const
{
    // With no reason or no scripts nothing is asked, and the empty result lets the callers fall
    // back.
    if (reason.isEmpty() || !m_context.scripts)
        return {};
    const std::optional<QString> answer = m_context.scripts->defaultDirectory(reason, text);
    if (!answer)
        return {};
    QString directory = scriptPathToPosix(*answer);
    // An answer that is not an existing folder is cut at its last "/": "/home/u/a.txt" gives
    // "/home/u". With no "/", lastIndexOf gives -1 and the max with 0 leaves an empty string. The
    // same happens for "/x", whose only "/" is at 0.
    if (!QFileInfo(directory).isDir())
        directory.truncate(std::max<qsizetype>(directory.lastIndexOf(QLatin1Char('/')), 0));
    return directory;
}

QString DefaultDirectory::forReason(const QString &reason, const QString &text) const
{
    if (QString scripted = fromScript(reason, text); !scripted.isEmpty())
        return scripted;
    QString directory = m_context.rememberedDirectory;
    // The active file's folder replaces the remembered directory only when that file exists, so an
    // unsaved path leaves the remembered directory in place.
    if (m_context.activeEditorDirectory && !m_context.activeDocumentPath.isEmpty()) {
        const QFileInfo active(m_context.activeDocumentPath);
        if (active.isFile())
            directory = active.absolutePath();
    }
    return directory;
}

QString DefaultDirectory::forDialog(const DocumentTypeRegistry &types, const QString &givenDirectory,
                                    const QString &proposedName, const CEditorMultiDocTemplate *type) const
{
    if (!givenDirectory.isEmpty() && QFileInfo(givenDirectory).isDir())
        return givenDirectory;
    if (!proposedName.isEmpty()) {
        const QFileInfo proposed(proposedName);
        // For an existing file, only the script's "save as" answer or the file's own folder are
        // considered. The remembered directory is not used here.
        if (proposed.isFile()) {
            const QString scripted = fromScript(QStringLiteral("save as"), proposedName);
            return scripted.isEmpty() ? proposed.absolutePath() : scripted;
        }
        return forReason(QStringLiteral("save file"), proposedName);
    }
    if (type)
        return forReason(QStringLiteral("save file"), type->filterExtension());
    // With no type given, the type of the default extension supplies the text. When there is none,
    // ".*" is passed.
    const CEditorMultiDocTemplate *defaultType = types.typeForExtension(types.defaultExtension());
    return forReason(QStringLiteral("open file"),
                     defaultType ? defaultType->filterExtension() : QStringLiteral(".*"));
}

} // namespace tovan
