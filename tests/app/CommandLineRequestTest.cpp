/*
 * Checks how CommandLineRequest::parse turns an argument list into a request: first the defaults
 * when no arguments are given, then a table of argument lists, each paired with a predicate that
 * the parsed request must satisfy. A failing row prints its arguments joined by spaces, so it can
 * be found in the table.
 */
#include "app/CommandLineRequest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tovan;
using Shell = CommandLineRequest::ShellCommand;

TEST(CommandLineRequest, NoArgumentsIsANewStartWithSplash)
{
    const CommandLineRequest r = CommandLineRequest::parse({});
    EXPECT_EQ(r.shellCommand, Shell::New);
    EXPECT_TRUE(r.showSplash);
    EXPECT_TRUE(r.activate);
    EXPECT_TRUE(r.userControl);
    // A row of -1 means no row was asked for; compare the "-row=x" case below, which parses to 0.
    EXPECT_EQ(r.row, -1);
    EXPECT_EQ(r.functionName, "DoCommand");
}

TEST(CommandLineRequest, Switches)
{
    struct Case
    {
        QStringList arguments;
        std::function<bool(const CommandLineRequest &)> holds;
    };
    // Each predicate checks only the fields it names. The rows show several rules. Only the first
    // bare argument becomes the file name. A numeric switch keeps its leading digits, so
    // "-col=-3z" gives -3 and "-row=x" gives 0, and an overflowing value gives INT_MAX. "-p"
    // prints but "-P" does not. A switch the parser does not know, such as "-bogus", changes
    // nothing, and "-functionName=Go" leaves the function name at its default.
    const Case cases[] = {
        {{"/home/a/Main.java"}, [](auto &r) { return r.shellCommand == Shell::Open && r.fileName == "/home/a/Main.java"; }},
        {{"a.java", "b.java"}, [](auto &r) { return r.fileName == "a.java"; }},
        {{"-row=10", "-col=4", "f"}, [](auto &r) { return r.row == 10 && r.column == 4 && r.shellCommand == Shell::Open; }},
        {{"-row=x", "-col=-3z"}, [](auto &r) { return r.row == 0 && r.column == -3; }},
        {{"-row=99999999999"}, [](auto &r) { return r.row == INT_MAX; }},
        {{"-exec", "s.js", "-param=a b=c"},
         [](auto &r) { return r.exec && r.shellCommand == Shell::Nothing && r.fileName == "s.js" && r.parameter == "a b=c"; }},
        {{"-noactivate"}, [](auto &r) { return !r.activate; }},
        {{"-p", "f"}, [](auto &r) { return r.shellCommand == Shell::Print; }},
        {{"-pt", "f", "printer", "driver", "port", "extra"},
         [](auto &r) {
             return r.shellCommand == Shell::PrintTo && r.printerName == "printer" && r.driverName == "driver"
                 && r.portName == "port";
         }},
        {{"-P"}, [](auto &r) { return r.shellCommand == Shell::New; }}, // case-sensitive
        {{"-UNREGISTER"}, [](auto &r) { return r.shellCommand == Shell::Unregister; }},
        {{"-dde"}, [](auto &r) { return r.shellCommand == Shell::Dde && !r.userControl && r.showSplash; }},
        {{"-embedding"}, [](auto &r) { return r.runEmbedded && !r.userControl && !r.showSplash; }},
        {{"-Automation", "f"}, [](auto &r) { return r.runAutomated && !r.showSplash && r.shellCommand == Shell::Open; }},
        {{"-functionName=Go", "-bogus"}, [](auto &r) { return r.functionName == "DoCommand" && r.shellCommand == Shell::New; }},
        {{"/p"}, [](auto &r) { return r.fileName == "/p" && r.shellCommand == Shell::Open; }}, // a path, not a switch
    };
    // The streamed text labels the failing case.
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(CommandLineRequest::parse(c.arguments))) << c.arguments.join(' ').toStdString();
}
