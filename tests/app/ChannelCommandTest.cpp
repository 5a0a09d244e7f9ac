/*
 * Tests how second-start requests become channel text and back. It checks the round trip through
 * channelCommandText and parseChannelCommand, the defaults for missing exec fields, the refusal of
 * malformed texts with a reason, name resolution by withAbsoluteNames, and which command lines
 * isHandedOver passes on.
 */
#include "app/ChannelCommand.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tovan;
using Shell = CommandLineRequest::ShellCommand;

namespace {

// A row or column of -1 means none was given.
CommandLineRequest openRequest(const QString &file, int row = -1, int column = -1)
{
    CommandLineRequest request;
    request.shellCommand = Shell::Open;
    request.fileName = file;
    request.row = row;
    request.column = column;
    return request;
}

// An exec request carries no shell command, so its shellCommand is Nothing.
CommandLineRequest execRequest(const QString &file, const QString &function, const QString &parameter, bool activate)
{
    CommandLineRequest request;
    request.exec = true;
    request.shellCommand = Shell::Nothing;
    request.fileName = file;
    request.functionName = function;
    request.parameter = parameter;
    request.activate = activate;
    return request;
}

} // namespace

// What a second start sends, and that the receiver reads back exactly what was meant, quotes, backslashes and all.
TEST(ChannelCommand, TextsAndTheirReading)
{
    struct Case
    {
        CommandLineRequest request;
        QByteArray text;
    };
    const Case cases[] = {
        {openRequest("/src/Main.java"), R"([open("/src/Main.java")])"},
        {openRequest("/src/Main.java", 12, 9), R"([open("/src/Main.java","12","9")])"},
        // Without a row the column is not sent; a negative column counts as 0.
        {openRequest("/a", -1, 4), R"([open("/a")])"},
        {openRequest("/a", 3, -2), R"([open("/a","3","0")])"},
        {openRequest(R"(/odd "name"\x.java)"), R"([open("/odd \"name\"\\x.java")])"},
        {openRequest("/caf\u00e9/\u00fc.txt"), "[open(\"/caf\xc3\xa9/\xc3\xbc.txt\")]"},
        {execRequest("/p/probe.script", "DoCommand", "x", true), R"([exec("/p/probe.script","DoCommand","x","1")])"},
        {execRequest("tool.script", "Go", R"(say "hi")", false), R"([exec("tool.script","Go","say \"hi\"","0")])"},
    };
    // Each case is checked both ways: the sent text must match exactly, and parsing it must give
    // back the request.
    for (const Case &c : cases) {
        EXPECT_EQ(channelCommandText(c.request), c.text);
        const ParsedChannelCommand parsed = parseChannelCommand(c.text);
        ASSERT_TRUE(parsed.request) << c.text.constData() << ": " << parsed.error.toStdString();
        const CommandLineRequest &read = *parsed.request;
        EXPECT_EQ(read.fileName, c.request.fileName) << c.text.constData();
        EXPECT_EQ(read.exec, c.request.exec);
        EXPECT_EQ(read.shellCommand, c.request.shellCommand);
        EXPECT_EQ(read.row, c.request.row);
        // The column is compared only when there is a row, since it is sent only then; a negative
        // column reads back as 0, so row 3 with column -2 gives column 0.
        if (c.request.row >= 0) {
            EXPECT_EQ(read.column, std::max(c.request.column, 0));
        }
        EXPECT_EQ(read.functionName, c.request.functionName);
        EXPECT_EQ(read.parameter, c.request.parameter);
        EXPECT_EQ(read.activate, c.request.activate);
    }
}

TEST(ChannelCommand, AnExecCommandMayLeaveOffItsTrailingFields)
{
    // Only the script name is given, so the function, parameter and activate flag must take their
    // defaults.
    const ParsedChannelCommand parsed = parseChannelCommand(R"([exec("s.script")])");
    ASSERT_TRUE(parsed.request);
    EXPECT_EQ(parsed.request->functionName, "DoCommand");
    EXPECT_EQ(parsed.request->parameter, "");
    EXPECT_TRUE(parsed.request->activate);
}

TEST(ChannelCommand, MalformedTextsAreRefusedWithAReason)
{
    const QByteArray refused[] = {
        "",
        "[OPEN(\"/a\")]",           // the command word is lower case
        "[print(\"/a\")]",
        "[open(\"/a\")",            // not closed
        "[open(\"/a)]",             // field not closed
        "[open(\"/a\\",            // escape at the end
        "[open(\"/a\")] trailing",
        "[open(\"\")]",             // no file name
        "[open(\"/a\",\"1\")]",      // row without column
        "[open(\"/a\",\"x\",\"1\")]", // row not a number
        "[open(\"/a\";\"1\",\"2\")]",
        "[exec(\"s\",\"f\",\"p\",\"1\",\"5\")]",
        "[open(\"\xff\xfe\")]",     // not UTF-8
    };
    // Every refused text must also produce a non-empty error, not just an empty request.
    for (const QByteArray &text : refused) {
        const ParsedChannelCommand parsed = parseChannelCommand(text);
        EXPECT_FALSE(parsed.request) << text.constData();
        EXPECT_FALSE(parsed.error.isEmpty()) << text.constData();
    }
}

// Names are resolved by the sender: the file to open always against its folder, a script only when it is there.
TEST(ChannelCommand, TheSenderMakesNamesAbsolute)
{
    const test::ScratchDir folder;
    // probe.script exists in the folder and Java/Compile.script does not, which decides how each
    // exec name below is resolved.
    folder.write("probe.script", "");
    // A relative file to open is always joined to the folder, whether or not it exists, and an
    // absolute path is left as it is.
    EXPECT_EQ(withAbsoluteNames(openRequest("src/Main.java"), folder.path()).fileName,
              folder.path() + "/src/Main.java");
    EXPECT_EQ(withAbsoluteNames(openRequest("/abs/A.java"), folder.path()).fileName, "/abs/A.java");
    EXPECT_EQ(withAbsoluteNames(execRequest("probe.script", "DoCommand", "", true), folder.path()).fileName,
              folder.path() + "/probe.script");
    EXPECT_EQ(withAbsoluteNames(execRequest("Java/Compile.script", "DoCommand", "", true), folder.path()).fileName,
              "Java/Compile.script");
}

TEST(ChannelCommand, WhatASecondStartHandsOver)
{
    struct Case
    {
        QStringList arguments;
        bool handed;
    };
    // A request with no file, or with only a row, is not handed over. A ".pxv" file in either case
    // is not handed over, and neither is a command line with "-p".
    const Case cases[] = {
        {{"A.java"}, true},
        {{"-row=3", "A.java"}, true},
        {{"-exec", "probe.script", "-param=x"}, true},
        {{}, false},
        {{"-row=3"}, false},
        {{"Project.pxv"}, false},
        {{"Project.PXV"}, false},
        {{"notes.pxv.txt"}, true}, // only the extension counts
        {{"-p", "A.java"}, false},
    };
    // Each argument list is parsed first, so the hand-over decision is made on the parsed request
    // and not on the raw arguments.
    for (const Case &c : cases)
        EXPECT_EQ(isHandedOver(CommandLineRequest::parse(c.arguments)), c.handed) << c.arguments.join(' ').toStdString();
}
