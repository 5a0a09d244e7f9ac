#pragma once

#include "search/TextMatcher.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace tovan {

class Profile;

// The one set of search parameters of the process: what to find and replace, the options, the folder and file
// types for find in files, and the four histories. The editor's find commands, the find dialogs, find in files
// and scripts all read and change this set; the application object owns it and connects the change signals to the
// update event scripts.
class FindParameters : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultMaxHistoryCount = 20;

    explicit FindParameters(QObject *parent = nullptr);

    // Reads the section `FindParameters` and the history sections. A stored search folder that does not exist
    // gives `fallbackFolder`; search folder history entries naming no existing folder are dropped.
    void load(const Profile &profile, const QString &fallbackFolder);
    void save(Profile &profile) const;

    const QString &findWhat() const { return m_findWhat; }
    const QString &replaceWith() const { return m_replaceWith; }
    const QString &searchPath() const { return m_searchPath; }
    const QString &fileTypes() const { return m_fileTypes; }
    bool searchDown() const { return m_searchDown; }
    bool searchSubFolders() const { return m_searchSubFolders; }
    const FindOptions &options() const { return m_options; }

    // Ignored when empty or unchanged; otherwise announced by findWhatChanged.
    void setFindWhat(const QString &text);
    // Any different text, the empty one included; announced by replaceWithChanged.
    void setReplaceWith(const QString &text);
    // Ignored when empty or unchanged.
    void setFileTypes(const QString &masks);
    void setSearchPath(const QString &folder);
    void setSearchDown(bool down) { m_searchDown = down; }
    void setSearchSubFolders(bool subFolders) { m_searchSubFolders = subFolders; }
    void setCaseSensitive(bool caseSensitive);
    void setWholeWord(bool wholeWord);
    void setRegularExpression(bool regularExpression);

    // The find text compiled with the current options, kept until the text or an option changes.
    const TextMatcherCompilation &matcher() const;

    enum class History { Find, Replace, FileTypes, SearchPath };
    const QStringList &history(History which) const { return m_histories[int(which)].entries; }
    int maxHistoryCount(History which) const { return m_histories[int(which)].maxCount; }
    // A negative count is taken as 0; the list is cut to the new count at once.
    void setMaxHistoryCount(History which, int count);
    // Puts the current find text, file types and folder (when not empty) and the replace text at the head of their
    // histories, each at most once, and cuts each list to its maximum.
    void updateHistory();

signals:
    void findWhatChanged(const QString &text);
    void replaceWithChanged(const QString &text);
    void fileTypesChanged(const QString &masks);
    void searchPathChanged(const QString &folder);

private:
    struct HistoryList
    {
        const char *section;
        const char *maxCountKey;
        QStringList entries;
        int maxCount = kDefaultMaxHistoryCount;

        void putFirst(const QString &entry);
        void trim();
    };

    HistoryList &list(History which) { return m_histories[int(which)]; }
    void forgetMatcher() { m_matcher.reset(); }

    QString m_findWhat;
    QString m_replaceWith;
    QString m_searchPath;
    QString m_fileTypes = QStringLiteral("*"); // every file, with an extension or without
    bool m_searchDown = true;
    bool m_searchSubFolders = true;
    FindOptions m_options;
    HistoryList m_histories[4] = {
        {"FindHistory", "maxFindHistoryCount", {}},
        {"ReplaceHistory", "maxReplaceHistoryCount", {}},
        {"FileTypeHistory", "maxFileTypeHistoryCount", {}},
        {"SearchPathHistory", "maxSearchPathHistoryCount", {}},
    };
    mutable std::optional<TextMatcherCompilation> m_matcher;
};

} // namespace tovan
