#pragma once

#include "editor/TextPosition.h"
#include "platform/ScriptValue.h"
#include "search/DocumentSearch.h"
#include "search/TextMatcher.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tovan {

class CXList;
class FindParameters;
class LineStore;
class ScriptClass;
class ScriptClassRegistry;

// The process's find parameters as scripts see them (the global "FindParameters"). Every member runs on the
// user-interface thread, which owns the parameters and the dialogs that show them.
class CXFindParameters final : public ScriptObject
{
public:
    explicit CXFindParameters(FindParameters &parameters) : m_parameters(parameters) {}

    QString typeName() const override { return QStringLiteral("FindParameters"); }
    static const ScriptClass &scriptClass();

    FindParameters &parameters() const { return m_parameters; }

private:
    FindParameters &m_parameters;
};

// What a script search looks for.
struct FindDataRequest
{
    QString key;
    bool searchDown = true;
    bool caseSensitive = true;
    bool regularExpression = false;
    QString replacement;
};

// The state of a script search through one document (Editor.findFirst and findNext): the key and options with the
// compiled pattern, the last match, and where the next search starts. Searches walk every line by index, so text in
// folded lines is found, and never wrap around. Positions are kept in the script's units (ScriptText) and turned
// into bytes against the document at each search.
class CXFindData final : public ScriptObject
{
public:
    // Makes the Range object (of the editor that searched) over a span of its document.
    using RangeMaker = std::function<ScriptValue(const TextRange &)>;

    struct Creation
    {
        std::shared_ptr<CXFindData> findData;
        QString error; // the compiler's message when the key is not a valid regular expression
    };
    static Creation create(const FindDataRequest &request, TextPosition start, RangeMaker makeRange);

    QString typeName() const override { return QStringLiteral("FindData"); }
    static const ScriptClass &scriptClass();

    const QString &key() const { return m_request.key; }
    bool found() const { return !m_matchUnits.empty(); }
    bool searchDown() const { return m_request.searchDown; }
    bool caseSensitive() const { return m_request.caseSensitive; }
    bool regularExpression() const { return m_request.regularExpression; }
    std::optional<TextRange> matchRange() const;
    TextPosition nextStart() const { return m_nextStart; }
    void setNextStart(TextPosition start) { m_nextStart = start; }
    // A change of the text (a replacement through the editor) leaves no match behind.
    void forgetMatch() { m_matchUnits.clear(); }
    // A match found by other means (Editor.getNextWord); the next search starts at its end.
    void setMatch(const TextRange &units);

    // Searches from the next search start; a match becomes the current one and moves the next start past it (to
    // its end searching down, to its start searching up). Lines the pattern was too complex for are passed over.
    bool search(const LineStore &lines);

    ScriptValue range() const;
    // Sub-match 0-9 of the last regular-expression match; empty for any other index or an unused group.
    ScriptValue getSubRange(int index) const;
    // The replacement with `\0`-`\9` filled in from the last match of a regular expression, else as given.
    QString getReplaceValue() const { return m_replaceValue; }

private:
    CXFindData(const FindDataRequest &request, TextMatcher matcher, TextPosition start, RangeMaker makeRange);

    FindDataRequest m_request;
    TextMatcher m_matcher;
    RangeMaker m_makeRange;
    TextPosition m_nextStart;
    std::vector<TextRange> m_matchUnits; // the match and sub-matches 1-9 in units, line -1 for an unused group; empty: none
    QString m_replaceValue;
};

// One directory enumeration of Host.findFirstFile and findNextFile: the folder, the name mask and whether it lists
// folders instead of files, with the entry it stands on. The entries are read once, sorted, when it starts.
class CXFindFile final : public ScriptObject
{
public:
    // The first qualifying entry, or null when the folder holds none or cannot be read.
    static std::shared_ptr<CXFindFile> findFirst(const QString &directory, const QString &mask, bool directories);

    QString typeName() const override { return QStringLiteral("FindFile"); }
    static const ScriptClass &scriptClass();

    // Moves to the next qualifying entry; false, staying on the last one, when there is none.
    bool findNext();
    const QString &directory() const { return m_directory; }
    QString name() const { return m_entries.value(m_current); }
    ScriptValue getFile() const;

private:
    CXFindFile(QString directory, QStringList entries) : m_directory(std::move(directory)), m_entries(std::move(entries)) {}

    QString m_directory;
    QStringList m_entries;
    qsizetype m_current = 0;
};

// Registers the member tables of the three find objects.
void registerFindClasses(ScriptClassRegistry &classes);

} // namespace tovan
