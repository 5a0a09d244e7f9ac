/*
 * Holds the process-wide search parameters and histories, reads and writes them through a profile,
 * and caches the compiled find text. load replaces every field from the profile: it falls back for
 * a missing folder or empty masks, and drops empty, repeated or invalid history entries. save
 * writes the fields back with history keys renumbered from 0. The setters ignore unchanged values,
 * and the text setters emit a change signal. A new find text or match option drops the cached
 * matcher, so matcher compiles again on its next call.
 */
#include "search/FindParameters.h"

#include "app/Profile.h"

#include <QFileInfo>

namespace tovan {

namespace {

const QString kSection = QStringLiteral("FindParameters");

bool isFolder(const QString &path)
{
    // An empty path is never taken as a folder, whatever QFileInfo would say about it.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool readFlag(const Profile &profile, const char *key, bool defaultValue)
{
    // Flags are stored as integers, and any non-zero value reads as true.
    return profile.readInt(kSection, QLatin1String(key), defaultValue ? 1 : 0) != 0;
}

} // namespace

FindParameters::FindParameters(QObject *parent) : QObject(parent) {}

void FindParameters::HistoryList::putFirst(const QString &entry)
{
    // Removing before prepending moves an existing entry to the front instead of repeating it:
    // putting b into [a, b, c] gives [b, a, c].
    entries.removeAll(entry);
    entries.prepend(entry);
    trim();
}

void FindParameters::HistoryList::trim()
{
    // A maximum of 0 empties the list.
    if (entries.size() > maxCount)
        entries.resize(maxCount);
}

void FindParameters::load(const Profile &profile, const QString &fallbackFolder)
{
    m_findWhat = profile.readString(kSection, QStringLiteral("FindWhat"));
    m_replaceWith = profile.readString(kSection, QStringLiteral("ReplaceWith"));
    const QString storedFolder = profile.readString(kSection, QStringLiteral("SearchPath"));
    // A stored folder that is empty or no longer exists is replaced by the fallback.
    m_searchPath = isFolder(storedFolder) ? storedFolder : fallbackFolder;
    const QString masks = profile.readString(kSection, QStringLiteral("FileTypes"));
    m_fileTypes = masks.isEmpty() ? QStringLiteral("*") : masks;
    m_searchDown = readFlag(profile, "Down", true);
    m_searchSubFolders = readFlag(profile, "SubFolders", true);
    m_options.wholeWord = readFlag(profile, "WholeWord", false);
    m_options.caseSensitive = readFlag(profile, "Case", true);
    m_options.regularExpression = readFlag(profile, "RegularExpression", false);
    // The find text and options were just replaced, so a cached matcher would be stale.
    forgetMatcher();

    for (HistoryList &history : m_histories) {
        // A negative stored maximum reads as 0.
        history.maxCount = std::max(0, profile.readInt(kSection, QLatin1String(history.maxCountKey),
                                                       kDefaultMaxHistoryCount));
        const QString section = QLatin1String(history.section);
        const int count = profile.readInt(section, QStringLiteral("Count"), 0);
        history.entries.clear();
        for (int i = 0; i < count; ++i) {
            const QString entry = profile.readString(section, QString::number(i));
            // Search path entries must name an existing folder, the others need only be non-empty.
            // For a repeated entry, the one with the lowest key is kept.
            const bool keep = &history == &list(History::SearchPath) ? isFolder(entry) : !entry.isEmpty();
            if (keep && !history.entries.contains(entry))
                history.entries.append(entry);
        }
        // Trimming after reading cuts a stored list that is longer than its stored maximum.
        history.trim();
    }
}

void FindParameters::save(Profile &profile) const
{
    profile.writeString(kSection, QStringLiteral("FindWhat"), m_findWhat);
    profile.writeString(kSection, QStringLiteral("ReplaceWith"), m_replaceWith);
    profile.writeString(kSection, QStringLiteral("SearchPath"), m_searchPath);
    profile.writeString(kSection, QStringLiteral("FileTypes"), m_fileTypes);
    profile.writeInt(kSection, QStringLiteral("Down"), m_searchDown);
    profile.writeInt(kSection, QStringLiteral("WholeWord"), m_options.wholeWord);
    profile.writeInt(kSection, QStringLiteral("Case"), m_options.caseSensitive);
    profile.writeInt(kSection, QStringLiteral("RegularExpression"), m_options.regularExpression);
    profile.writeInt(kSection, QStringLiteral("SubFolders"), m_searchSubFolders);
    for (const HistoryList &history : m_histories) {
        profile.writeInt(kSection, QLatin1String(history.maxCountKey), history.maxCount);
        const QString section = QLatin1String(history.section);
        // Only non-empty entries are written and numbered, so the keys run 0 to Count-1 without
        // gaps, which is what load's loop reads.
        int written = 0;
        for (const QString &entry : history.entries) {
            if (!entry.isEmpty())
                profile.writeString(section, QString::number(written++), entry);
        }
        profile.writeInt(section, QStringLiteral("Count"), written);
    }
}

void FindParameters::setFindWhat(const QString &text)
{
    // An empty find text leaves the current one in place.
    if (text.isEmpty() || text == m_findWhat)
        return;
    m_findWhat = text;
    forgetMatcher();
    emit findWhatChanged(text);
}

void FindParameters::setReplaceWith(const QString &text)
{
    if (text == m_replaceWith)
        return;
    m_replaceWith = text;
    emit replaceWithChanged(text);
}

void FindParameters::setFileTypes(const QString &masks)
{
    if (masks.isEmpty() || masks == m_fileTypes)
        return;
    m_fileTypes = masks;
    emit fileTypesChanged(masks);
}

void FindParameters::setSearchPath(const QString &folder)
{
    if (folder.isEmpty() || folder == m_searchPath)
        return;
    m_searchPath = folder;
    emit searchPathChanged(folder);
}

void FindParameters::setCaseSensitive(bool caseSensitive)
{
    // Option changes emit no signal; they only drop the cached matcher.
    if (caseSensitive != m_options.caseSensitive) {
        m_options.caseSensitive = caseSensitive;
        forgetMatcher();
    }
}

void FindParameters::setWholeWord(bool wholeWord)
{
    if (wholeWord != m_options.wholeWord) {
        m_options.wholeWord = wholeWord;
        forgetMatcher();
    }
}

void FindParameters::setRegularExpression(bool regularExpression)
{
    if (regularExpression != m_options.regularExpression) {
        m_options.regularExpression = regularExpression;
        forgetMatcher();
    }
}

const TextMatcherCompilation &FindParameters::matcher() const
{
    // Compiled lazily in a const method through the mutable cache. A failed compilation is cached
    // as well, until the text or an option changes.
    if (!m_matcher)
        m_matcher = TextMatcher::compile(m_findWhat.toUtf8(), m_options);
    return *m_matcher;
}

void FindParameters::setMaxHistoryCount(History which, int count)
{
    HistoryList &history = list(which);
    // A negative count becomes 0, which empties the list.
    history.maxCount = std::max(0, count);
    history.trim();
}

void FindParameters::updateHistory()
{
    if (!m_findWhat.isEmpty())
        list(History::Find).putFirst(m_findWhat);
    // The replace text goes in even when empty, unlike the other three, so an empty entry can head
    // this history; save leaves such entries out.
    list(History::Replace).putFirst(m_replaceWith);
    if (!m_fileTypes.isEmpty())
        list(History::FileTypes).putFirst(m_fileTypes);
    if (!m_searchPath.isEmpty())
        list(History::SearchPath).putFirst(m_searchPath);
}

} // namespace tovan
