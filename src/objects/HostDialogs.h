#pragma once

#include "java/JavaPackageItems.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace tovan {

// One file-dialog filter entry, such as "Java files" and "*.java;*.jav".
struct ScriptFileFilter
{
    QString name;
    QString patterns;
};

// The New Java File dialog: "<no package>" and then the project's Java packages, a class name, and for a file
// without package a folder of its own.
struct NewJavaFileRequest
{
    std::vector<JavaPackageItem> packages; // after "<no package>"
    bool packagesEnabled = false;          // while a project is open
    QString directory;                     // the folder for a file without package
};

struct NewJavaFileChoice
{
    bool untitled = false; // "Create Untitled"
    int package = -1;      // an index into the request's packages; -1 for "<no package>"
    QString directory;     // the folder for a file without package, as chosen
    QString className;

    // The file the choice creates: its package's folder or the chosen one, the class name and ".java".
    QString fullPath(const NewJavaFileRequest &request) const
    {
        QString folder = package >= 0 && package < int(request.packages.size())
            ? request.packages[size_t(package)].directory
            : directory;
        if (!folder.endsWith(u'/'))
            folder += u'/';
        return folder + className + QStringLiteral(".java");
    }
};

// The sub-package dialog: a parent package and the new package's name.
struct NewSubpackageRequest
{
    std::vector<JavaPackageItem> parents;
};

struct NewSubpackageChoice
{
    int parent = -1; // an index into the request's parents
    QString name;

    // The new package's folder: its parent's folder and the name.
    QString folder(const NewSubpackageRequest &request) const
    {
        const QString &parentFolder = request.parents[size_t(parent)].directory;
        return parentFolder.endsWith(u'/') ? parentFolder + name : parentFolder + u'/' + name;
    }
};

struct ScriptFileRequest
{
    enum class Mode { Open, OpenMany, Save, Directory };
    Mode mode = Mode::Open;
    QString title;
    ScriptFileFilter filter;
    QString startPath; // a directory, or a file whose name is proposed
};

// A message, a path in an edit field and a button that browses for it.
struct PathEditRequest
{
    QString title;
    QString message;
    QString path;
    QString browseMessage;
    ScriptFileFilter filter;
    bool directoriesOnly = false;
};

struct ApplicationRequest
{
    QString title;
    QString message;
    QString browseMessage;
    QString program;
    ScriptFileFilter filter;
    QString parameterMessage;
    QString parameters;
    QStringList history;           // earlier choices offered for the parameters; none: no history list
    QString optionLabel;           // the option button, shown only with an action
    std::function<void()> option;
};

struct ApplicationChoice
{
    QString program;
    QString parameters;
};

// A list to pick from: the answer holds the positions in `lines` of the chosen lines.
struct ListChoiceRequest
{
    QString title;
    QString message;
    QStringList lines;
    bool multiple = true;
    bool sorted = true;
    int selected = -1;
};

// "Choose Options": a check-list. `changed` is called after the check mark of a line (not the first) changed and
// may give a new text for it.
struct OptionsRequest
{
    QString title;
    QString message;
    QStringList lines;
    QList<bool> checked;
    bool multiple = true;
    QString auxLabel;
    std::function<void()> aux;
    std::function<std::optional<QString>(int line)> changed;
};

// "List Manager": a list of lines to edit, sort or reorder. `edit` is called with "" for Add and with a line's
// text for a double click and answers the lines to add or the one replacing it (none: no change).
struct ListEditRequest
{
    QString title;
    QString message;
    QStringList lines;
    bool autosort = true;
    bool reorderOnly = false;
    std::function<QStringList(const QString &text)> edit;
    std::function<void()> help;
};

// A line of an edited list: its text and the position of the line it came from (-1 for an added one).
struct EditedLine
{
    QString text;
    int origin = -1;
    friend bool operator==(const EditedLine &, const EditedLine &) = default;
};

// "Property List": property names with values to edit in place. A row may offer choices in a drop-down, or an
// action ("...") that answers a new value.
struct PropertiesRequest
{
    QString title;
    QString message;
    QString propertyLabel;
    QString valueLabel;
    QStringList properties;
    QStringList values;
    QList<QStringList> choices;   // by row; empty: none
    QList<bool> hasAction;        // by row
    std::function<std::optional<QString>(int row, const QString &value)> action;
};

// The find or replace dialog preset by a script, and what the user chose in it.
struct FindChoice
{
    QString title;
    QString findWhat;
    QString replaceWith;
    bool caseSensitive = true;
    bool wholeWord = false;
    bool regularExpression = false;
    bool down = true;
};

// The package dialog: what it shows first, and what the user chose.
struct PackageChoice
{
    QString packageType = QStringLiteral("Java");
    QString sourcePath;
    QString destinationPath;  // "$(Source Path)" stands for the source path
    QString sourceFileType = QStringLiteral(".java");
    QString destinationFileType = QStringLiteral(".class");
    QString name;
    bool autoInclude = true;
    bool includeSubdirectories = true;
    bool incrementalParse = false;
    bool includeInBuild = true;
};

struct PackageRequest
{
    QString title;
    bool editing = false; // "Update" instead of "Create"
    PackageChoice preset;
};

// The dialogs Host shows for scripts, each a function returning the answer (none for Cancel). Called on the
// user-interface thread; each is modal over the main window. Message boxes go through the prompt instead.
class HostDialogs
{
public:
    virtual ~HostDialogs() = default;

    virtual std::optional<QString> prompt(const QString &message, const QString &initialValue) = 0;
    virtual std::optional<NewJavaFileChoice> newJavaFile(const NewJavaFileRequest &request) = 0;
    virtual std::optional<NewSubpackageChoice> newSubpackage(const NewSubpackageRequest &request) = 0;
    virtual std::optional<QStringList> chooseFiles(const ScriptFileRequest &request) = 0;
    virtual std::optional<QString> editPath(const PathEditRequest &request) = 0;
    virtual std::optional<ApplicationChoice> chooseApplication(const ApplicationRequest &request) = 0;
    virtual std::optional<QList<int>> chooseFromList(const ListChoiceRequest &request) = 0;
    virtual std::optional<QList<bool>> chooseOptions(const OptionsRequest &request) = 0;
    virtual std::optional<QList<EditedLine>> editList(const ListEditRequest &request) = 0;
    virtual std::optional<QStringList> editProperties(const PropertiesRequest &request) = 0;
    // The find dialog, or with `replace` the replace dialog.
    virtual std::optional<FindChoice> chooseFind(const FindChoice &preset, bool replace) = 0;
    // The page at `source` in a dialog; the answer is the page's return value.
    virtual std::optional<QString> showHtml(const QString &source, const QString &initialValues,
                                            const QString &features) = 0;
    // The package dialog; none where there is no such dialog.
    virtual std::optional<PackageChoice> choosePackage(const PackageRequest &request)
    {
        Q_UNUSED(request)
        return std::nullopt;
    }
};

} // namespace tovan
