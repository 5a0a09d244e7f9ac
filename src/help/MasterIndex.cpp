/*
 * Builds, caches and checks the merged keyword order of a help index set. merge walks the files'
 * already-sorted keyword lists with a priority queue and produces packed entries. write stores
 * those entries as little-endian words beside a text description of the set. read returns the
 * entries only when that description matches the current set byte for byte and parse finds the
 * words well formed and within each member's keyword count. setMemberOf records the path, size and
 * modification time, so a changed file makes the cache miss.
 */
#include "MasterIndex.h"

#include "help/KeywordOrder.h"
#include "platform/OutputSink.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <queue>

namespace tovan::MasterIndex {

namespace {

const QString binName = QStringLiteral("/MasterIndex.bin");
const QString setName = QStringLiteral("/MasterIndex.set");

// One tab-separated line per member, in file-number order. read compares this text, so any change
// of path, size, time, count or order makes the cache miss.
QByteArray setText(const std::vector<SetMember> &set)
{
    QByteArray text;
    for (const SetMember &member : set)
        text += QByteArray::number(member.size) + '\t' + QByteArray::number(member.modifiedMs) + '\t'
              + QByteArray::number(member.keywordCount) + '\t' + member.path.toUtf8() + '\n';
    return text;
}

bool saveFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous file in place.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

std::vector<std::uint32_t> merge(const std::vector<int> &counts, const KeywordAt &keywordAt)
{
    struct Cursor
    {
        int file;
        int position;
        QString keyword;
    };
    // The queue yields its greatest element first: "greater" here is the later keyword, or the later file.
    const auto later = [](const Cursor &a, const Cursor &b) {
        const int order = compareKeywords(a.keyword, b.keyword);
        return order != 0 ? order > 0 : a.file > b.file;
    };
    std::priority_queue<Cursor, std::vector<Cursor>, decltype(later)> queue(later);
    std::size_t total = 0;
    // Files with no keywords get no cursor but keep their number, because the number comes from
    // the position in counts. For example, counts {2, 0, 1} gives cursors for files 1 and 3 only.
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] <= 0)
            continue;
        total += std::size_t(counts[i]);
        queue.push({int(i + 1), 0, keywordAt(int(i + 1), 0)});
    }
    std::vector<std::uint32_t> entries;
    entries.reserve(total);
    while (!queue.empty()) {
        Cursor cursor = queue.top();
        queue.pop();
        // Pops the earliest keyword, and the lowest file number among equal keywords. For example,
        // with file 1 = [a, c] and file 2 = [b], the entries come out as (1,0), (2,0), (1,1).
        entries.push_back(entry(cursor.file, cursor.position));
        // Advances this file's cursor. The next keyword is fetched only when the cursor is queued
        // again, so each keyword is read once.
        if (++cursor.position < counts[std::size_t(cursor.file - 1)]) {
            cursor.keyword = keywordAt(cursor.file, cursor.position);
            queue.push(std::move(cursor));
        }
    }
    return entries;
}

SetMember setMemberOf(const QString &path, int keywordCount)
{
    const QFileInfo info(path);
    // Uses the absolute path, so the same file reached through different relative paths gives the
    // same set line.
    return {info.absoluteFilePath(), info.size(), info.lastModified().toMSecsSinceEpoch(), keywordCount};
}

bool parse(QByteArrayView bytes, std::vector<std::uint32_t> &entries)
{
    entries.clear();
    // Needs at least the marker word and the closing zero word, a whole number of 4-byte words,
    // and the marker first.
    if (bytes.size() < 8 || bytes.size() % 4 != 0 || qFromLittleEndian<quint32>(bytes.data()) != marker)
        return false;
    const qsizetype words = bytes.size() / 4;
    for (qsizetype i = 1; i < words - 1; ++i) {
        const quint32 word = qFromLittleEndian<quint32>(bytes.data() + 4 * i);
        // Zero is kept for the end, and words in the marker's range never appear as entries, so
        // either one means damage. entries then keeps what came before it.
        if (word == 0 || word >= 0xFFFF0000u)
            return false;
        entries.push_back(word);
    }
    // The last word must be zero. An empty list is the marker plus the zero, eight bytes in all.
    return qFromLittleEndian<quint32>(bytes.data() + 4 * (words - 1)) == 0;
}

bool read(const QString &folder, const std::vector<SetMember> &set, std::vector<std::uint32_t> &entries,
          OutputSink &output)
{
    QFile setFile(folder + setName);
    // A missing, unreadable or different set file is a plain miss with no warning. Only a damaged
    // list under a matching set is reported.
    if (!setFile.open(QIODevice::ReadOnly) || setFile.readAll() != setText(set))
        return false;
    QFile bin(folder + binName);
    if (!bin.open(QIODevice::ReadOnly))
        return false;
    std::size_t expected = 0;
    for (const SetMember &member : set)
        expected += std::size_t(member.keywordCount);
    // The count check catches a list that is cut short or padded, even when each of its words is
    // valid.
    const bool whole = parse(bin.readAll(), entries) && entries.size() == expected;
    // Every entry must name a keyword the set has.
    const bool fits = whole && std::all_of(entries.cbegin(), entries.cend(), [&](std::uint32_t word) {
        const int file = fileNumberOf(word);
        return file >= 1 && std::size_t(file) <= set.size() && positionOf(word) < set[std::size_t(file - 1)].keywordCount;
    });
    if (!fits) {
        output.output(QStringLiteral("Warning: the merged help index \"%1\" is damaged; it is made again")
                          .arg(bin.fileName()));
        entries.clear();
    }
    return fits;
}

bool write(const QString &folder, const std::vector<SetMember> &set, const std::vector<std::uint32_t> &entries)
{
    // Sized for the marker, every entry and the closing word, which the zero fill already
    // provides.
    QByteArray bytes(qsizetype(4 * (entries.size() + 2)), '\0');
    qToLittleEndian<quint32>(marker, bytes.data());
    for (std::size_t i = 0; i < entries.size(); ++i)
        qToLittleEndian<quint32>(entries[i], bytes.data() + 4 * (i + 1));
    // The old set goes first and the new one comes last: a list is never read with a set it was not made for.
    QFile::remove(folder + setName);
    return saveFile(folder + binName, bytes) && saveFile(folder + setName, setText(set));
}

} // namespace tovan::MasterIndex
