#pragma once

// What several benchmarks need: the one application object of the process and generated source text.

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <span>

namespace tovan::bench {

// The process's application object, made on first use: QApplication for benchmarks that draw (offscreen unless
// QT_QPA_PLATFORM says otherwise), QCoreApplication for the others.
template <typename Application = QCoreApplication>
Application &application()
{
    static int argc = 1;
    static char name[] = "tovan_bench";
    static char *argv[] = {name, nullptr};
    if constexpr (std::is_base_of_v<QGuiApplication, Application>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static Application app(argc, argv);
    return app;
}

// `lines` lines cycling through the patterns, each pattern's "%d" (if any) filled with the line's index, every
// line ended by a line feed.
inline QByteArray numberedLines(std::span<const char *const> patterns, int lines)
{
    QByteArray text;
    text.reserve(qsizetype(lines) * 56);
    char line[200];
    for (int i = 0; i < lines; ++i) {
        const int n = std::snprintf(line, sizeof line, patterns[size_t(i) % patterns.size()], i);
        text.append(line, n).append('\n');
    }
    return text;
}

} // namespace tovan::bench
