#pragma once

#include "search/RegexProgram.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tovan {

// How a find text is matched.
struct FindOptions
{
    bool caseSensitive = true;
    bool wholeWord = false;
    bool regularExpression = false;

    bool operator==(const FindOptions &) const = default;
};

// The pattern that matches `text` literally: every byte the pattern syntax gives a meaning is escaped.
QByteArray escapedPattern(QByteArrayView text);

struct TextMatcherCompilation;

// A find text made ready for searching lines: a regular expression as given, or plain text as an escaped pattern,
// so that case, whole word and both directions work the same way for both.
class TextMatcher
{
public:
    // The find text is UTF-8. An invalid regular expression gives no matcher and the compiler's message.
    static TextMatcherCompilation compile(QByteArrayView findText, const FindOptions &options);

    bool isRegularExpression() const { return m_regularExpression; }
    const RegexProgram &program() const { return m_program; }

    // The leftmost match starting at or after column `from` of the whole line.
    RegexStatus search(QByteArrayView line, qsizetype from, RegexMatch &match) const;
    // The match with the greatest start column below `before` (line.size() + 1 allows an empty match at the end).
    RegexStatus searchBackward(QByteArrayView line, qsizetype before, RegexMatch &match) const;

    // The text that replaces `match`: plain searches insert the replacement as it stands, regular expressions
    // substitute `\0`-`\9` with the sub-matches taken from the line.
    QByteArray replacementFor(QByteArrayView replacement, const RegexMatch &match, QByteArrayView line) const;

private:
    TextMatcher(RegexProgram program, bool wholeWord, bool regularExpression);

    RegexProgram m_program;
    RegexSearchOptions m_searchOptions;
    bool m_regularExpression;
};

struct TextMatcherCompilation
{
    std::optional<TextMatcher> matcher;
    QString error;
};

} // namespace tovan
