/*
 * Walks a folder tree depth-first. Each folder's entries are read with readdir, sorted by name,
 * and then handled in that order: matching regular files go to the callback and subfolders are
 * walked as they come. A set of device and inode pairs, filled through fstat on each opened
 * folder, keeps a folder that is reached twice through links from being listed again. Entry types
 * come from the directory record when it carries one, and from stat otherwise. The stop flag is
 * checked before each entry, so a stop leaves the current folder and every folder above it without
 * further callbacks.
 */
#include "search/FolderWalk.h"

#include <QStringList>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace tovan {

namespace {

enum class EntryKind { File, Folder, Other, Unknown };

EntryKind kindOf(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_FIFO: case DT_CHR: case DT_BLK: case DT_SOCK:
        return EntryKind::Other;
    default:
        return EntryKind::Unknown;   // links and file systems that do not type their entries
    }
}

// What an untyped entry is, through stat, which follows links and never opens the entry.
EntryKind kindAt(const QByteArray &path)
{
    struct stat status;
    // A failed stat, such as a link whose target is gone, counts as Other, so the entry is passed
    // over.
    if (::stat(path.constData(), &status) != 0)
        return EntryKind::Other;
    if (S_ISDIR(status.st_mode))
        return EntryKind::Folder;
    return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
}

} // namespace

FolderWalk::FolderWalk(const QString &fileTypes, bool subFolders, const std::atomic<bool> &stopRequested)
    : m_subFolders(subFolders), m_stopRequested(stopRequested)
{
    // SkipEmptyParts drops the empty pieces of ";;" or a trailing ";", and a mask still empty
    // after FileMask reads it is dropped too. With no masks left, matchesMask is false for every
    // name, so no file is reported.
    for (const QString &text : fileTypes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        FileMask mask(text);
        if (!mask.isEmpty())
            m_masks.push_back(std::move(mask));
    }
}

bool FolderWalk::matchesMask(const QByteArray &name) const
{
    return std::any_of(m_masks.begin(), m_masks.end(), [&](const FileMask &mask) { return mask.matches(name); });
}

void FolderWalk::walk(const QByteArray &folder, const std::function<void(const QByteArray &path)> &onFile)
{
    // A folder that cannot be opened is skipped without a report.
    DIR *directory = ::opendir(folder.constData());
    if (!directory)
        return;
    std::vector<std::pair<QByteArray, EntryKind>> entries;
    struct stat status;
    // The entries are read only when fstat succeeds and the folder's device and inode pair is new.
    // Otherwise the list stays empty and the call ends without callbacks. Checking the opened
    // handle, not the path, catches a folder reached again under another name.
    if (::fstat(::dirfd(directory), &status) == 0 && m_visited.insert({status.st_dev, status.st_ino}).second) {
        while (const dirent *entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                entries.emplace_back(name, kindOf(entry->d_type));
        }
    }
    ::closedir(directory);
    // A fixed order, so that the same tree always gives the same output.
    std::sort(entries.begin(), entries.end());
    // For example, "/a" becomes "/a/" while "/" and "/a/" stay as they are, so joined paths never
    // get a double slash.
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    for (auto &[name, kind] : entries) {
        if (m_stopRequested.load(std::memory_order_relaxed))
            return;
        const QByteArray path = prefix + name;
        // The looked-up kind is written back into the entry, so stat runs at most once per entry.
        if (kind == EntryKind::Unknown)
            kind = kindAt(path);
        if (kind == EntryKind::Folder) {
            if (m_subFolders)
                walk(path, onFile);
        } else if (kind == EntryKind::File && matchesMask(name)) {
            onFile(path);
        }
    }
}

} // namespace tovan
