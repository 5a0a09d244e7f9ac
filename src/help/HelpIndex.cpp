/*
 * Serves lookups over the merged help index, where each entry packs a file number and a position
 * in that file's SortedKeywords array. HelpIndex stores no keyword text, and keyword() asks the
 * index file each time, so searches and target building all read file elements. Targets follow
 * Keywords to Items numbers and resolve each stored location under the member's document folder
 * through helpTargetLocation.
 */
#include "HelpIndex.h"

#include "help/KeywordOrder.h"
#include "help/MasterIndex.h"
#include "objects/Association.h"
#include "objects/IndexFile.h"
#include "objects/List.h"

namespace tovan {

namespace {

// A decimal number of the whole text, without sign; -1 otherwise.
int plainNumber(QStringView text)
{
    // At most nine digits, so the value never overflows an int, and an empty text is not a number.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

QString helpTargetLocation(const QString &documentFolder, const QStringList &files, const QString &title,
                           const ScriptValue &location)
{
    int file = -1;
    QString suffix;
    if (location.kind() == ScriptValue::Kind::String) {
        const QString text = location.stringPayload();
        const qsizetype hash = text.indexOf(u'#');
        // Only the part before the first # must be a number: "3#intro" gives file 3, while
        // "x#intro" gives -1 and so an empty result.
        file = plainNumber(QStringView(text).left(hash < 0 ? text.size() : hash));
        // "3#intro" keeps "#intro", "3#" becomes "#" plus the title, and a bare "3" gets no
        // suffix.
        if (hash >= 0)
            suffix = u'#' + (hash + 1 < text.size() ? text.mid(hash + 1) : title);
    } else if (location.kind() == ScriptValue::Kind::Int32 || location.kind() == ScriptValue::Kind::Int16) {
        // An integer location always anchors on the title. Here file numbers index files from
        // zero.
        file = int(location.integerPayload());
        suffix = u'#' + title;
    }
    if (title.isEmpty() || file < 0 || file >= files.size() || files[file].isEmpty())
        return {};
    QString folder = documentFolder;
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + files[file] + suffix;
}

HelpIndex::HelpIndex(std::vector<HelpIndexMember> members, std::vector<std::uint32_t> entries)
    : m_members(std::move(members)), m_entries(std::move(entries)), m_files(m_members.size())
{
}

const HelpIndexMember *HelpIndex::memberOf(std::uint32_t entry) const
{
    const int file = MasterIndex::fileNumberOf(entry);
    // The first member has file number 1. Entry 0, entries from 0xFFFF0000 up and numbers past the
    // member count give null.
    if (entry == 0 || entry >= 0xFFFF0000u || file < 1 || std::size_t(file) > m_members.size())
        return nullptr;
    return &m_members[std::size_t(file - 1)];
}

QString HelpIndex::keyword(qsizetype row) const
{
    if (row < 0 || row >= size())
        return {};
    const HelpIndexMember *member = memberOf(m_entries[std::size_t(row)]);
    return member ? member->file->stringElement(QStringLiteral("SortedKeywords"),
                                                MasterIndex::positionOf(m_entries[std::size_t(row)]))
                        .value_or(QString())
                  : QString();
}

int HelpIndex::fileNumber(qsizetype row) const
{
    return row >= 0 && row < size() && memberOf(m_entries[std::size_t(row)])
        ? MasterIndex::fileNumberOf(m_entries[std::size_t(row)])
        : 0;
}

qsizetype HelpIndex::firstNotLess(const QString &text) const
{
    qsizetype low = 0;
    qsizetype high = size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        // Needs entries ordered by compareKeywords. Each probe reads one keyword from its file, so
        // a lookup costs about log2(size) reads.
        if (compareKeywords(keyword(middle), text) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::vector<qsizetype> HelpIndex::containing(const QString &text, int limit) const
{
    std::vector<qsizetype> rows;
    // A linear scan in row order that stops once limit rows are found; a limit of zero or less
    // returns none.
    for (qsizetype row = 0; row < size() && int(rows.size()) < limit; ++row)
        if (keyword(row).contains(text, Qt::CaseInsensitive))
            rows.push_back(row);
    return rows;
}

QStringList HelpIndex::filesOf(const HelpIndexMember &member) const
{
    // member must be an element of m_members, because its cache slot is found by its distance from
    // the first element. A member whose Files list is empty is read again on every call.
    QStringList &files = m_files[std::size_t(&member - m_members.data())];
    if (files.isEmpty()) {
        const int count = member.file->elementCount(QStringLiteral("Files"));
        for (int i = 0; i < count; ++i)
            files.append(member.file->stringElement(QStringLiteral("Files"), i).value_or(QString()));
    }
    return files;
}

ScriptValue HelpIndex::itemTarget(int fileNumber, const ScriptValue &item) const
{
    if (fileNumber < 1 || std::size_t(fileNumber) > m_members.size())
        return {};
    const auto association = std::dynamic_pointer_cast<CXAssociation>(item.object());
    // Only an association keyed by a string title makes a target; its value is the stored
    // location.
    if (!association || association->key().kind() != ScriptValue::Kind::String)
        return {};
    const HelpIndexMember &member = m_members[std::size_t(fileNumber - 1)];
    const QString title = association->key().stringPayload();
    const QString location = helpTargetLocation(member.documentFolder, filesOf(member), title, association->value());
    if (location.isEmpty())
        return {};
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXAssociation>(ScriptValue(title), ScriptValue(location))));
}

ScriptValue HelpIndex::targets(qsizetype row) const
{
    const QString text = keyword(row);
    // Invalid rows give an empty keyword, so past this point fileNumber(row) is at least 1.
    if (text.isEmpty())
        return {};
    const int file = fileNumber(row);
    const HelpIndexMember &member = m_members[std::size_t(file - 1)];
    const auto numbers = std::dynamic_pointer_cast<CXList>(
        member.file->readProperty(QStringLiteral("Keywords"), text).object());
    if (!numbers)
        return {};
    auto list = std::make_shared<CXList>();
    for (const ScriptValue &number : numbers->values()) {
        // Numbers of other kinds, and items that yield no target, are dropped.
        if (number.kind() != ScriptValue::Kind::Int32)
            continue;
        const ScriptValue target =
            itemTarget(file, member.file->element(QStringLiteral("Items"), int(number.integerPayload())));
        if (target.isObject())
            list->append(target);
    }
    if (list->values().empty())
        return {};
    return ScriptValue(ScriptObjectPtr(list));
}

} // namespace tovan
