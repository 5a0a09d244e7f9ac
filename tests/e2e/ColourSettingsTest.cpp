#include "TovanProcess.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;

namespace {

QByteArray integer(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray string(const QByteArray &text)
{
    return char(text.size()) + text;
}

// One style entry of a colours file as the program writes it.
QByteArray styleEntry(const QByteArray &name, const QByteArray &keywordFile, quint32 colour, quint32 category)
{
    return string(name) + integer(3) + string(name) + string(keywordFile) + integer(colour) + integer(0)
         + integer(category);
}

// A version 1 file: no fonts, only styles.
QByteArray coloursFile(const QByteArray &styles)
{
    return integer(1) + styles + '\0';
}

void runOnce(TovanProcess &tovan)
{
    tovan.start();
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
}

const char kColours[] = "Ide/Data/SyntaxColors.bin";

} // namespace

TEST(ColourSettings, ChosenColoursAndStylesOfUnopenedLanguagesSurviveRestarts)
{
    // What an earlier session's dialog left: a keyword colour of its own, and a language not loaded since.
    TovanProcess first;
    first.writeBelowRoot(kColours, coloursFile(styleEntry("java keywords", "java/keywords", 0x00123456, 1)
                                               + styleEntry("old language keywords", "old/keywords", 0x00654321, 2)));
    runOnce(first);
    EXPECT_FALSE(first.standardOutput().contains(QStringLiteral("colours"))) << first.standardOutput().toStdString();
    // The next session starts from what the first one wrote at exit.
    TovanProcess second;
    second.writeBelowRoot(kColours, readBytes(first.rootPath(kColours)));
    runOnce(second);

    const QByteArray written = readBytes(second.rootPath(kColours));
    EXPECT_EQ(qFromLittleEndian<quint32>(written.constData()), 6u);
    EXPECT_TRUE(written.contains(styleEntry("java keywords", "java/keywords", 0x00123456, 1)));
    EXPECT_TRUE(written.contains(styleEntry("old language keywords", "old/keywords", 0x00654321, 2)));
    // The styles of the loaded keyword files and the built-in ones are there with their defaults.
    EXPECT_TRUE(written.contains(styleEntry("java types", "java/types", 0x00800000, 8)));
    EXPECT_TRUE(written.contains(styleEntry("comment", "", 0x00008000, 0x120000)));
}

TEST(ColourSettings, DamagedFileGivesWarningAndDefaults)
{
    TovanProcess tovan;
    QByteArray damaged = coloursFile(styleEntry("comment", "", 0x00ABCDEF, 0x120000));
    damaged.chop(6);
    tovan.writeBelowRoot(kColours, damaged);
    runOnce(tovan);

    EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("Warning: the syntax colours file is damaged")))
        << tovan.standardOutput().toStdString();
    const QByteArray written = readBytes(tovan.rootPath(kColours));
    EXPECT_TRUE(written.contains(styleEntry("comment", "", 0x00008000, 0x120000)));
    EXPECT_FALSE(written.contains(integer(0x00ABCDEF)));
}
