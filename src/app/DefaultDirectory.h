#pragma once

#include <QString>

namespace tovan {

class CEditorMultiDocTemplate;
class DocumentTypeRegistry;
class DocumentTypeScripts;

// Where the file dialogs start. The Directory folder's onDefaultDirectory script has the first word; then the
// remembered user directory (CurrentUserDirectoryPath), replaced by the active editor's folder when the preference
// asks for that. An empty answer lets the dialog start where the platform chooses.
class DefaultDirectory
{
public:
    struct Context
    {
        DocumentTypeScripts *scripts = nullptr;
        QString rememberedDirectory;
        bool activeEditorDirectory = false;   // "Use the directory of the active editor as the default directory"
        QString activeDocumentPath;           // the active text editor's file, if it has one
    };

    explicit DefaultDirectory(Context context) : m_context(std::move(context)) {}

    // For a reason ("open file", "save file", "save as" or a script's) and a file name or extension.
    QString forReason(const QString &reason, const QString &text) const;
    // The script's answer alone, cut back to a folder when it names none; empty when it gives none.
    QString fromScript(const QString &reason, const QString &text) const;

    // The first folder of an open or save dialog: `givenDirectory` when it exists; else, for a proposed name of an
    // existing file, the script's "save as" folder or the file's own; else the default folder for "save file" with
    // the proposed name or the type's extension, or for "open file" with the default extension's type.
    QString forDialog(const DocumentTypeRegistry &types, const QString &givenDirectory, const QString &proposedName,
                      const CEditorMultiDocTemplate *type) const;

private:
    Context m_context;
};

} // namespace tovan
