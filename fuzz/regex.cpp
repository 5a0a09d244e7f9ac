// Compiles fuzzed patterns and runs every search direction over a fuzzed line, checking that whatever is found
// lies inside the line and obeys the search's bounds. Input: one option byte, the pattern, a NUL, the line.
#include "search/RegexProgram.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tovan;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkMatch(const RegexMatch &match, QByteArrayView line, qsizetype lowest, qsizetype highestStart)
{
    check(match.start() >= lowest && match.start() <= highestStart);
    check(match.end() >= match.start() && match.end() <= line.size());
    for (int slot = 1; slot < RegexMatch::SlotCount; ++slot)
        if (match.hasSlot(slot))
            check(match.start(slot) >= match.start() && match.end(slot) >= match.start(slot)
                  && match.end(slot) <= match.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    const char *text = reinterpret_cast<const char *>(data + 1);
    const size_t rest = size - 1;
    const char *separator = static_cast<const char *>(std::memchr(text, '\0', rest));
    const QByteArrayView pattern(text, separator ? separator - text : qsizetype(rest));
    const QByteArrayView line = separator ? QByteArrayView(separator + 1, text + rest - separator - 1)
                                          : QByteArrayView("", 0);

    const RegexCompilation compilation =
        RegexProgram::compile(pattern, options & 1 ? Qt::CaseInsensitive : Qt::CaseSensitive, {{'m', "[0-9]+"}});
    check(compilation.program.has_value() != !compilation.error.isEmpty());
    if (!compilation.program)
        return 0;
    const RegexProgram &program = *compilation.program;
    const RegexSearchOptions searchOptions{.wholeWord = bool(options & 2), .stepBudget = 200'000};
    const qsizetype from = line.size() ? qsizetype(options >> 2) % (line.size() + 1) : 0;

    RegexMatch match;
    if (program.search(line, from, match, searchOptions) == RegexStatus::Found) {
        checkMatch(match, line, from, line.size());
        RegexMatch again;
        // The match found forward is also the one a single attempt at its column finds.
        if (program.matchAt(line, match.start(), again, searchOptions) == RegexStatus::Found)
            check(again.end() == match.end());
        check(match.nextSearchColumn() > match.start());
    }
    if (program.searchBackward(line, from + 1, match, searchOptions) == RegexStatus::Found)
        checkMatch(match, line, 0, from);
    if (program.matchAt(line, from, match, searchOptions) == RegexStatus::Found)
        checkMatch(match, line, from, from);
    return 0;
}
