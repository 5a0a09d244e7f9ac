/*
 * Finds the delimiter that pairs with the one under a position by lexing lines into lists of open
 * and close positions and keeping a running depth. The lexer runs on whole lines, forward from the
 * mode each line starts in, and that mode comes from the line store's indent checkpoints. Lines
 * past the caret's own line are read in chunks of the checkpoint span, going down for a start
 * delimiter and up for an end delimiter, until the depth returns to zero.
 */
#include "DelimiterMatch.h"

#include "editor/IndentCheckpoints.h"
#include "editor/LineStore.h"

#include <algorithm>
#include <vector>

namespace tovan {

namespace {

struct Found
{
    int line;
    int character;
    int step;   // +1 opens, -1 closes, 0 anything else
};

// The delimiters of the pair among the code of lines first .. end - 1, in order.
std::vector<Found> delimitersIn(const LineStore &lines, CodeLanguage language, int first, int end, char open,
                                char close)
{
    std::vector<Found> found;
    // The checkpoint gives the mode line `first` starts in, so a chunk can be lexed without lexing
    // every line above it.
    CodeMode mode = lines.indentCheckpoints().startOf(lines, language, first).mode;
    auto cursor = lines.cursorAt(first);
    for (int index = first; index < end && !cursor.atEnd(); ++index, cursor.next()) {
        mode = lexCodeLine(cursor.line()->text(), mode, language, [&](qsizetype at, char c) {
            if (c == open || c == close)
                found.push_back({index, int(at), c == open ? 1 : -1});
        });
    }
    return found;
}

} // namespace

std::optional<TextPosition> findMatchingDelimiter(const LineStore &lines, TextPosition at,
                                                  const QByteArray &starts, const QByteArray &ends,
                                                  CodeLanguage language)
{
    const LineRecord *line = lines.lineAt(at.line);
    if (!line || at.character < 0 || at.character >= line->length())
        return std::nullopt;
    const char c = line->text()[at.character];
    const qsizetype startIndex = starts.indexOf(c);
    const qsizetype endIndex = ends.indexOf(c);
    if (startIndex < 0 && endIndex < 0)
        return std::nullopt;
    // A character that appears in both lists counts as a start, so the search goes forward.
    const bool forward = startIndex >= 0;
    const qsizetype pair = forward ? startIndex : endIndex;
    if (pair >= starts.size() || pair >= ends.size())
        return std::nullopt;
    const char open = starts[pair];
    const char close = ends[pair];

    // The line itself, lexed whole: the delimiter must be code.
    const std::vector<Found> own = delimitersIn(lines, language, at.line, at.line + 1, open, close);
    // `own` holds only this line, so the column alone identifies the delimiter; one inside a
    // comment or string is never reported and yields none.
    const auto self = std::find_if(own.begin(), own.end(), [&](const Found &f) { return f.character == at.character; });
    if (self == own.end())
        return std::nullopt;
    int depth = 0;
    // The delimiter at `at` counts first and makes the depth 1; going backward the steps are
    // negated, so closes deepen and opens settle. For "(a(b))" from column 0 the depth goes 1, 2,
    // 1, 0, which gives column 5.
    auto settle = [&](const Found &f) {
        depth += forward ? f.step : -f.step;
        return depth == 0;
    };
    if (forward) {
        for (auto f = self; f != own.end(); ++f)
            if (settle(*f))
                return TextPosition{f->line, f->character};
        constexpr int kChunk = IndentCheckpoints::kSpan;
        for (int first = at.line + 1; first < lines.lineCount(); first += kChunk)
            for (const Found &f : delimitersIn(lines, language, first, first + kChunk, open, close))
                if (settle(f))
                    return TextPosition{f.line, f.character};
        return std::nullopt;
    }
    for (auto f = std::make_reverse_iterator(self + 1); f != own.rend(); ++f)
        if (settle(*f))
            return TextPosition{f->line, f->character};
    constexpr int kChunk = IndentCheckpoints::kSpan;
    for (int end = at.line; end > 0; end -= kChunk) {
        const std::vector<Found> chunk = delimitersIn(lines, language, std::max(end - kChunk, 0), end, open, close);
        for (auto f = chunk.rbegin(); f != chunk.rend(); ++f)
            if (settle(*f))
                return TextPosition{f->line, f->character};
    }
    return std::nullopt;
}

} // namespace tovan
