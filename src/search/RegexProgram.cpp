/*
 * Runs searches over one line with a shared, immutable RegexCode. Each search tries start columns
 * with a single RegexMatcher, so one step budget covers all of them. Before each try, forward
 * search skips columns cheaply: a required literal missing from the line ends the search at once,
 * the prefix finder or first-byte set jumps to the next possible start, and a failed try may rule
 * out the run of bytes after it. Anchored programs try column 0 only.
 */
#include "search/RegexProgram.h"

#include "search/RegexCompiler.h"
#include "search/RegexMatcher.h"

namespace tovan {

using regex::RegexMatcher;

namespace {

// The last column that the failed attempt at `column` has ruled out (see RegexCode::skipsRuns).
qsizetype endOfLeadingRun(const regex::RegexCode &code, QByteArrayView line, qsizetype column)
{
    // With runAfterFirstByte, the run starts one byte later. For column 5 with run bytes at 6 and
    // 7, end stops at 8 and 7 is returned, so the caller's ++column resumes at 8.
    qsizetype end = code.runAfterFirstByte ? column + 1 : column;
    while (end < line.size() && code.runBytes.contains(uint8_t(line[end])))
        ++end;
    return code.runAfterFirstByte ? end - 1 : end;
}

// The first column at or after `column` where a match can begin as far as its first bytes tell, or -1.
qsizetype nextCandidate(const regex::RegexCode &code, QByteArrayView line, qsizetype column)
{
    if (!code.prefix.isEmpty())
        return code.prefix.find(line, column);
    // A pattern that can match empty may start at any column.
    if (code.canMatchEmpty)
        return column;
    // The end column is never a candidate here, because a match that cannot be empty needs a first
    // byte.
    while (column < line.size() && !code.firstBytes.contains(uint8_t(line[column])))
        ++column;
    return column < line.size() ? column : -1;
}

} // namespace

RegexProgram::RegexProgram(std::shared_ptr<const regex::RegexCode> code)
    : m_code(std::move(code))
{
}

RegexCompilation RegexProgram::compile(QByteArrayView pattern, Qt::CaseSensitivity caseSensitivity,
                                       const RegexMacros &macros)
{
    RegexCompilation result;
    // On failure, compileRegex fills result.error and the program stays empty.
    if (auto code = regex::compileRegex(pattern, caseSensitivity == Qt::CaseSensitive, macros, result.error))
        result.program = RegexProgram(std::move(code));
    return result;
}

QString RegexProgram::tooComplexMessage()
{
    return QStringLiteral("Regular expression too complex: the search gave up on a line");
}

Qt::CaseSensitivity RegexProgram::caseSensitivity() const
{
    return m_code->caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

int RegexProgram::groupCount() const
{
    return m_code->groupCount;
}

const LiteralFinder *RegexProgram::literalInEveryMatch() const
{
    // The compiler keeps `required` only when it is longer than the prefix.
    if (!m_code->required.isEmpty())
        return &m_code->required;
    return m_code->prefix.isEmpty() ? nullptr : &m_code->prefix;
}

RegexStatus RegexProgram::search(QByteArrayView line, qsizetype from, RegexMatch &match,
                                 const RegexSearchOptions &options) const
{
    const regex::RegexCode &code = *m_code;
    from = std::max<qsizetype>(from, 0);
    // from equal to line.size() is kept so that an empty match at the end can be found.
    if (from > line.size() || (code.anchored && from > 0))
        return RegexStatus::NotFound;
    // A missing required literal rules out every column without running the matcher.
    if (!code.required.isEmpty() && code.required.find(line, from) < 0)
        return RegexStatus::NotFound;

    RegexMatcher matcher(code, line, options.wholeWord, options.stepBudget);
    for (qsizetype column = from; column <= line.size(); ++column) {
        // Jumps ahead to the next candidate; after a failed try, the loop's ++column moves past
        // the candidate just tried.
        column = nextCandidate(code, line, column);
        if (column < 0)
            break;
        if (!matcher.mayStartAt(column))
            continue;
        const RegexStatus status = matcher.tryAt(column, match);
        // Found and TooComplex end the search at once, and an anchored program has no second
        // column to try.
        if (status != RegexStatus::NotFound || code.anchored)
            return status;
        if (code.skipsRuns)
            column = endOfLeadingRun(code, line, column);
    }
    return RegexStatus::NotFound;
}

RegexStatus RegexProgram::matchAt(QByteArrayView line, qsizetype column, RegexMatch &match,
                                  const RegexSearchOptions &options) const
{
    if (column < 0 || column > line.size())
        return RegexStatus::NotFound;
    RegexMatcher matcher(*m_code, line, options.wholeWord, options.stepBudget);
    if (!matcher.mayStartAt(column))
        return RegexStatus::NotFound;
    return matcher.tryAt(column, match);
}

RegexStatus RegexProgram::searchBackward(QByteArrayView line, qsizetype before, RegexMatch &match,
                                         const RegexSearchOptions &options) const
{
    const regex::RegexCode &code = *m_code;
    // before = line.size() + 1 starts at the end column, which allows an empty match there.
    qsizetype column = std::min(before - 1, line.size());
    if (code.anchored)
        column = std::min<qsizetype>(column, 0);
    // The required literal is looked for in the whole line, because a match starting below before
    // may extend past it.
    if (column < 0 || (!code.required.isEmpty() && code.required.find(line) < 0))
        return RegexStatus::NotFound;

    RegexMatcher matcher(code, line, options.wholeWord, options.stepBudget);
    // There is no candidate jumping here: columns are checked right to left with mayStartAt, so
    // the first match found has the greatest start.
    for (; column >= 0; --column) {
        if (!matcher.mayStartAt(column))
            continue;
        const RegexStatus status = matcher.tryAt(column, match);
        if (status != RegexStatus::NotFound)
            return status;
    }
    return RegexStatus::NotFound;
}

} // namespace tovan
