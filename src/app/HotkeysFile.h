#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tovan {

// `Hotkeys.bin` in the Data folder: the keys the user gave to the main window's scripts. Version 1, then per key
// the script path and key text as string records and the modifier bits (Alt 1, Ctrl 2, Shift 4), the virtual-key
// code and the asynchronous flag as 32-bit little-endian integers, then an end record (two empty strings, three
// zeros).
namespace HotkeysFile {

struct Record
{
    QString scriptPath;
    QString keyText;
    int modifiers = 0;
    int keyCode = 0; // virtual-key code
    bool async = false;
    friend bool operator==(const Record &, const Record &) = default;
};

struct Contents
{
    QList<Record> records;
    bool damaged = false; // the records read before the damage are kept
};

Contents parse(const QByteArray &bytes);
QByteArray serialize(const QList<Record> &records);

// Reads the file; a missing file has no records and is not damaged. A damaged file is reported in one "Warning: "
// line naming it.
Contents read(const QString &path, QString *warning);
// Writes through a temporary file renamed over the old one, so a failed write keeps every earlier key; a damaged
// file is first kept aside as ".damaged". False, with the reason, when writing failed.
bool write(const QString &path, const QList<Record> &records, bool keepDamagedCopy, QString *error);

} // namespace HotkeysFile

} // namespace tovan
