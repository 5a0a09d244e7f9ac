#include "SourceFileWriter.h"

#include "editor/LineStore.h"
#include "editor/TextConversions.h"

namespace tovan {

namespace SourceFileWriter {

QByteArray fileBytes(const LineStore &lines, LineEndFormat format, bool finalLineBreak, const FileOptions &options)
{
    const int count = lines.lineCount();
    const LineRecord *last = lines.lineAt(count - 1);
    if (!last)
        return {};
    const QByteArrayView lineBreak = lineBreakOf(format);
    const bool convertTabs = options.convertsTabsToSpaces();
    // One buffer in the file's own format: the text with CR LF breaks is at least as long.
    QByteArray text;
    text.reserve(lines.lengthOfRange({0, 0}, {count - 1, last->length()}) + lineBreak.size());
    for (int index = 0; index < count; ++index) {
        if (index > 0)
            text.append(lineBreak);
        const QByteArrayView line = lines.lineAt(index)->text();
        if (convertTabs)
            TextConversions::appendTabsAsSpaces(text, line, options.tabSize, options.convertEntireLine);
        else
            text.append(line);
    }
    if (finalLineBreak)
        text.append(lineBreak);
    return text;
}

} // namespace SourceFileWriter

} // namespace tovan
