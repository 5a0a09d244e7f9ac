#pragma once

#include "platform/ScriptValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovan {

class CXIndexFile;
class OutputSink;

// One index file of the help set.
struct HelpIndexMember
{
    QString path;
    std::shared_ptr<CXIndexFile> file;
    QString documentFolder;
    QString title;
    int keywordCount = 0;
};

// The target location of a topic: the document folder, a `/` when it has none at its end, the `Files` entry, then
// `#` and the anchor (`n#anchor`), or the topic title (`n#` or an integer `n`); a bare `n` adds nothing. Empty when
// the location is not of these forms, `n` lies outside `files`, or title or location come out empty.
QString helpTargetLocation(const QString &documentFolder, const QStringList &files, const QString &title,
                           const ScriptValue &location);

// The help set once built: its members in file-number order (number = position + 1) and the merged keyword list.
// Read from the UI thread once handed over; keyword text is read from the files only when asked for.
class HelpIndex
{
public:
    HelpIndex(std::vector<HelpIndexMember> members, std::vector<std::uint32_t> entries);

    const std::vector<HelpIndexMember> &members() const { return m_members; }
    const std::vector<std::uint32_t> &entries() const { return m_entries; }
    qsizetype size() const { return qsizetype(m_entries.size()); }

    // The keyword of an entry; empty for an invalid one.
    QString keyword(qsizetype row) const;
    int fileNumber(qsizetype row) const;
    // The first row whose keyword is not less than `text` (size() when every keyword is less).
    qsizetype firstNotLess(const QString &text) const;
    // Rows whose keyword contains `text`, at most `limit`.
    std::vector<qsizetype> containing(const QString &text, int limit) const;
    // The targets of a row's keyword (`Keywords` → `Items`), each an association title → location, as a List;
    // null when there are none.
    ScriptValue targets(qsizetype row) const;
    // The target of one `Items` element (a Contents leaf) of a file.
    ScriptValue itemTarget(int fileNumber, const ScriptValue &item) const;

private:
    const HelpIndexMember *memberOf(std::uint32_t entry) const;
    QStringList filesOf(const HelpIndexMember &member) const;

    std::vector<HelpIndexMember> m_members;
    std::vector<std::uint32_t> m_entries;
    mutable std::vector<QStringList> m_files; // `Files` of each member, read at the first target
};

} // namespace tovan
