#pragma once

// Where the source tree is, for benchmarks that read its shipped files, and the colouring set up from its keywords.

#include "editor/LineStore.h"
#include "editor/SyntaxColouring.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxScanner.h"
#include "editor/SyntaxStyleTable.h"
#include "editor/ui/SyntaxSetup.h"
#include "BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace tovan::bench {

// TOVAN_SOURCE_DIR, else found from this file's compiled-in name, which is relative to the build folder above the
// benchmark binaries.
inline QString sourceRoot()
{
    QString source = qEnvironmentVariable("TOVAN_SOURCE_DIR");
    if (source.isEmpty())
        source = QFileInfo(QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/.."))
                               .filePath(QStringLiteral(__FILE__)))
                     .absolutePath()
            + QStringLiteral("/../..");
    return QDir::cleanPath(source);
}

// The shipped styles and keyword files.
struct Colours
{
    Colours() : keywords(keywordFolder(), styles), setup(styles, keywords)
    {
        styles.fetchBuiltInStyles();
        if (keywords.table(SyntaxKeywords::Java).isEmpty())
            qFatal("no Java keyword files in %s", qPrintable(keywords.keywordRoot()));
    }
    static QString keywordFolder()
    {
        application<QApplication>();
        return sourceRoot() + QStringLiteral("/dist/Tools/Data/Keywords");
    }
    SyntaxStyleTable styles;
    SyntaxKeywords keywords;
    SyntaxSetup setup;
};

// The state-only colouring of every line of a Java store, from scratch each iteration.
inline void colourStatesLoop(benchmark::State &state, LineStore &lines)
{
    Colours colours;
    const auto scanner = SyntaxScanner::create(SyntaxLanguage::Java, colours.keywords, colours.styles);
    SyntaxColouring colouring(lines, *scanner);
    for (auto _ : state) {
        state.PauseTiming();
        SyntaxColouring::invalidate(lines);
        state.ResumeTiming();
        colouring.bringForward(lines.lineCount() - 1);
    }
}

} // namespace tovan::bench
