/*
 * Translates Save As line-end choices into formats and gives the bytes each format writes as a
 * line break.
 */
#include "FileOptions.h"

namespace tovan {

std::optional<LineEndFormat> lineEndFormatFromChoice(const QString &choice)
{
    // Matching is exact and case-sensitive, so "unix" gives no value.
    if (choice == QLatin1String("Default"))
        return kPlatformLineEndFormat;
    if (choice == QLatin1String("Windows"))
        return LineEndFormat::Windows;
    if (choice == QLatin1String("Unix"))
        return LineEndFormat::Unix;
    if (choice == QLatin1String("Macintosh"))
        return LineEndFormat::Macintosh;
    return std::nullopt;
}

QByteArrayView lineBreakOf(LineEndFormat format)
{
    switch (format) {
    case LineEndFormat::Unix:
        return "\n";
    case LineEndFormat::Macintosh:
        return "\r";
    case LineEndFormat::Windows:
        break;
    }
    // Windows, and any value outside the declared enumerators, writes CR LF.
    return "\r\n";
}

} // namespace tovan
