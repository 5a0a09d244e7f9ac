/*
 * Turns a file's raw bytes into the lines of a LineStore. A leading UTF-8 byte-order mark is
 * stripped and invalid characters are replaced, with a warning to the output sink; then the
 * line-end format and final break are recorded. The last break is trimmed, and spaces may be
 * converted to tabs. Very long lines are reported before the text and any fitting outline go to
 * the store. The optional `beforeSplit` hook sees the text after replacement and before tab
 * conversion.
 */
#include "SourceFileReader.h"

#include "editor/LineBreaks.h"
#include "editor/LineStore.h"
#include "editor/TextConversions.h"
#include "platform/OutputSink.h"

#include <utility>

namespace tovan {

QString SourceFileReader::invalidCharacterWarning(const QString &path, qsizetype replaced, bool checkAll,
                                                  char replacement)
{
    // Callers test for the empty text to know there is nothing to report.
    if (replaced == 0)
        return {};
    // The wording follows the check that ran: with `checkAll` every invalid character was
    // replaced, otherwise only null characters were.
    const char *middle = checkAll ? "\"\r\ncontains invalid characters which have been replaced with '"
                                  : "\"\ncontains null characters which have been replaced with '";
    return QStringLiteral("Warning: File: \"") + path + QLatin1String(middle) + QLatin1Char(replacement)
        + QStringLiteral("'.\r\n");
}

void SourceFileReader::reportLongLines(QByteArrayView text, const QString &path) const
{
    int lineNumber = 0;
    forEachLine(text, [&](QByteArrayView line) {
        ++lineNumber;
        // Strictly longer: a line of exactly 2000 bytes is not reported.
        if (line.size() > kLongLine)
            m_output.output(QStringLiteral("File \"%1\" Line %2: Warning: very long line").arg(path).arg(lineNumber));
    });
}

SourceFileReader::Result SourceFileReader::read(QByteArray bytes, const QString &path, LineStore &lines,
                                                std::optional<LineStateList> outline,
                                                const std::function<void(const QByteArray &)> &beforeSplit) const
{
    Result result;
    // A leading byte-order mark belongs to the file's format, like its line ends: kept aside, never text.
    result.byteOrderMark = bytes.startsWith(kUtf8ByteOrderMark);
    if (result.byteOrderMark)
        bytes.remove(0, kUtf8ByteOrderMark.size());
    const bool checkAll = m_options.preferences.checkInvalidCharactersOnOpen;
    result.replacedCharacters = TextConversions::replaceInvalidCharacters(bytes, checkAll, m_options.badCharacterCode);
    if (result.replacedCharacters > 0)
        m_output.output(invalidCharacterWarning(path, result.replacedCharacters, checkAll, m_options.badCharacterCode),
                        OutputKind::Text);
    // Format and final break are taken after replacement but before the final break is trimmed, so
    // the saved file can reproduce them.
    result.format = TextConversions::detectLineEndFormat(bytes);
    result.endsWithLineBreak = TextConversions::endsWithLineBreak(bytes);
    // At most the first 128 bytes are passed, without the byte-order mark.
    if (beforeSplit)
        beforeSplit(bytes.left(kConfigureTextLength));

    // A final break ends the last line rather than starting an empty one. The lines borrow their text from what
    // is left, so it is cut in place rather than copied.
    QByteArray text = std::move(bytes);
    text.truncate(TextConversions::withoutFinalLineBreak(text).size());
    if (m_options.convertsSpacesToTabs()) {
        QByteArray converted;
        converted.reserve(text.size());
        bool first = true;
        forEachLine(text, [&](QByteArrayView line) {
            // `std::exchange` yields the old flag, so a '\n' goes before every line but the first;
            // the converted text always uses '\n' between lines, whatever the file's format.
            if (!std::exchange(first, false))
                converted.append('\n');
            TextConversions::appendSpacesAsTabs(converted, line, m_options.tabSize, m_options.convertEntireLine);
        });
        text = std::move(converted);
    }

    if (!path.isEmpty())
        reportLongLines(text, path);
    if (outline) {
        // The count `forEachLine` returns, plus one, is compared with the outline's size; the text
        // no longer ends in a break here.
        const int lineCount = forEachLine(text, [](QByteArrayView) {}) + 1;
        if (outline->size() == lineCount) {
            result.outlineApplied = true;
        } else {
            // Only a nested outline is reported as rejected; a flat one that does not fit is
            // dropped quietly.
            result.outlineRejected = outline->isNested();
            outline.reset();
        }
    }
    // Without a fitting outline the store gets a null outline pointer.
    lines.assign(std::move(text), outline ? &*outline : nullptr);
    return result;
}

} // namespace tovan
