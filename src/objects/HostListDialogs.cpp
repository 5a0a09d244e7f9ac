// Host's dialogs over List objects, its collection factories and its directory listings.

#include "objects/Association.h"
#include "objects/File.h"
#include "objects/Host.h"
#include "objects/HostUiCalls.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "objects/ScriptFunction.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tovan {

namespace {

ScriptValue object(ScriptObjectPtr object)
{
    return ScriptValue(std::move(object));
}

// Builds a fresh List holding the values in the given order; the caller's vector is not kept.
ScriptValue listOf(const std::vector<ScriptValue> &values)
{
    auto list = std::make_shared<CXList>();
    for (const ScriptValue &value : values)
        list->append(value);
    return object(list);
}

// The text a dialog shows for an item: the function's answer when one is given and can run here, an
// Association's key, or the value as text; none when no text can be made.
std::optional<QString> textOf(const ScriptValue &item, const ScriptFunction &function = {})
{
    // Starts from the item itself, so with no function, or when the call answers none, the item is
    // what gets shown.
    ScriptValue shown = item;
    if (function.isFunction()) {
        const ScriptValue argument[] = {item};
        if (std::optional<ScriptValue> result = function.call(argument))
            shown = *result;
    }
    // An Association shows its key, whether it was the item or the function's answer; an
    // Association of "Debug" to some value shows "Debug".
    if (auto association = std::dynamic_pointer_cast<CXAssociation>(shown.object()))
        shown = association->key();
    return ScriptArguments::toText(shown);
}

// Gives exactly one text per item, with "" for an item that has none, so a text's position always
// matches its item's index; the reorder and menu dialogs rely on this to map `origin` back to
// items.
QStringList textsOf(const std::vector<ScriptValue> &items, const ScriptFunction &function = {})
{
    QStringList texts;
    for (const ScriptValue &item : items)
        texts << textOf(item, function).value_or(QString());
    return texts;
}

// Replaces the list's element at an index, or appends when the list is shorter.
void putAt(CXList &list, int index, const ScriptValue &value)
{
    // The position is null when the index is past the end, and appending is the fallback then.
    const auto position = std::dynamic_pointer_cast<CXPosition>(list.getPosition(index).object());
    if (index >= list.count() || !position) {
        list.append(value);
        return;
    }
    // Inserting after the old element before removing it keeps the anchor position valid while the
    // new value is placed, so the value ends up at the same index.
    list.insertAfter(position, value);
    list.removeAt(position);
}

// "*" and "?" wildcards over a whole name, compared exactly.
bool wildcardMatch(QStringView pattern, QStringView name)
{
    // Backtracking match: `starAt` is the last '*' seen in the pattern and `resumeAt` the name
    // position up to which that star has absorbed characters. For "*.java" against "A.java", the
    // star first absorbs nothing, 'A' fails against '.', the star then absorbs 'A', and the rest
    // matches, so p reaches 6.
    qsizetype p = 0, n = 0, starAt = -1, resumeAt = 0;
    while (n < name.size()) {
        // '?' matches any one character; other characters must be equal, case included.
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "a*" matches "a"; with an empty name only an all-star
    // pattern matches.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

void listDirectoryFiles(const QString &directory, const QStringList &patterns, bool recurse, CXList &files)
{
    // Hidden entries are included and the order is whatever the file system gives.
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            // Symbolic links to directories are not followed, which keeps the recursion from
            // looping.
            if (recurse && !entry.isSymLink())
                listDirectoryFiles(entry.filePath(), patterns, recurse, files);
            continue;
        }
        for (const QString &pattern : patterns)
            if (wildcardMatch(pattern, entry.fileName()))
                files.append(object(std::make_shared<CXFile>(entry.filePath())));
    }
}

} // namespace

// Answers an Association of the chosen program and its parameters, or empty for Cancel, for a
// stopped owner or where no dialog can be shown.
ScriptValue CXHost::chooseApplication(const QString &message, const QString &browseMessage, const ScriptValue &file,
                                      const QString &fileFilter, const QString &parameterMessage,
                                      const QString &parameters, const QString &title, const QString &optionLabel,
                                      const ScriptValue &optionProc, const ScriptValue &fileInfo,
                                      const ScriptValue &history)
{
    if (!liveOwner())
        return {};
    // A File gives its path; any other value gives its text with backslashes turned into forward
    // slashes, or "" when it has no text.
    auto pathOf = [](const ScriptValue &value) {
        if (auto chosen = std::dynamic_pointer_cast<CXFile>(value.object()))
            return chosen->path();
        return ScriptArguments::toText(value).value_or(QString()).replace(u'\\', u'/');
    };
    ApplicationRequest request;
    request.title = title;
    request.message = message;
    request.browseMessage = browseMessage;
    // `fileInfo`, when given, takes precedence over `file` as the program shown first.
    request.program = fileInfo.isEmpty() || fileInfo.isMissing() ? pathOf(file) : pathOf(fileInfo);
    // The one filter string is used both as the filter's name and as its patterns.
    request.filter = {fileFilter, fileFilter};
    request.parameterMessage = parameterMessage;
    request.parameters = parameters;
    // A history list is offered only when `history` is a List; each element contributes its text.
    if (auto earlier = std::dynamic_pointer_cast<CXList>(history.object()))
        request.history = textsOf(earlier->values());
    const ScriptFunction option(optionProc);
    // The option button needs both a label and a callable function; with either missing, no button
    // is shown.
    if (!optionLabel.isEmpty() && option.isFunction()) {
        request.optionLabel = optionLabel;
        request.option = [option] { option.call({}); };
    }
    const auto answer =
        showDialog<ApplicationChoice>([&](HostDialogs &dialogs) { return dialogs.chooseApplication(request); });
    if (!answer)
        return {};
    // With a file filter, the program comes back as a File object; without one, it comes back as
    // plain text.
    const ScriptValue program = fileFilter.isEmpty() ? ScriptValue(answer->program)
                                                     : object(std::make_shared<CXFile>(answer->program));
    return object(std::make_shared<CXAssociation>(program, ScriptValue(answer->parameters)));
}

ScriptValue CXHost::editList(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                             const ScriptValue &listProc, const ScriptValue &editProc, const ScriptValue &helpProc,
                             bool autosort)
{
    if (!liveOwner())
        return {};
    ListEditRequest request;
    request.title = title;
    request.message = message;
    request.autosort = autosort;
    // Items without text are left out.
    for (const QString &text : textsOf(list->values(), ScriptFunction(listProc)))
        if (!text.isEmpty())
            request.lines << text;
    // The edit callback's answer becomes lines: a List gives one line per element, and any other
    // value gives one line unless its text is empty, in which case nothing is added.
    const ScriptFunction edit(editProc);
    if (edit.isFunction())
        request.edit = [edit](const QString &text) {
            const ScriptValue argument[] = {ScriptValue(text)};
            const ScriptValue result = edit.call(argument).value_or(ScriptValue());
            if (auto many = std::dynamic_pointer_cast<CXList>(result.object()))
                return textsOf(many->values());
            const QString line = ScriptArguments::toText(result).value_or(QString());
            return line.isEmpty() ? QStringList() : QStringList{line};
        };
    const ScriptFunction help(helpProc);
    if (help.isFunction())
        request.help = [help] { help.call({}); };
    const auto answer = showDialog<QList<EditedLine>>([&](HostDialogs &dialogs) { return dialogs.editList(request); });
    if (!answer)
        return {};
    // Answers a new List of the edited texts only; the caller's list is left unchanged and origins
    // are ignored.
    std::vector<ScriptValue> texts;
    for (const EditedLine &line : *answer)
        texts.push_back(ScriptValue(line.text));
    return listOf(texts);
}

// Answers the original items, not their texts, in the order the user left them.
ScriptValue CXHost::reorderList(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                                const ScriptValue &listProc)
{
    if (!liveOwner())
        return {};
    const std::vector<ScriptValue> items = list->values();
    // Fields in order: title, message, lines, autosort off, reorder only on, and no edit or help
    // callback.
    ListEditRequest request{title, message, textsOf(items, ScriptFunction(listProc)), false, true, {}, {}};
    const auto answer = showDialog<QList<EditedLine>>([&](HostDialogs &dialogs) { return dialogs.editList(request); });
    if (!answer)
        return {};
    std::vector<ScriptValue> reordered;
    // Only lines that came from the list, with an origin in range, map back to an item; anything
    // else is dropped.
    for (const EditedLine &line : *answer)
        if (line.origin >= 0 && std::size_t(line.origin) < items.size())
            reordered.push_back(items[std::size_t(line.origin)]);
    return listOf(reordered);
}

ScriptValue CXHost::modifyMenus(const std::shared_ptr<CXList> &menuList, const QString &name)
{
    if (!liveOwner())
        return {};
    const std::vector<ScriptValue> items = menuList->values();
    // The entries keep their items; they can be moved and removed.
    ListEditRequest request{name, name, textsOf(items), false, false, {}, {}};
    const auto answer = showDialog<QList<EditedLine>>([&](HostDialogs &dialogs) { return dialogs.editList(request); });
    if (!answer)
        return {};
    // Each entry that is still there carries its original menu item over, so an entry that was
    // removed is absent from the answer.
    std::vector<ScriptValue> kept;
    for (const EditedLine &line : *answer)
        if (line.origin >= 0 && std::size_t(line.origin) < items.size())
            kept.push_back(items[std::size_t(line.origin)]);
    return listOf(kept);
}

ScriptValue CXHost::chooseOptions(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                                  const ScriptValue &checked, const ScriptValue &action, bool multiple,
                                  const QString &auxLabel, const ScriptValue &auxProc)
{
    if (!liveOwner())
        return {};
    OptionsRequest request;
    request.title = title;
    request.message = message;
    request.multiple = multiple;
    request.lines = textsOf(list->values());
    // Marks are taken only when `checked` is a List; an element that is not a boolean counts as
    // unchecked.
    if (auto marks = std::dynamic_pointer_cast<CXList>(checked.object()))
        for (const ScriptValue &mark : marks->values())
            request.checked << mark.toBool().value_or(false);
    const ScriptFunction aux(auxProc);
    if (!auxLabel.isEmpty() && aux.isFunction()) {
        request.auxLabel = auxLabel;
        request.aux = [aux] { aux.call({}); };
    }
    if (auto actions = std::dynamic_pointer_cast<CXList>(action.object())) {
        request.changed = [actions, list](int line) -> std::optional<QString> {
            const ScriptFunction function(actions->item(line));
            const ScriptValue arguments[] = {ScriptValue(line), list->item(line)};
            const ScriptValue result = function.call(arguments).value_or(ScriptValue());
            if (result.isEmpty())
                return std::nullopt;
            putAt(*list, line, result);
            return textOf(result);
        };
    }
    const auto answer = showDialog<QList<bool>>([&](HostDialogs &dialogs) { return dialogs.chooseOptions(request); });
    if (!answer)
        return {};
    // Answers one boolean per line, giving the final check marks.
    std::vector<ScriptValue> marks;
    for (bool mark : *answer)
        marks.push_back(ScriptValue(mark));
    return listOf(marks);
}

// Answers the chosen item itself, or with `multiple` a new List of the chosen items; an empty
// selection gives empty.
ScriptValue CXHost::chooseFromList(const QString &message, const std::shared_ptr<CXList> &list,
                                   const ScriptValue &valueFunction, bool multiple, bool sort)
{
    if (!liveOwner())
        return {};
    const std::vector<ScriptValue> items = list->values();
    const ScriptFunction function(valueFunction);
    ListChoiceRequest request{QString(), message, {}, multiple, sort, -1};
    // An item without text is still listed, as "No Value", so that dialog positions stay equal to
    // item indexes.
    for (const ScriptValue &item : items)
        request.lines << textOf(item, function).value_or(QStringLiteral("No Value"));
    const auto answer = showDialog<QList<int>>([&](HostDialogs &dialogs) { return dialogs.chooseFromList(request); });
    if (!answer || answer->isEmpty())
        return {};
    if (!multiple)
        return items[std::size_t(answer->first())];
    std::vector<ScriptValue> chosen;
    for (int index : *answer)
        chosen.push_back(items[std::size_t(index)]);
    return listOf(chosen);
}

ScriptValue CXHost::chooseItem(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                               int selectedItem, const ScriptValue &valueProc, bool sort)
{
    if (!liveOwner())
        return {};
    const std::vector<ScriptValue> items = list->values();
    const ScriptFunction function(valueProc);
    // A preselection beyond the list becomes -1, meaning none: with 5 items, a `selectedItem` of 7
    // selects nothing.
    ListChoiceRequest request{title, message, {}, false, sort, selectedItem < int(items.size()) ? selectedItem : -1};
    for (const ScriptValue &item : items)
        request.lines << textOf(item, function).value_or(QStringLiteral("No Value"));
    const auto answer = showDialog<QList<int>>([&](HostDialogs &dialogs) { return dialogs.chooseFromList(request); });
    if (!answer || answer->isEmpty())
        return {};
    return items[std::size_t(answer->first())];
}

// The number of rows follows `propertyList`. Missing values show as "", and a missing action means
// the row has neither choices nor an action. The answered values are written back into
// `valueList`.
ScriptResult<bool> CXHost::editProperties(const QString &title, const QString &message, const QString &propertyLabel,
                                          const QString &valueLabel, const std::shared_ptr<CXList> &propertyList,
                                          const std::shared_ptr<CXList> &valueList,
                                          const std::shared_ptr<CXList> &actionList)
{
    if (!liveOwner())
        return false;
    PropertiesRequest request;
    request.title = title;
    request.message = message;
    request.propertyLabel = propertyLabel;
    request.valueLabel = valueLabel;
    request.properties = textsOf(propertyList->values());
    const std::vector<ScriptValue> values = valueList->values();
    const std::vector<ScriptValue> actions = actionList->values();
    std::vector<ScriptFunction> functions;
    for (qsizetype row = 0; row < request.properties.size(); ++row) {
        const std::size_t at = std::size_t(row);
        request.values << (at < values.size() ? textOf(values[at]).value_or(QString()) : QString());
        // One per-row value serves two roles: a List gives the row's drop-down choices, and a
        // function gives it an action button.
        const ScriptValue rowAction = at < actions.size() ? actions[at] : ScriptValue();
        const auto choices = std::dynamic_pointer_cast<CXList>(rowAction.object());
        request.choices << (choices ? textsOf(choices->values()) : QStringList());
        // The functions are kept by row so that the action callback can reach the function of the
        // row that was clicked.
        functions.emplace_back(rowAction);
        request.hasAction << functions.back().isFunction();
    }
    bool unconvertible = false;
    // The callback captures these locals by reference, so it is only valid while this method is
    // running the dialog.
    request.action = [&](int row, const QString &value) -> std::optional<QString> {
        const ScriptValue arguments[] = {ScriptValue(request.properties[row]), ScriptValue(value)};
        const ScriptValue result = functions[std::size_t(row)].call(arguments).value_or(ScriptValue());
        if (result.isEmpty())
            return std::nullopt;
        std::optional<QString> text = ScriptArguments::toText(result);
        unconvertible = unconvertible || !text;
        // An answer whose text is empty means no change to the row.
        return text && !text->isEmpty() ? text : std::nullopt;
    };
    const auto answer =
        showDialog<QStringList>([&](HostDialogs &dialogs) { return dialogs.editProperties(request); });
    // A non-text answer from any action is reported as an error, even after OK, and then no values
    // are written back.
    if (unconvertible)
        return ScriptError{ScriptError::ObjectErrorCode,
                           QStringLiteral("Result from action callback cannot be converted to a string")};
    if (!answer)
        return false;
    // Each answered value replaces the value at its row, or is appended when `valueList` is
    // shorter.
    for (qsizetype row = 0; row < answer->size(); ++row)
        putAt(*valueList, int(row), ScriptValue(answer->at(row)));
    return true;
}

// Wraps the process-wide globals held in the host context as a script Map.
ScriptValue CXHost::getGlobalMap() const
{
    return object(std::make_shared<CXMap>(m_context.globals));
}

ScriptValue CXHost::getDirectoryFiles(const QString &directoryPath, const QString &fileFilter,
                                      bool includeSubdirectories) const
{
    const QString directory = QString(directoryPath).replace(u'\\', u'/');
    // A stopped owner or a path that is not a directory gives empty, not an empty List.
    if (!liveOwner() || !QFileInfo(directory).isDir())
        return {};
    QStringList patterns;
    // "*.java; *.jav" yields the patterns "*.java" and "*.jav"; an empty filter yields no patterns
    // and therefore no files.
    for (const QString &pattern : fileFilter.split(u';', Qt::SkipEmptyParts))
        patterns << pattern.trimmed();
    auto files = std::make_shared<CXList>();
    listDirectoryFiles(directory, patterns, includeSubdirectories, *files);
    return object(files);
}

ScriptValue CXHost::getDirectories(const QString &inDirectoryPath) const
{
    // Lists only the directory's immediate subdirectories, each as a File object; a missing
    // directory gives an empty List.
    auto directories = std::make_shared<CXList>();
    if (!liveOwner())
        return {};
    const QString directory = QString(inDirectoryPath).replace(u'\\', u'/');
    for (const QFileInfo &entry :
         QDir(directory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted))
        directories->append(object(std::make_shared<CXFile>(entry.filePath())));
    return object(directories);
}

} // namespace tovan
