#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tovan {

class OutputSink;

// The merged keyword order of an index set: one 32-bit entry per keyword of every file, (file number << 24) +
// position in that file's `SortedKeywords`; file numbers count from 1. The list holds no text.
namespace MasterIndex {

constexpr int maxFiles = 254;
constexpr std::uint32_t marker = 0xFFFF0001u;

constexpr std::uint32_t entry(int fileNumber, int position)
{
    return (std::uint32_t(fileNumber) << 24) + std::uint32_t(position);
}
constexpr int fileNumberOf(std::uint32_t entry) { return int(entry >> 24); }
constexpr int positionOf(std::uint32_t entry) { return int(entry & 0xFFFFFFu); }

// The keyword at a position of a file (file numbers from 1).
using KeywordAt = std::function<QString(int fileNumber, int position)>;

// Merges the files' sorted keyword lists (`counts[i]` keywords in file i + 1) into one list in keyword order,
// ties by file number.
std::vector<std::uint32_t> merge(const std::vector<int> &counts, const KeywordAt &keywordAt);

// What a cached list was made from: each member's path, size and modification time, in file-number order.
struct SetMember
{
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    int keywordCount = 0;

    friend bool operator==(const SetMember &, const SetMember &) = default;
};
SetMember setMemberOf(const QString &path, int keywordCount);

// `MasterIndex.bin` (marker, the entries, a zero word; little-endian) and `MasterIndex.set` (the set it was made
// for) in `folder`. Reading gives the cached list only when the set is the same file for file and the list is
// whole and fits the set; a damaged list is reported once, naming the file, and not used.
bool read(const QString &folder, const std::vector<SetMember> &set, std::vector<std::uint32_t> &entries,
          OutputSink &output);
bool write(const QString &folder, const std::vector<SetMember> &set, const std::vector<std::uint32_t> &entries);

// Reads the words of a `MasterIndex.bin`; false (with what was whole before the damage) when it is not one.
bool parse(QByteArrayView bytes, std::vector<std::uint32_t> &entries);

} // namespace MasterIndex

} // namespace tovan
