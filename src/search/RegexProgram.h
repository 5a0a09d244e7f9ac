#pragma once

#include "search/RegexMacros.h"
#include "search/RegexMatch.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace tovan {

class LiteralFinder;

namespace regex {
struct RegexCode;
}

struct RegexSearchOptions
{
    // A match counts only when the bytes just before and just after it (where there are any) are not word bytes.
    bool wholeWord = false;
    // The most steps one search may take before it gives up with RegexStatus::TooComplex; it also caps the
    // back-track memory at one 24-byte frame per eight steps.
    qint64 stepBudget = 20'000'000;
};

struct RegexCompilation;

// A compiled regular expression with ten sub-match slots.
//
// Lines are byte strings (UTF-8 or Latin-1), given as pointer and length. "^" matches only at column 0 and "$"
// only at the end of the line, wherever the search starts and in both directions. A program is immutable:
// copies share it, and any number of threads may search with it at once.
class RegexProgram
{
public:
    // Compiles `pattern`; a null pattern is refused with "NULL argument". Case-insensitive programs fold ASCII
    // letters of the pattern and of the searched lines, and report positions in the line as given.
    static RegexCompilation compile(QByteArrayView pattern, Qt::CaseSensitivity caseSensitivity,
                                    const RegexMacros &macros = {});

    // The text callers report for RegexStatus::TooComplex.
    static QString tooComplexMessage();

    Qt::CaseSensitivity caseSensitivity() const;
    int groupCount() const;
    // A literal every match contains (its case folded as the program folds), for skipping text that cannot
    // match; null when the pattern has none.
    const LiteralFinder *literalInEveryMatch() const;

    // The leftmost match starting at or after column `from`.
    RegexStatus search(QByteArrayView line, qsizetype from, RegexMatch &match,
                       const RegexSearchOptions &options = {}) const;
    // A match starting exactly at `column`.
    RegexStatus matchAt(QByteArrayView line, qsizetype column, RegexMatch &match,
                        const RegexSearchOptions &options = {}) const;
    // The match with the greatest start column below `before`; pass line.size() + 1 to allow an empty match at
    // the end of the line.
    RegexStatus searchBackward(QByteArrayView line, qsizetype before, RegexMatch &match,
                               const RegexSearchOptions &options = {}) const;

private:
    explicit RegexProgram(std::shared_ptr<const regex::RegexCode> code);

    std::shared_ptr<const regex::RegexCode> m_code;
};

struct RegexCompilation
{
    std::optional<RegexProgram> program;
    QString error; // the engine's message when there is no program
};

} // namespace tovan
