// Line-by-line regular-expression search over 100 MB of generated Java text, the way find in files walks a file.
// Each case also times grep on the same file with an equivalent pattern, so the two rates stand side by side
// (bytes_per_second against grep_MB/s, both per CPU second; lines against grep_lines, the matching lines).
#include "search/RegexProgram.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

using namespace tovan;

namespace {

// 100 << 20 is 104,857,600 bytes; the generator checks the size only between whole classes, so the
// text ends slightly longer.
constexpr size_t TextSize = 100u << 20;

// Java-like source with the usual mix of declarations, statements, calls and comments.
class JavaText
{
public:
    JavaText()
    {
        // A fixed seed makes the text, and so every match count, the same from run to run.
        std::mt19937 random(42);
        const char *types[] = {"int", "String", "List<String>", "ArrayList<Integer>", "Map<String, Object>",
                               "boolean", "long", "double", "Widget", "Handler"};
        const char *words[] = {"count", "name", "value", "items", "result", "index", "buffer", "handler",
                               "listener", "config", "source", "target", "offset", "length", "cursor"};
        // Picks one entry of a C array at random, e.g. one of the 10 types.
        auto pick = [&](const auto &array) { return array[random() % std::size(array)]; };
        // A word followed by a number from 0 to 99, such as count42.
        auto identifier = [&] { return std::string(pick(words)) + std::to_string(random() % 100); };
        m_text.reserve(TextSize + 4096);
        int classNumber = 0;
        while (m_text.size() < TextSize) {
            // Classes cycle through 50 packages, module0 to module49.
            m_text += "package com.example.module" + std::to_string(classNumber % 50) + ";\n\n";
            m_text += "import java.util.ArrayList;\nimport java.util.List;\n\n";
            m_text += "/**\n * Keeps the " + identifier() + " of a " + identifier() + " up to date.\n */\n";
            m_text += "public class Widget" + std::to_string(classNumber++) + " extends BaseWidget {\n";
            for (int field = 0; field < 6; ++field)
                m_text += std::string("    private ") + pick(types) + " " + identifier() + " = null;\n";
            for (int method = 0; method < 8; ++method) {
                m_text += std::string("\n    public ") + pick(types) + " " + identifier() + "(" + pick(types) + " "
                    + identifier() + ", int " + identifier() + ") {\n";
                for (int statement = 0; statement < 10; ++statement) {
                    // Each statement takes one of six shapes, chosen by random() % 6; the default
                    // case is the sixth.
                    switch (random() % 6) {
                    case 0:
                        m_text += "        if (" + identifier() + " > " + std::to_string(random() % 1000) + ") {\n"
                            + "            " + identifier() + " = " + identifier() + ".get(" + identifier() + ");\n"
                            + "        }\n";
                        break;
                    case 1:
                        m_text += "        for (int i = 0; i < " + identifier() + ".size(); i++) {\n"
                            + "            total += " + identifier() + "[i];\n        }\n";
                        break;
                    case 2:
                        m_text += "        System.out.println(\"" + identifier() + " = \" + " + identifier() + ");\n";
                        break;
                    case 3:
                        m_text += "        // " + identifier() + " must not change while " + identifier()
                            + " is running\n";
                        break;
                    case 4:
                        m_text += "        List<String> " + identifier() + " = new ArrayList<>();\n";
                        break;
                    default:
                        m_text += "        " + identifier() + " = " + identifier() + " + " + identifier() + ";\n";
                        break;
                    }
                }
                m_text += "        return " + identifier() + ";\n    }\n";
            }
            m_text += "}\n";
        }

        // mkstemp creates the file with a unique name, replacing the six X's in path itself, which
        // is then kept for grep and for removal.
        char path[] = "/tmp/tovan-bench-regex-XXXXXX";
        const int fd = mkstemp(path);
        // A failed or short write is only reported; the searches below use the text in memory, so
        // only grep's side would see a partial file.
        if (fd < 0 || write(fd, m_text.data(), m_text.size()) != ssize_t(m_text.size()))
            std::perror("writing the benchmark text");
        if (fd >= 0)
            close(fd);
        m_path = path;
    }

    // The file goes with the object, which for the static below is at program exit.
    ~JavaText() { std::filesystem::remove(m_path); }

    const std::string &text() const { return m_text; }
    const std::string &path() const { return m_path; }

private:
    std::string m_text;
    std::string m_path;
};

const JavaText &javaText()
{
    // Built on first use and shared, so the 100 MB text and its file are made once for all four
    // benchmarks.
    static const JavaText text;
    return text;
}

// Quotes for the shell: each ' becomes '\'' (close, escaped quote, reopen), e.g. it's becomes
// 'it'\''s'.
std::string quoted(const std::string &text)
{
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// CPU time, user plus system, of all waited-for children so far; as pclose waits for grep, the
// difference around one run is that run's time, the shell popen starts included.
double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void timeGrep(benchmark::State &state, const std::string &options, const std::string &pattern)
{
    const JavaText &text = javaText();
    // LC_ALL=C keeps grep on plain bytes, and -c makes it print only the number of matching lines.
    const std::string command = "LC_ALL=C grep " + options + " -c -- " + quoted(pattern) + " " + quoted(text.path());
    const double cpuBefore = childCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    FILE *pipe = popen(command.c_str(), "r");
    long lines = -1;
    if (!pipe || std::fscanf(pipe, "%ld", &lines) != 1)
        state.SkipWithError("grep did not run");
    if (pipe)
        pclose(pipe);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The rate above is per CPU second, so grep's is too; its wall time shows beside it.
    const double cpuSeconds = childCpuSeconds() - cpuBefore;
    state.counters["grep_ms"] = seconds * 1000;
    state.counters["grep_cpu_ms"] = cpuSeconds * 1000;
    // Megabytes per CPU second, e.g. 100 MB in 0.25 CPU seconds gives 400.
    state.counters["grep_MB/s"] = double(text.text().size()) / (1 << 20) / cpuSeconds;
    state.counters["grep_lines"] = double(lines);
}

void searchLines(benchmark::State &state, const char *pattern, Qt::CaseSensitivity cs, const std::string &grepOptions,
                 const std::string &grepPattern)
{
    const std::string &text = javaText().text();
    const RegexCompilation compilation = RegexProgram::compile(pattern, cs);
    // A pattern that does not compile skips the case with the compiler's message.
    if (!compilation.program) {
        state.SkipWithError(compilation.error.toUtf8().constData());
        return;
    }
    const RegexProgram &program = *compilation.program;
    long lines = 0;
    for (auto _ : state) {
        // Reset per iteration so the counter reports the matching lines of one pass.
        lines = 0;
        RegexMatch match;
        const char *at = text.data();
        const char *const end = at + text.size();
        while (at < end) {
            // Each line is the bytes up to the next newline, the newline excluded; a last line
            // without one runs to the end of the text.
            const char *lineEnd = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
            if (!lineEnd)
                lineEnd = end;
            // A line counts once however many matches it holds, as grep -c counts it.
            if (program.search(QByteArrayView(at, lineEnd - at), 0, match) == RegexStatus::Found)
                ++lines;
            at = lineEnd + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    // Every iteration reads the whole text, so bytes are iterations times its size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["lines"] = double(lines);
    // grep runs once, after the timed loop, so its time never enters the benchmark's own.
    timeGrep(state, grepOptions, grepPattern);
}

void BM_RegexLiteral_100MB(benchmark::State &state)
{
    searchLines(state, "ArrayList", Qt::CaseSensitive, "", "ArrayList");
}

void BM_RegexCaseless_100MB(benchmark::State &state)
{
    searchLines(state, "arraylist", Qt::CaseInsensitive, "-i", "arraylist");
}

void BM_RegexClass_100MB(benchmark::State &state)
{
    // With -E, grep reads \( as a literal parenthesis, the same as this pattern.
    searchLines(state, "[A-Za-z_][A-Za-z0-9_]*\\(", Qt::CaseSensitive, "-E", "[A-Za-z_][A-Za-z0-9_]*\\(");
}

void BM_RegexNoMatch_100MB(benchmark::State &state)
{
    // The generated text never contains Factory, so the expected count, grep's included, is zero.
    searchLines(state, "Widget[0-9]+Factory", Qt::CaseSensitive, "-E", "Widget[0-9]+Factory");
}

} // namespace

BENCHMARK(BM_RegexLiteral_100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexCaseless_100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexClass_100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegexNoMatch_100MB)->Unit(benchmark::kMillisecond);
