#include "SourceFileWriter.h"

#include "editor/LineBreaks.h"
#include "editor/LineStore.h"
#include "editor/TextConversions.h"

namespace tovan {

namespace SourceFileWriter {

QByteArray fileBytes(const LineStore &lines, LineEndFormat format, bool finalLineBreak, const FileOptions &options)
{
    const LineRecord *last = lines.lineAt(lines.lineCount() - 1);
    if (!last)
        return {};
    // The store hands its text out joined by CR LF, which is the Windows file as it stands.
    QByteArray text = lines.copyRange({0, 0}, {lines.lineCount() - 1, last->length()});
    const QByteArrayView lineBreak = lineBreakOf(format);
    if (format != LineEndFormat::Windows || options.convertsTabsToSpaces()) {
        QByteArray converted;
        converted.reserve(text.size() + text.size() / 8);
        bool first = true;
        forEachLine(text, [&](QByteArrayView line) {
            if (!std::exchange(first, false))
                converted.append(lineBreak);
            if (options.convertsTabsToSpaces())
                TextConversions::appendTabsAsSpaces(converted, line, options.tabSize, options.convertEntireLine);
            else
                converted.append(line);
        });
        text = std::move(converted);
    }
    if (finalLineBreak)
        text.append(lineBreak);
    return text;
}

} // namespace SourceFileWriter

} // namespace tovan
