/*
 * Keeps the registered document types and the File New chooser items in two separate lists, each
 * in registration order. Lookups by index, extension, new-file name and path search only the
 * types. The standard types are added in a fixed order: the built-in ones directly, and three
 * languages through the same createDocumentType() used by scripts. Lookups that return the first
 * native match therefore favour earlier types. The registry also remembers the default extension
 * that preselects a file-dialog filter, and hands out command tables by file type, the main
 * window's included.
 */
#include "DocumentTypeRegistry.h"

#include "app/MapFile.h"
#include "app/Profile.h"
#include "platform/OutputSink.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace tovan {

namespace {

const QString allFilesName = QStringLiteral("All Files (*)");
const QString allFilesPattern = QStringLiteral("*");
// Stands for "all files" as the default extension. Stored, compared and preselected as the last
// filter.
const QString allFilesExtension = QStringLiteral(".*");
const QString sourceDoc = QStringLiteral("CSourceDoc");
const QString genericEdit = QStringLiteral("CGenericEdit");
// Selects the main window's command table, written with or without its dot.
const QString mainWindowFileType = QStringLiteral(".main");

// The new-file name is the document name plus " file": "Java" gives "Java file". When the flag is
// set, the creation script is "/EventHandlers/Java file/onCreate.script". Built-in types have no
// base type.
DocumentTypeDescription builtIn(int resource, const char *documentName, const char *filterName, const char *extension,
                                const char *documentClass, const char *editorClass, bool creationScript,
                                const char *keywordFolder)
{
    const QString name = QString::fromLatin1(documentName);
    const QString newFileName = name + QStringLiteral(" file");
    return {resource,
            name,
            newFileName,
            QString::fromLatin1(filterName),
            QString::fromLatin1(extension),
            QString::fromLatin1(documentClass),
            QString::fromLatin1(editorClass),
            creationScript ? QStringLiteral("/EventHandlers/%1/onCreate.script").arg(newFileName) : QString(),
            QString::fromLatin1(keywordFolder),
            {}};
}

// The languages a script-defined type may name as its base, with the editor class that colours them.
struct BaseLanguage
{
    const char *name;
    const char *editorClass;
};
// Consulted only when a base type is not the extension of a registered type. Names are compared
// ignoring case, with any leading dot removed.
constexpr BaseLanguage baseLanguages[] = {
    {"text", "CTextEdit"},       {"java", "CJavaSourceEdit"}, {"script", "CScriptEdit"},
    {"html", "CHtmlEdit"},       {"htm", "CHtmlEdit"},        {"javascript", "CJScriptEdit"},
    {"jscript", "CJScriptEdit"}, {"js", "CJScriptEdit"},      {"vrml", "CVrmlEdit"},
    {"wrl", "CVrmlEdit"},
};

ScriptError invalidParameter(const QString &parameter, const QString &callName, const QString &why)
{
    // The reason starts with a space, so the message reads, for example: "Invalid filter parameter
    // in call to Application.createDocumentType(). A filter must start with a '.'".
    return ScriptError{ScriptError::ObjectErrorCode,
                       QStringLiteral("Invalid %1 parameter in call to %2.%3").arg(parameter, callName, why)};
}

} // namespace

QString FileFilter::dialogText() const
{
    const QString bracketed = QStringLiteral("(") + pattern + QStringLiteral(")");
    // Adds the bracketed pattern only when the name does not already end with it. "Java Source
    // Files (*.java)" with "*.java" stays as it is.
    return name.endsWith(bracketed) ? name : name + QLatin1Char(' ') + bracketed;
}

DocumentTypeRegistry::DocumentTypeRegistry(ToolsFolders tools, OutputSink &output)
    : m_tools(std::move(tools)), m_output(output)
{
}

DocumentTypeRegistry::~DocumentTypeRegistry() = default;

void DocumentTypeRegistry::registerStandardTypes(MapFile *activeTypes)
{
    // Order matters here. typeForExtension() and bestMatch() return the first native match, and
    // bestMatch() falls back to the first type registered, which is Text.
    add(std::make_unique<CEditorMultiDocTemplate>(
        builtIn(209, "Text", "Text Files (*.txt)", ".txt", "CSourceDoc", "CTextEdit", true, "text"), m_tools));
    add(std::make_unique<CEditorMultiDocTemplate>(
        builtIn(13, "Info", "Info Files (*.info)", ".info", "CSourceDoc", "CTextEdit", true, "info"), m_tools));
    add(std::make_unique<CEditorMultiDocTemplate>(
        builtIn(207, "Java", "Java Source Files (*.java)", ".java", "CSourceDoc", "CJavaSourceEdit", false, "java"),
        m_tools));
    add(std::make_unique<COutputMultiDocTemplate>(
        builtIn(211, "Output", "Output files (*.output)", ".output", "COutputDoc", "COutputEdit", true, "output"),
        m_tools));
    add(std::make_unique<CEditorMultiDocTemplate>(
        builtIn(210, "Script", "Script files (*.script)", ".script", "CScriptDoc", "CScriptEdit", true, "script"),
        m_tools));
    const ScriptDefinedType languages[] = {
        {QStringLiteral("HTML file"), QStringLiteral("HTML"), QStringLiteral("HTML Files (*.html)"),
         QStringLiteral(".html"), QStringLiteral("html"), QStringLiteral("html")},
        {QStringLiteral("JavaScript file"), QStringLiteral("JavaScript"), QStringLiteral("JavaScript Files (*.js)"),
         QStringLiteral(".js"), QStringLiteral("javascript"), QStringLiteral("javascript")},
        {QStringLiteral("VRML file"), QStringLiteral("VRML"), QStringLiteral("VRML Files (*.wrl)"),
         QStringLiteral(".wrl"), QStringLiteral("vrml"), QStringLiteral("vrml")},
    };
    // These go through the script path, so an activeTypes map can switch them off. The result is
    // not checked: a switched-off language is simply not registered.
    for (const ScriptDefinedType &language : languages)
        createDocumentType(language, activeTypes);
}

CEditorMultiDocTemplate &DocumentTypeRegistry::add(std::unique_ptr<CEditorMultiDocTemplate> type)
{
    // The handler folder is made first. A failure is only reported as a warning, and the type is
    // still added.
    makeHandlerFolder(*type);
    // Chooser items go to their own list, so type lookups and file filters never see them.
    auto &list = type->isChooserItem() ? m_chooserItems : m_types;
    list.push_back(std::move(type));
    return *list.back();
}

void DocumentTypeRegistry::makeHandlerFolder(const CEditorMultiDocTemplate &type)
{
    if (!QDir().mkpath(type.handlerFolder()))
        m_output.output(QStringLiteral("Warning: the handler folder \"%1\" of the file type \"%2\" could not be made")
                            .arg(type.handlerFolder(), type.newFileName()));
}

CEditorMultiDocTemplate *DocumentTypeRegistry::typeAt(int index) const
{
    return index >= 0 && index < int(m_types.size()) ? m_types[size_t(index)].get() : nullptr;
}

CEditorMultiDocTemplate *DocumentTypeRegistry::typeForExtension(const QString &extension) const
{
    if (extension.isEmpty())
        return nullptr;
    // Accepts "java" as well as ".java". A lone ".java" has its dot inside the final name, so
    // match() compares it as an extension. A type without an extension never matches here.
    const QString dotted = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
    for (const auto &type : m_types)
        if (type->match(dotted) == MatchLevel::Native)
            return type.get();
    return nullptr;
}

CEditorMultiDocTemplate *DocumentTypeRegistry::typeNamed(const QString &newFileName) const
{
    // Case is compared, and chooser items are not searched.
    for (const auto &type : m_types)
        if (type->newFileName() == newFileName)
            return type.get();
    return nullptr;
}

DocumentTypeRegistry::Match DocumentTypeRegistry::bestMatch(const QString &path) const
{
    for (const auto &type : m_types)
        if (type->match(path) == MatchLevel::Native)
            return {type.get(), MatchLevel::Native};
    // With no native match, the first type is offered as a foreign match. Null comes back only
    // when no type is registered.
    return {m_types.empty() ? nullptr : m_types.front().get(), MatchLevel::Foreign};
}

CEditorMultiDocTemplate *DocumentTypeRegistry::outputType() const
{
    const auto found
        = std::find_if(m_types.begin(), m_types.end(), [](const auto &type) { return type->isOutputType(); });
    return found == m_types.end() ? nullptr : found->get();
}

QString DocumentTypeRegistry::folderNameProblem(const QString &name)
{
    // Each message starts with a space, because it is appended after the call name and its dot.
    if (name.isEmpty() || name == QLatin1String("."))
        return QStringLiteral(" A name must name a folder");
    // Any name containing "..", such as "a..b", is refused as well.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."))
        || name.contains(QChar(0)))
        return QStringLiteral(" A name names a folder of its own and may not contain \"/\", \"\\\" or \"..\"");
    return {};
}

// The order is: an empty base gives the generic editor; a registered extension gives that type's
// editor class; a known language name gives its class; anything else gives the generic editor.
QString DocumentTypeRegistry::editorClassFor(const QString &baseType) const
{
    if (baseType.isEmpty())
        return genericEdit;
    if (const CEditorMultiDocTemplate *base = typeForExtension(baseType))
        return base->editorClass();
    const QString language = baseType.startsWith(QLatin1Char('.')) ? baseType.mid(1) : baseType;
    for (const BaseLanguage &known : baseLanguages)
        if (language.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(known.editorClass);
    return genericEdit;
}

ScriptResult<CEditorMultiDocTemplate *> DocumentTypeRegistry::createDocumentType(const ScriptDefinedType &definition,
                                                                                 MapFile *activeTypes)
{
    const QString callName = QStringLiteral("Application.createDocumentType()");
    if (!definition.filter.isEmpty() && !definition.filter.startsWith(QLatin1Char('.')))
        return invalidParameter(QStringLiteral("filter"), callName, QStringLiteral(" A filter must start with a '.'"));
    if (const QString problem = folderNameProblem(definition.documentTypeName); !problem.isEmpty())
        return invalidParameter(QStringLiteral("documentTypeName"), callName, problem);
    if (activeTypes) {
        // A name seen for the first time is stored as active. A name stored as anything other than
        // true returns a null success, with no error and no type.
        if (!activeTypes->contains(definition.documentTypeName))
            activeTypes->setValue(definition.documentTypeName, ScriptValue(true));
        if (activeTypes->lookup(definition.documentTypeName).toBool() != true)
            return static_cast<CEditorMultiDocTemplate *>(nullptr);
    }
    // Defining an existing name again returns the type already registered, unchanged by the new
    // definition.
    if (CEditorMultiDocTemplate *known = typeNamed(definition.documentTypeName))
        return known;
    DocumentTypeDescription description;
    description.documentName = definition.defaultName;
    description.newFileName = definition.documentTypeName;
    description.filterName = definition.filterDescription;
    description.filterExtension = definition.filter;
    description.documentClass = sourceDoc;
    description.editorClass = editorClassFor(definition.baseType);
    description.keywordFolder
        = definition.keywordFolderName.isEmpty() ? definition.documentTypeName : definition.keywordFolderName;
    description.baseType = definition.baseType;
    return &add(std::make_unique<CEditorMultiDocTemplate>(std::move(description), m_tools));
}

ScriptResult<CEditorMultiDocTemplate *> DocumentTypeRegistry::addChooserItem(const QString &itemName,
                                                                             const QString &scriptPath,
                                                                             const QString &callName)
{
    // Chooser items have no filter extension, so they never match a path or an extension.
    if (const QString problem = folderNameProblem(itemName); !problem.isEmpty())
        return invalidParameter(QStringLiteral("item name"), callName, problem);
    DocumentTypeDescription description;
    description.newFileName = itemName;
    description.documentClass = sourceDoc;
    description.editorClass = genericEdit;
    description.creationScript = scriptPath;
    return &add(std::make_unique<CEditorMultiDocTemplate>(std::move(description), m_tools,
                                                          CEditorMultiDocTemplate::Role::ChooserItem));
}

QList<CEditorMultiDocTemplate *> DocumentTypeRegistry::newFileChoices() const
{
    QList<CEditorMultiDocTemplate *> choices;
    // Types come before items. Entries with an empty new-file name are left out.
    for (const auto *list : {&m_types, &m_chooserItems})
        for (const auto &type : *list)
            if (!type->newFileName().isEmpty())
                choices << type.get();
    // The sort is stable and ignores case, so names that compare equal keep the order in which
    // they were registered.
    std::stable_sort(choices.begin(), choices.end(), [](const auto *a, const auto *b) {
        return a->newFileName().compare(b->newFileName(), Qt::CaseInsensitive) < 0;
    });
    return choices;
}

void DocumentTypeRegistry::setDefaultExtension(const QString &extension)
{
    // Empty gives ".*", and "java" gives ".java".
    if (extension.isEmpty())
        m_defaultExtension = allFilesExtension;
    else
        m_defaultExtension = extension.startsWith(QLatin1Char('.')) ? extension : QLatin1Char('.') + extension;
}

void DocumentTypeRegistry::readDefaultExtension(const Profile &profile)
{
    const QString stored = profile.readString(QStringLiteral("DefaultTemplate"), QStringLiteral("Count"),
                                              allFilesExtension);
    // A stored value without a leading dot is read as ".*".
    m_defaultExtension = stored.startsWith(QLatin1Char('.')) ? stored : allFilesExtension;
}

void DocumentTypeRegistry::writeDefaultExtension(Profile &profile) const
{
    profile.writeString(QStringLiteral("DefaultTemplate"), QStringLiteral("Count"), m_defaultExtension);
}

QList<FileFilter> DocumentTypeRegistry::fileFilters(FileDialogKind kind) const
{
    QList<FileFilter> filters;
    // Only types with a filter name get an entry. The All Files entry, with a null type, always
    // comes last.
    for (const auto &type : m_types) {
        if (type->filterName().isEmpty())
            continue;
        QString extension = type->filterExtension();
        if (kind == FileDialogKind::Save) {
            // For Save, the extension is cut at the first space, "#", "%", ";", "/", "\" or "*",
            // and a leading dot is ensured. ".c;.h" gives the pattern "*.c", and an empty
            // extension gives "*.".
            const qsizetype cut = extension.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\*]")));
            if (cut >= 0)
                extension.truncate(cut);
            if (!extension.startsWith(QLatin1Char('.')))
                extension.prepend(QLatin1Char('.'));
        }
        filters << FileFilter{type->filterName(), QLatin1Char('*') + extension, type.get()};
    }
    filters << FileFilter{allFilesName, allFilesPattern, nullptr};
    return filters;
}

int DocumentTypeRegistry::preselectedFilter(const QList<FileFilter> &filters, const CEditorMultiDocTemplate *type,
                                            const QString &initialFilter) const
{
    // Relies on fileFilters() placing All Files last.
    const int allFiles = int(filters.size()) - 1;
    if (type) {
        for (int i = 0; i < allFiles; ++i)
            if (filters[i].type == type)
                return i;
    }
    // An explicit initial filter wins; otherwise the remembered default extension is used.
    const QString extension = initialFilter.isEmpty() ? m_defaultExtension : initialFilter;
    if (extension == allFilesExtension)
        return allFiles;
    int chosen = allFiles;
    // The loop overwrites the choice, so when several filters fit, the last one is preselected.
    for (int i = 0; i < allFiles; ++i)
        if (filters[i].type && filters[i].type->hasExtension(extension))
            chosen = i;
    return chosen;
}

void DocumentTypeRegistry::filterChosen(const FileFilter &filter)
{
    // Remembered for the next preselection. All Files, or a type without an extension, is stored
    // as ".*".
    m_defaultExtension = filter.type && !filter.type->filterExtension().isEmpty() ? filter.type->filterExtension()
                                                                                  : allFilesExtension;
}

CommandTable *DocumentTypeRegistry::commandsFor(const QString &fileType)
{
    // ".main" and "main" both select the main window's table. Other text is looked up as a type's
    // extension, and an unknown one gives null.
    if (fileType == mainWindowFileType || fileType == mainWindowFileType.mid(1))
        return &m_mainWindowCommands;
    CEditorMultiDocTemplate *type = typeForExtension(fileType);
    return type ? &type->commands() : nullptr;
}

void DocumentTypeRegistry::markAcceleratorsDirty(const QString &fileType)
{
    if (CommandTable *table = commandsFor(fileType)) {
        table->markAcceleratorsDirty();
        return;
    }
    // An unknown file type marks the table of every entry in the type list.
    for (const auto &type : m_types)
        type->commands().markAcceleratorsDirty();
}

void DocumentTypeRegistry::releaseScriptObjects()
{
    // Commands are released from types, chooser items and the main window alike.
    for (const auto *list : {&m_types, &m_chooserItems})
        for (const auto &type : *list)
            type->commands().release();
    m_mainWindowCommands.release();
}

} // namespace tovan
