#pragma once

#include "app/CommandTable.h"
#include "app/SmartKeyTable.h"
#include "app/ToolsFolders.h"

#include <QString>

namespace tovan {

// The group delimiters of a type (the i-th start pairs with the i-th end) and its indentation style, as scripts
// set them; an editor takes them over when it is made.
struct TypeDelimiters
{
    QString start = QStringLiteral("{");
    QString end = QStringLiteral("}");
    bool lispStyleSmartIndent = false;
};

// How well a document type takes a path: by its extension (native) or only when nothing better does (foreign).
// Whether a document for the path is already open is the document manager's question, asked before this one.
enum class MatchLevel { Foreign, Native };

// The fixed description of a document type: its names, the classes that serve it and where its scripts are.
struct DocumentTypeDescription
{
    int resourceNumber = 0;
    QString documentName;       // base of untitled titles ("Java" gives "Java1")
    QString newFileName;        // the File New chooser's entry, the handler folder's name, the script-visible name
    QString filterName;         // the file dialogs' entry ("Java Source Files (*.java)")
    QString filterExtension;    // "." and the extension, or empty
    QString documentClass;      // CSourceDoc, COutputDoc, CScriptDoc
    QString editorClass;        // CTextEdit, CJavaSourceEdit, CHtmlEdit, CGenericEdit, ...
    QString creationScript;     // below the Tools folder, "/" separated; empty for none
    QString keywordFolder;      // folder below Data/Keywords of the Tools folder
    QString baseType;           // script-defined types: the type they build on, as the script named it
};

// A registered kind of document (CEditorMultiDocTemplate): recognises its files by extension, names the classes of
// its documents, owns its handler folder below the configured Tools folder, numbers its untitled documents and
// files the script commands attached to it. Chooser items added by scripts are records of this class that only
// appear in the File New chooser and create nothing themselves.
class CEditorMultiDocTemplate
{
public:
    enum class Role { DocumentType, ChooserItem };

    CEditorMultiDocTemplate(DocumentTypeDescription description, const ToolsFolders &tools,
                            Role role = Role::DocumentType);
    virtual ~CEditorMultiDocTemplate() = default;
    CEditorMultiDocTemplate(const CEditorMultiDocTemplate &) = delete;
    CEditorMultiDocTemplate &operator=(const CEditorMultiDocTemplate &) = delete;

    // The output type stays out of save all, close all, backups and the window list.
    virtual bool isOutputType() const { return false; }
    bool isChooserItem() const { return m_role == Role::ChooserItem; }

    const DocumentTypeDescription &description() const { return m_description; }
    const QString &documentName() const { return m_description.documentName; }
    const QString &newFileName() const { return m_description.newFileName; }
    const QString &filterName() const { return m_description.filterName; }
    const QString &filterExtension() const { return m_description.filterExtension; }
    const QString &editorClass() const { return m_description.editorClass; }
    static QString frameClass() { return QStringLiteral("CPadFrame"); }
    // The script-visible `type`: the extension without its ".".
    QString scriptType() const { return m_description.filterExtension.mid(1); }

    // The per-type event scripts live here: the Tools folder's EventHandlers and the new-file name (the user's own
    // folder when it has it, or when the shipped tree cannot take a new one).
    const QString &handlerFolder() const { return m_handlerFolder; }
    // The absolute path of the File New creation script; empty when the type has none.
    const QString &creationScriptPath() const { return m_creationScriptPath; }

    MatchLevel match(const QString &path) const;
    // Whether an extension ("." included) is this type's own, ignoring case.
    bool hasExtension(const QString &extension) const;

    // The title of the next untitled document: the document name followed by the count so far plus one.
    QString takeUntitledTitle();
    int untitledCount() const { return m_untitledCount; }

    CommandTable &commands() { return m_commands; }
    const CommandTable &commands() const { return m_commands; }

    // The smart keys: one entry per event string (compared with case), in the order they were first registered.
    SmartKeyTable &smartKeys() { return m_smartKeys; }
    const SmartKeyTable &smartKeys() const { return m_smartKeys; }

    TypeDelimiters &delimiters() { return m_delimiters; }
    const TypeDelimiters &delimiters() const { return m_delimiters; }

private:
    DocumentTypeDescription m_description;
    Role m_role;
    QString m_handlerFolder;
    QString m_creationScriptPath;
    int m_untitledCount = 0;
    CommandTable m_commands;
    SmartKeyTable m_smartKeys;
    TypeDelimiters m_delimiters;
};

// The type of the output documents; its documents and views are the output panel's.
class COutputMultiDocTemplate final : public CEditorMultiDocTemplate
{
public:
    using CEditorMultiDocTemplate::CEditorMultiDocTemplate;
    bool isOutputType() const override { return true; }
};

// Reads a path from a script, an ini or a map file: "\" is "/".
QString scriptPathToPosix(const QString &path);

} // namespace tovan
