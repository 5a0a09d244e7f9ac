/*
 * Turns a find text into a compiled RegexProgram, escaping it first when it is plain text. It
 * keeps the whole-word choice in one RegexSearchOptions that every search passes on. Replacement
 * text is expanded only for regular expressions.
 */
#include "search/TextMatcher.h"

namespace tovan {

namespace {

bool hasPatternMeaning(char c)
{
    // Unlike the parser's meta list, this includes "]"; escaping it still yields the same literal
    // byte.
    switch (c) {
    case '^': case '$': case '.': case '[': case ']': case '(': case ')': case '|': case '?': case '+': case '*':
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray escapedPattern(QByteArrayView text)
{
    QByteArray pattern;
    // Most bytes stay one byte or grow to two; a backslash grows to three.
    pattern.reserve(text.size() * 2);
    for (char c : text) {
        // A backslash goes in a set: the compiler reads "\\t" and "\\:c" as a backslash before a tab or a macro.
        if (c == '\\') {
            pattern += "[\\]";
            continue;
        }
        if (hasPatternMeaning(c))
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

TextMatcher::TextMatcher(RegexProgram program, bool wholeWord, bool regularExpression)
    : m_program(std::move(program)), m_regularExpression(regularExpression)
{
    m_searchOptions.wholeWord = wholeWord;
}

TextMatcherCompilation TextMatcher::compile(QByteArrayView findText, const FindOptions &options)
{
    // A regular expression goes to the compiler as typed, so its syntax errors come back as the
    // compiler's message.
    const QByteArray pattern = options.regularExpression ? findText.toByteArray() : escapedPattern(findText);
    const Qt::CaseSensitivity sensitivity = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    RegexCompilation compiled = RegexProgram::compile(pattern, sensitivity);
    if (!compiled.program)
        return {std::nullopt, compiled.error};
    return {TextMatcher(std::move(*compiled.program), options.wholeWord, options.regularExpression), {}};
}

RegexStatus TextMatcher::search(QByteArrayView line, qsizetype from, RegexMatch &match) const
{
    return m_program.search(line, from, match, m_searchOptions);
}

RegexStatus TextMatcher::searchBackward(QByteArrayView line, qsizetype before, RegexMatch &match) const
{
    return m_program.searchBackward(line, before, match, m_searchOptions);
}

QByteArray TextMatcher::replacementFor(QByteArrayView replacement, const RegexMatch &match,
                                       QByteArrayView line) const
{
    // A plain search inserts the replacement byte for byte, so any backslashes in it stay as
    // typed.
    return m_regularExpression ? match.expandReplacement(replacement, line) : replacement.toByteArray();
}

} // namespace tovan
