#pragma once

#include "app/Preferences.h"

#include <QString>
#include <optional>

namespace tovan {

// How a document's line breaks are written; detected when the file is read.
enum class LineEndFormat : int {
    Windows = 0,   // CR LF
    Unix = 1,      // LF
    Macintosh = 2, // CR
};

// The format of new documents and of files without any line break, and what "Default" means.
inline constexpr LineEndFormat kPlatformLineEndFormat = LineEndFormat::Unix;

// A file's leading UTF-8 byte-order mark, kept as part of its format.
inline constexpr QByteArrayView kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// The line-end choices of Save As: "Default" is the platform's format; any other text gives no value (the
// document's own format stays).
std::optional<LineEndFormat> lineEndFormatFromChoice(const QString &choice);
QByteArrayView lineBreakOf(LineEndFormat format);

// The settings that loading and saving follow, gathered by whoever opens the document.
struct FileOptions
{
    int tabSize = 2;                // TabInfo/TabSize
    bool convertEntireLine = false; // TabInfo/ConvertEntireLine
    int openConversion = 0;         // Conversions/OpenConversion: 1 = spaces to tabs
    int saveConversion = 0;         // Conversions/SaveConversion: 1 = tabs to spaces
    char badCharacterCode = '$';    // Workspace/BadCharacterCode
    Preferences preferences;

    bool convertsSpacesToTabs() const { return openConversion == 1 && tabSize >= 2 && tabSize <= 8; }
    bool convertsTabsToSpaces() const { return saveConversion == 1 && tabSize >= 1; }
};

} // namespace tovan
