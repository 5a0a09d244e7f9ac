#pragma once

#include <QByteArray>
#include <QString>

namespace tovan {

class SyntaxStyleTable;

// `SyntaxColors.bin`: the fonts, the selection colours and every colour style, little-endian, strings
// length-prefixed. Files of versions 1 to 6 are read; version 6 is written.
class SyntaxColorsFile
{
public:
    static constexpr quint32 kVersion = 6;
    static constexpr quint32 kStyleRecordVersion = 3;

    struct Outcome
    {
        bool ok = true;
        QString message;   // for the output panel when not ok
    };

    // Reads the file into the table. A missing file leaves the defaults quietly; a damaged one leaves the table
    // untouched too and says why: nothing is taken from a file that does not read whole.
    static Outcome read(const QString &path, SyntaxStyleTable &table);
    static Outcome parse(const QByteArray &bytes, SyntaxStyleTable &table);

    // Writes through a temporary file renamed over the old one, so that a failed write keeps the old colours.
    static Outcome write(const QString &path, const SyntaxStyleTable &table);
    static QByteArray serialise(const SyntaxStyleTable &table);

    // The category a version-2 style record stands for today.
    static quint32 convertVersion2Category(quint32 category, bool isPlainText);
};

} // namespace tovan
