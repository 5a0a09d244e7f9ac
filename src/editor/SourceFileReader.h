#pragma once

#include "editor/FileOptions.h"
#include "editor/LineStateList.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace tovan {

class LineStore;
class OutputSink;

// Turns a file's bytes into the lines of a document with the open conversions: invalid characters replaced (and
// reported), spaces made tabs, very long lines reported, and the stored outline applied when it fits.
class SourceFileReader
{
public:
    // Lines longer than this are reported.
    static constexpr int kLongLine = 2000;
    // How much of the text the configure-editor script sees.
    static constexpr int kConfigureTextLength = 128;

    struct Result
    {
        LineEndFormat format = kPlatformLineEndFormat;
        bool endsWithLineBreak = false;
        bool byteOrderMark = false;   // the file started with the UTF-8 byte-order mark, which is not in the lines
        qsizetype replacedCharacters = 0;
        bool outlineApplied = false;  // the stored outline fitted and shapes the lines
        bool outlineRejected = false; // a stored outline with nesting did not fit and was dropped
    };

    SourceFileReader(const FileOptions &options, OutputSink &output) : m_options(options), m_output(output) {}

    // Replaces the lines by the file's text. `path` names the file in messages (an empty path reports no long
    // lines). `beforeSplit` receives the first characters of the text before the lines are made.
    Result read(QByteArray bytes, const QString &path, LineStore &lines, std::optional<LineStateList> outline,
                const std::function<void(const QByteArray &)> &beforeSplit = {}) const;

    // The warning about replaced characters, or an empty text when none were replaced.
    static QString invalidCharacterWarning(const QString &path, qsizetype replaced, bool checkAll, char replacement);

private:
    void reportLongLines(QByteArrayView text, const QString &path) const;

    const FileOptions &m_options;
    OutputSink &m_output;
};

} // namespace tovan
