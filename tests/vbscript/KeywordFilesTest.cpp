// The colouring keyword files of VBScript list exactly what the interpreter accepts.
#include "vbscript/Interpreter.h"
#include "vbscript/Lexer.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace tovan::vbs {
namespace {

// Gathers the words of the named keyword files into one sorted list, one word per line with empty
// lines dropped, so neither the file a word sits in nor its place there matters.
QStringList wordsOf(const QStringList &files)
{
    const QDir folder(qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist/Tools/Data/Keywords/vbscript"));
    QStringList words;
    for (const QString &name : files) {
        QFile file(folder.filePath(name));
        // A file that cannot be opened fails the test and adds no words, so the comparison below
        // fails as well.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        words += QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    words.sort();
    return words;
}

TEST(VbsKeywordFiles, MatchTheKeywordsAndBuiltInNamesTheInterpreterKnows)
{
    EXPECT_EQ(wordsOf({QStringLiteral("keywords.data")}), keywordNames());
    EXPECT_EQ(wordsOf({QStringLiteral("functions.data"), QStringLiteral("constants.data")}), builtinNames());
}

} // namespace
} // namespace tovan::vbs
