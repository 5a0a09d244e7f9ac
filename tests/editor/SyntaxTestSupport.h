/*
 * Support for the syntax tests. ColouredDocument wires together a style table, keyword files from
 * the source tree, a line store, a scanner for one language and a colouring object over the store.
 * Tests assign text to lines and read each line back through describeRuns as a comparable string.
 */
#pragma once

#include "editor/LineStore.h"
#include "editor/SyntaxColouring.h"
#include "editor/SyntaxKeywords.h"
#include "editor/SyntaxScanner.h"
#include "editor/SyntaxStyleTable.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tovan::test {

inline QString installedKeywordFolder()
{
    // The keyword files are read from the tree named by TOVAN_SOURCE_DIR, so the tests depend on
    // that variable pointing at the sources.
    return qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist/Tools/Data/Keywords");
}

// The runs of a line written out: plain text as it stands, every other run as {style name|text}.
inline QString describeRuns(QByteArrayView text, const std::vector<ColorRun> &runs)
{
    QString out;
    for (const ColorRun &run : runs) {
        // Run starts and lengths are byte offsets into the line's UTF-8 text; each run is
        // converted on its own.
        const QString piece = QString::fromUtf8(text.sliced(run.start, run.length));
        // A run with no style is written like plain text, so only styled runs get braces.
        if (run.kind == ColorRun::Plain || !run.style)
            out += piece;
        else
            out += u'{' + run.style->name + u'|' + piece + u'}';
    }
    return out;
}

// A document coloured with the installed keyword files.
struct ColouredDocument
{
    explicit ColouredDocument(SyntaxLanguage language, const GenericSyntax &generic = {},
                              const KeywordTable *documentKeywords = nullptr)
        : keywords(installedKeywordFolder(), styles)
    {
        styles.fetchBuiltInStyles();
        scanner = SyntaxScanner::create(language, keywords, styles, documentKeywords, generic);
        // The colouring keeps using lines and the scanner; both are declared before colouring, so
        // they are destroyed after it.
        colouring = std::make_unique<SyntaxColouring>(lines, *scanner);
    }

    QString line(int index)
    {
        std::vector<ColorRun> runs;
        // runs comes back filled for this one line, then the line's bytes are fetched to cut the
        // pieces from.
        colouring->colourLine(index, runs);
        return describeRuns(lines.lineAt(index)->text(), runs);
    }
    QStringList all()
    {
        QStringList out;
        for (int i = 0; i < lines.lineCount(); ++i)
            out << line(i);
        return out;
    }

    SyntaxStyleTable styles;
    SyntaxKeywords keywords;
    LineStore lines;
    std::unique_ptr<SyntaxScanner> scanner;
    std::unique_ptr<SyntaxColouring> colouring;
};

} // namespace tovan::test
