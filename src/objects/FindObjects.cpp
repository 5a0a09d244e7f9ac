/*
 * Script-facing find objects: the member table that exposes the shared find parameters, the state
 * of one search through a document, and a sorted directory listing. CXFindData::create compiles
 * the key once; each search turns the stored start from script units into bytes, runs a forward or
 * backward document search, stores the match and its sub-matches back in units, moves the next
 * start past the match and rebuilds the replacement text. CXFindFile reads and filters a folder
 * once in findFirst, after which findNext only moves an index and getFile joins the folder with
 * the current name. registerFindClasses adds all three tables to a registry.
 */
#include "objects/FindObjects.h"

#include "editor/LineEncoding.h"
#include "editor/LineStore.h"
#include "objects/File.h"
#include "objects/List.h"
#include "scripting/ScriptClass.h"
#include "search/FileMask.h"
#include "search/FindParameters.h"

#include <QDir>
#include <QFile>

namespace tovan {

namespace {

// Builds a new List on each call, one text value per entry in the given order, so a script gets
// its own list rather than the parameters' history.
std::shared_ptr<CXList> listOf(const QStringList &entries)
{
    auto list = std::make_shared<CXList>();
    for (const QString &entry : entries)
        list->addTail(ScriptValue(entry));
    return list;
}

// Paths from scripts may use "\" as the separator.
QString scriptPath(const QString &path)
{
    // Works on a copy, so the caller's string is unchanged; for example "C:\src\a.txt" becomes
    // "C:/src/a.txt".
    return QString(path).replace(u'\\', u'/');
}

} // namespace

// --- FindParameters

const ScriptClass &CXFindParameters::scriptClass()
{
    using namespace param;
    using P = CXFindParameters;
    using History = FindParameters::History;
    // Makes a read-write text property: reading calls the getter through the member pointer on the
    // shared parameters, writing calls the setter, and "FindParameters.<name>" is the name used
    // when a value is rejected. Each property runs on the user-interface thread.
    const auto text = [](const char *name, const QString &(FindParameters::*get)() const,
                         void (FindParameters::*set)(const QString &)) {
        return readWrite<P>(QLatin1StringView(name), QStringLiteral("FindParameters.") + QLatin1StringView(name),
                            [get](P &self) { return (self.parameters().*get)(); },
                            [set](P &self, const QString &value) { (self.parameters().*set)(value); },
                            OptionalString{})
            .onUiThread();
    };
    // The getter is a plain function rather than a member pointer because some flags live in the
    // options() struct instead of having their own accessor.
    const auto flag = [](const char *name, bool (*get)(const FindParameters &), void (FindParameters::*set)(bool)) {
        return readWrite<P>(QLatin1StringView(name), QStringLiteral("FindParameters.") + QLatin1StringView(name),
                            [get](P &self) { return get(self.parameters()); },
                            [set](P &self, bool value) { (self.parameters().*set)(value); }, OptionalBool{})
            .onUiThread();
    };
    // One required-integer property per history kind, all reading and writing the same
    // FindParameters limits.
    const auto maxCount = [](const char *name, History which) {
        return readWrite<P>(QLatin1StringView(name), QStringLiteral("FindParameters.") + QLatin1StringView(name),
                            [which](P &self) { return self.parameters().maxHistoryCount(which); },
                            [which](P &self, int count) { self.parameters().setMaxHistoryCount(which, count); },
                            RequiredInt{})
            .onUiThread();
    };
    // Read-only: scripts get a copy of the history as a List, so the history itself is not changed
    // through this property.
    const auto history = [](const char *name, History which) {
        return readOnly<P>(QLatin1StringView(name), [which](P &self) { return listOf(self.parameters().history(which)); })
            .onUiThread();
    };
    // Same setter as the matching text property, exposed as a method that takes a required string.
    const auto update = [](const char *name, void (FindParameters::*set)(const QString &)) {
        return method<P>(QLatin1StringView(name), QStringLiteral("FindParameters.%1()").arg(QLatin1StringView(name)),
                         [set](P &self, const QString &value) { (self.parameters().*set)(value); }, RequiredString{})
            .onUiThread();
    };

    // Built once, on the first call, and shared by every FindParameters object afterwards.
    static const ScriptClass findParametersClass({
        text("findWhat", &FindParameters::findWhat, &FindParameters::setFindWhat),
        text("replaceWith", &FindParameters::replaceWith, &FindParameters::setReplaceWith),
        readWrite<P>(QStringLiteral("searchPath"), QStringLiteral("FindParameters.searchPath"),
                     [](P &self) { return self.parameters().searchPath(); },
                     [](P &self, const QString &folder) { self.parameters().setSearchPath(scriptPath(folder)); },
                     OptionalString{})
            .onUiThread(),
        text("fileTypes", &FindParameters::fileTypes, &FindParameters::setFileTypes),
        flag("searchDown", [](const FindParameters &p) { return p.searchDown(); }, &FindParameters::setSearchDown),
        flag("wholeWord", [](const FindParameters &p) { return p.options().wholeWord; }, &FindParameters::setWholeWord),
        flag("caseSensitive", [](const FindParameters &p) { return p.options().caseSensitive; },
             &FindParameters::setCaseSensitive),
        flag("regularExpression", [](const FindParameters &p) { return p.options().regularExpression; },
             &FindParameters::setRegularExpression),
        flag("searchSubFolders", [](const FindParameters &p) { return p.searchSubFolders(); },
             &FindParameters::setSearchSubFolders),
        maxCount("maxFindHistoryCount", History::Find),
        maxCount("maxReplaceHistoryCount", History::Replace),
        maxCount("maxFileTypeHistoryCount", History::FileTypes),
        maxCount("maxSearchPathHistoryCount", History::SearchPath),
        history("findHistory", History::Find),
        history("replaceHistory", History::Replace),
        history("fileTypeHistory", History::FileTypes),
        history("searchPathHistory", History::SearchPath),
        update("updateFindWhat", &FindParameters::setFindWhat),
        update("updateReplaceWith", &FindParameters::setReplaceWith),
        method<P>(QStringLiteral("updateHistory"), QStringLiteral("FindParameters.updateHistory()"),
                  [](P &self) { self.parameters().updateHistory(); })
            .onUiThread(),
    });
    return findParametersClass;
}

// --- FindData

CXFindData::CXFindData(const FindDataRequest &request, TextMatcher matcher, TextPosition start, RangeMaker makeRange)
    : m_request(request), m_matcher(std::move(matcher)), m_makeRange(std::move(makeRange)), m_nextStart(start),
      m_replaceValue(request.replacement)
{
}

// The middle option, between case sensitivity and regular expression, is always passed as false,
// in line with the script's wholeWord property that always reads false.
CXFindData::Creation CXFindData::create(const FindDataRequest &request, TextPosition start, RangeMaker makeRange)
{
    const FindOptions options{request.caseSensitive, false, request.regularExpression};
    // The key is compiled as UTF-8; when it fails, the Creation carries no object and the
    // compiler's message, which callers turn into a script error.
    TextMatcherCompilation compiled = TextMatcher::compile(request.key.toUtf8(), options);
    if (!compiled.matcher)
        return {nullptr, compiled.error};
    // The constructor is private, so the object is created with new and then placed in a
    // shared_ptr.
    return {std::shared_ptr<CXFindData>(new CXFindData(request, std::move(*compiled.matcher), start,
                                                       std::move(makeRange))),
            {}};
}

std::optional<TextRange> CXFindData::matchRange() const
{
    // The front entry is always the whole match; entries 1-9 are the groups.
    return found() ? std::optional(m_matchUnits.front()) : std::nullopt;
}

void CXFindData::setMatch(const TextRange &units)
{
    // Only one entry is stored, so getSubRange of 1 to 9 returns empty after this call, because
    // those indices are past the vector's size.
    m_matchUnits.assign(1, units);
    m_nextStart = units.end;
}

bool CXFindData::search(const LineStore &lines)
{
    // Cleared first, so found() is false after any search that ends without a match.
    m_matchUnits.clear();
    if (m_nextStart.line >= lines.lineCount())
        return false;
    // The start is kept in units; in bytes a start past the line's end still goes on with the next line.
    const LineUnits startLine(lines.lineAt(std::max(m_nextStart.line, 0))->text());
    const int startUnits = startLine.unitCount();
    // A start past the line's last unit keeps its overflow in bytes: if the line has 5 units
    // ending at byte 7 and the start character is 8, the search begins at byte 7 + 3 = 10.
    const TextPosition start{std::max(m_nextStart.line, 0),
                             m_nextStart.character > startUnits
                                 ? int(startLine.byteOfUnit(startUnits)) + m_nextStart.character - startUnits
                                 : startLine.byteOfUnit(m_nextStart.character)};
    // The direction comes from the request and cannot change for this object.
    const DocumentSearch search(lines, m_matcher);
    const std::optional<DocumentMatch> match =
        (m_request.searchDown ? search.forward(start) : search.backward(start)).match;
    if (!match)
        return false;
    // The match's byte columns are turned back into units against the line that matched, which can
    // differ from the start line.
    const QByteArrayView line = lines.lineAt(match->line)->text();
    const LineUnits units(line);
    const auto toUnits = [&](qsizetype start, qsizetype end) {
        return TextRange{{match->line, units.unitOfByte(int(start))}, {match->line, units.unitOfByte(int(end))}};
    };
    // Exactly 10 entries are always stored after a match: slot 0 is the whole match, and any slot
    // the matcher did not fill gets line and character -1, which getSubRange treats as unused.
    for (int slot = 0; slot < 10; ++slot)
        m_matchUnits.push_back(match->columns.hasSlot(slot)
                                   ? toUnits(match->columns.start(slot), match->columns.end(slot))
                                   : TextRange{{-1, -1}, {-1, -1}});
    // Searching down from an empty match at (3,4)-(3,4) sets the next start to (3,5), so the same
    // empty match is not returned again.
    const TextRange range = m_matchUnits.front();
    if (!m_request.searchDown)
        m_nextStart = range.start;
    else if (range.start == range.end)
        m_nextStart = {range.end.line, range.end.character + 1}; // an empty match must not be found again
    else
        m_nextStart = range.end;
    // Reset on every match, so a replacement built from an earlier match never survives. Only a
    // regular expression with a non-empty replacement fills in groups: the replacement is encoded
    // to the line's bytes, expanded by the matcher against this match, and turned back into text.
    m_replaceValue = m_request.replacement;
    if (m_request.regularExpression && !m_request.replacement.isEmpty())
        m_replaceValue = LineUnits(m_matcher.replacementFor(units.encode(m_request.replacement), match->columns, line))
                             .text();
    return true;
}

ScriptValue CXFindData::range() const
{
    // Empty when there is no match or when the object was made without a range maker.
    return found() && m_makeRange ? m_makeRange(m_matchUnits.front()) : ScriptValue();
}

ScriptValue CXFindData::getSubRange(int index) const
{
    // Empty unless a range maker exists, the search is a regular expression, and the index names a
    // stored, used group: index 3 with an unused group 3 (line -1) or index 12 both give an empty
    // value.
    if (!m_makeRange || !m_request.regularExpression || index < 0 || index >= int(m_matchUnits.size())
        || m_matchUnits[size_t(index)].start.line < 0)
        return ScriptValue();
    return m_makeRange(m_matchUnits[size_t(index)]);
}

const ScriptClass &CXFindData::scriptClass()
{
    using namespace param;
    using D = CXFindData;
    // Built once and shared. The start setters clamp negative values to 0, so setting
    // startLineIndex to -5 stores 0; the other coordinate is kept as it was.
    static const ScriptClass findDataClass({
        readOnly<D>(QStringLiteral("key"), &D::key),
        readOnly<D>(QStringLiteral("found"), &D::found),
        readOnly<D>(QStringLiteral("searchDown"), &D::searchDown),
        readOnly<D>(QStringLiteral("caseSensitive"), &D::caseSensitive),
        readOnly<D>(QStringLiteral("regularExpression"), &D::regularExpression),
        readOnly<D>(QStringLiteral("wholeWord"), [](D &) { return false; }),
        readOnly<D>(QStringLiteral("range"), &D::range).onUiThread(),
        readWrite<D>(QStringLiteral("startLineIndex"), QStringLiteral("FindData.startLineIndex"),
                     [](D &self) { return self.nextStart().line; },
                     [](D &self, int line) { self.setNextStart({std::max(line, 0), self.nextStart().character}); },
                     RequiredInt{}),
        readWrite<D>(QStringLiteral("startCharIndex"), QStringLiteral("FindData.startCharIndex"),
                     [](D &self) { return self.nextStart().character; },
                     [](D &self, int character) { self.setNextStart({self.nextStart().line, std::max(character, 0)}); },
                     RequiredInt{}),
        method<D>(QStringLiteral("getSubRange"), QStringLiteral("FindData.getSubRange()"), &D::getSubRange,
                  RequiredInt{})
            .onUiThread(),
        method<D>(QStringLiteral("getReplaceValue"), QStringLiteral("FindData.getReplaceValue()"),
                  &D::getReplaceValue),
    });
    return findDataClass;
}

// --- FindFile

std::shared_ptr<CXFindFile> CXFindFile::findFirst(const QString &directory, const QString &mask, bool directories)
{
    // The folder is used with "/" separators both for listing and for the File objects getFile
    // makes.
    const QString folder = scriptPath(directory);
    const FileMask fileMask(mask);
    // Hidden and system entries are included, and "." and ".." are never listed.
    QDir::Filters filters = QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    filters |= directories ? QDir::Dirs : QDir::Files;
    QStringList entries;
    // Names come sorted by name; the mask is tested only for files and against the name in the
    // local file-name encoding, so every folder is listed whatever the mask says.
    for (const QString &name : QDir(folder).entryList(filters, QDir::Name)) {
        if (directories || fileMask.matches(QFile::encodeName(name)))
            entries << name;
    }
    // An unreadable folder also lists nothing, so it gives null just like an empty one.
    if (entries.isEmpty())
        return nullptr;
    return std::shared_ptr<CXFindFile>(new CXFindFile(folder, std::move(entries)));
}

bool CXFindFile::findNext()
{
    // At the last entry the index stays put, so name() and getFile() still refer to that last
    // entry.
    if (m_current + 1 >= m_entries.size())
        return false;
    ++m_current;
    return true;
}

ScriptValue CXFindFile::getFile() const
{
    // Avoids a doubled separator: folder "/" with entry "etc" gives "/etc", and "/home" gives
    // "/home/etc".
    const QString separator = m_directory.endsWith(u'/') ? QString() : QStringLiteral("/");
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(m_directory + separator + name())));
}

const ScriptClass &CXFindFile::scriptClass()
{
    // Only getFile is a script member; moving to the next entry goes through the host's
    // findNextFile.
    static const ScriptClass findFileClass({
        method<CXFindFile>(QStringLiteral("getFile"), QStringLiteral("FindFile.getFile()"), &CXFindFile::getFile),
    });
    return findFileClass;
}

// Adds the three tables so scripts can use objects of these types.
void registerFindClasses(ScriptClassRegistry &classes)
{
    classes.add<CXFindParameters>(CXFindParameters::scriptClass());
    classes.add<CXFindData>(CXFindData::scriptClass());
    classes.add<CXFindFile>(CXFindFile::scriptClass());
}

} // namespace tovan
