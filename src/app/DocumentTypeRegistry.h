#pragma once

#include "app/DocumentType.h"
#include "platform/ScriptValue.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace tovan {

class MapFile;
class OutputSink;
class Profile;

// What a script-defined document type is made of (Application.createDocumentType).
struct ScriptDefinedType
{
    QString documentTypeName;   // the new-file name and handler folder
    QString defaultName;        // the base of untitled titles
    QString filterDescription;
    QString filter;             // "." and an extension, or empty
    QString baseType;           // a type's extension or a language ("html", "java"): picks the editor class
    QString keywordFolderName;  // empty: the type's name
};

// One entry of a file dialog's filter list.
struct FileFilter
{
    QString name;
    QString pattern;
    const CEditorMultiDocTemplate *type = nullptr;   // none for all files
    // The toolkit's filter text: the name, with the pattern in brackets unless the name already ends with it.
    QString dialogText() const;
};

enum class FileDialogKind { Open, Save };

// The document types in their fixed order, the File New chooser items that scripts added, and the default
// extension of the file dialogs: the document manager's data, without documents or windows.
class DocumentTypeRegistry
{
public:
    // Handler folders and creation scripts are taken below the configured Tools folders.
    DocumentTypeRegistry(ToolsFolders tools, OutputSink &output);
    ~DocumentTypeRegistry();

    // The built-in types in their order (text, info, Java, output, script), then the HTML, JavaScript and VRML
    // types, which are script-defined types the IDE defines itself: `activeTypes` (ActiveFileTypes.map, may be
    // null) can switch them off like any other.
    void registerStandardTypes(MapFile *activeTypes);
    // Adds a type at the end of the list and makes its handler folder.
    CEditorMultiDocTemplate &add(std::unique_ptr<CEditorMultiDocTemplate> type);

    const std::vector<std::unique_ptr<CEditorMultiDocTemplate>> &types() const { return m_types; }
    const std::vector<std::unique_ptr<CEditorMultiDocTemplate>> &chooserItems() const { return m_chooserItems; }
    CEditorMultiDocTemplate *typeAt(int index) const;
    // The first type that takes "." + extension natively ("." added when missing); none for an empty extension.
    CEditorMultiDocTemplate *typeForExtension(const QString &extension) const;
    CEditorMultiDocTemplate *typeNamed(const QString &newFileName) const;
    // The first type that takes the path natively, else the first type as a foreign file; none without types.
    struct Match
    {
        CEditorMultiDocTemplate *type = nullptr;
        MatchLevel level = MatchLevel::Foreign;
    };
    Match bestMatch(const QString &path) const;
    CEditorMultiDocTemplate *outputType() const;

    // Application.createDocumentType: a bad filter or name is the script error; a type switched off in
    // `activeTypes` gives none; a type already known by that name is handed back as it is.
    ScriptResult<CEditorMultiDocTemplate *> createDocumentType(const ScriptDefinedType &definition,
                                                               MapFile *activeTypes);
    // Application.addNewMenuDialogItem / addCreateCustomType: a File New chooser entry whose creation script
    // (below the Tools folder) does the work. `callName` names the member in the error.
    ScriptResult<CEditorMultiDocTemplate *> addChooserItem(const QString &itemName, const QString &scriptPath,
                                                           const QString &callName);
    // The message why a name cannot name a handler folder, or empty when it can.
    static QString folderNameProblem(const QString &name);

    // The File New chooser's entries, sorted as its list shows them: every type, then every chooser item, those
    // without a name left out.
    QList<CEditorMultiDocTemplate *> newFileChoices() const;

    // "." and an extension, or ".*" for all files.
    const QString &defaultExtension() const { return m_defaultExtension; }
    // A value without a leading "." gets one; an empty one means all files.
    void setDefaultExtension(const QString &extension);
    void readDefaultExtension(const Profile &profile);
    void writeDefaultExtension(Profile &profile) const;

    // Every type with a filter name, in list order, then all files.
    QList<FileFilter> fileFilters(FileDialogKind kind) const;
    // The entry a dialog preselects: the given type's, else (unless `initialFilter` is ".*") the last whose type has
    // `initialFilter`, or the default extension when that is empty; all files when none qualifies.
    int preselectedFilter(const QList<FileFilter> &filters, const CEditorMultiDocTemplate *type,
                          const QString &initialFilter = {}) const;
    // An open dialog closed with this entry chosen: the default extension follows it.
    void filterChosen(const FileFilter &filter);

    // The script commands of the main window, filed here beside the types' so that one place answers for every
    // file type a script names.
    CommandTable &mainWindowCommands() { return m_mainWindowCommands; }
    // The commands of ".main" (the main window) or of the type that takes the extension natively ("." added
    // when missing); none for any other text.
    CommandTable *commandsFor(const QString &fileType);
    // Application.updateAccelerators: the key bindings of ".main", of the type that takes the extension, or of
    // every type when none takes it, are rebuilt before their next use.
    void markAcceleratorsDirty(const QString &fileType);

    // Exit: every type and the main window let go of their script commands.
    void releaseScriptObjects();

private:
    QString editorClassFor(const QString &baseType) const;
    void makeHandlerFolder(const CEditorMultiDocTemplate &type);

    ToolsFolders m_tools;
    OutputSink &m_output;
    std::vector<std::unique_ptr<CEditorMultiDocTemplate>> m_types;
    std::vector<std::unique_ptr<CEditorMultiDocTemplate>> m_chooserItems;
    QString m_defaultExtension = QStringLiteral(".*");
    CommandTable m_mainWindowCommands{mainWindowCommandNumbers, QStringLiteral("the main window")};
};

} // namespace tovan
