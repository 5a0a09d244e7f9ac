// The Java structure and utilities as a user meets them, with the real JDK 17: the Outline tool over a current Java
// file (also while a method is left open), New Java File from the dialog's answers, class names of classes javac
// built, Compile and Run of a class in a package, and a JDK class's source opened from the unpacked sources.
#include "TovanProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;

namespace {

// Compile and Run need javac on PATH; without it the test is skipped rather than failed.
bool haveJdk()
{
    return !QStandardPaths::findExecutable(QStringLiteral("javac")).isEmpty();
}

// Runs the steps of its parameter: "open=<path>", "tool=<Java tool>", or a JavaScript expression whose value is
// written as "Result: <value>". Ends with "Steps done".
const QByteArray stepsScript = R"(!!script
function DoCommand(parameter) {
    var steps = String(parameter).split("|");
    for (var i = 0; i < steps.length; ++i) {
        var step = steps[i];
        if (step.indexOf("open=") == 0)
            openEditor(step.substring(5), true);
        else if (step.indexOf("tool=") == 0)
            run("Java/" + step.substring(5) + ".script");
        else
            getOutput().writeLine("Result: " + eval(step));
    }
    getOutput().writeLine("Steps done");
}
!!/script
)";

// Placed below Projects/demo to match its package. It mixes a sealed interface, a record with a
// compact constructor, an enum constant with its own body, an anonymous class inside a lambda and
// a switch expression with yield. The text block holds class-like text that the outline must not
// list.
const QByteArray modernSource = R"(package demo;

import java.util.function.Supplier;

public sealed interface Shape permits Circle, Square {
    double area();
}

record Circle(double r) implements Shape {
    Circle {
        if (r < 0) throw new IllegalArgumentException();
    }
    public double area() { return Math.PI * r * r; }
}

final class Square implements Shape {
    enum Unit { CM { String label() { return "cm"; } }, MM; String label() { return name(); } }
    private final double side;
    Square(double side) { this.side = side; }
    public double area() {
        Supplier<Object> s = () -> new Object() { public String toString() { return "x"; } };
        String text = """
            class NotAClass { void notAMethod() {} }
            """;
        return switch (text.length()) {
            case 0 -> 0;
            default -> { yield side * side; }
        };
    }
}
)";

// A method left open while typing: the methods after it stay in their class.
const QByteArray openMethodSource = R"(class Typing {
    void before() {}
    void broken() {
    void after() {}
    int last() { return 1; }
}
)";

// Runs the steps and waits for their end and then for `until`; answers the program's output, lines ended by "\n".
QString runSteps(TovanProcess &tovan, const QString &steps, const QString &until = QStringLiteral("Steps done"))
{
    // The script file is written on every call; all steps travel as one -param joined by "|", so
    // no step may contain "|".
    tovan.writeBelowRoot("Tools/Test/steps.script", stepsScript);
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/steps.script"), QStringLiteral("-param=") + steps});
    // After "Steps done", the second wait covers output that can follow the script's end, such as
    // the lines of a program started by Run. On a timeout the returned text starts with "did not
    // finish:" and carries both streams, so the failing assertion shows what was produced.
    if (!tovan.waitUntilReady() || !tovan.waitForOutput(QStringLiteral("Steps done")) || !tovan.waitForOutput(until))
        return QStringLiteral("did not finish: ") + tovan.standardOutput() + tovan.standardError();
    // Lines the scripts write end with CR LF.
    const QString output = tovan.standardOutput().replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The output is captured before the program is stopped; the exit itself is not checked here.
    tovan.sendSignal(SIGTERM);
    tovan.waitForExit();
    return output;
}

} // namespace

TEST(JavaStructure, OutlineListsTypesAndMembersWithTheirLines)
{
    TovanProcess tovan;
    const QString modern = tovan.writeBelowRoot("Projects/demo/Shape.java", modernSource);
    const QString typing = tovan.writeBelowRoot("Projects/Typing.java", openMethodSource);
    // Both Outline runs write to the same stream; the file path in each line tells the two files
    // apart.
    const QString output = runSteps(tovan, "open=" + modern + "|tool=Outline|open=" + typing + "|tool=Outline");
    const QString at = QStringLiteral("File \"%1\" Line %2: %3");
    const struct
    {
        int line;
        const char *label;
    } modernLines[] = {
        {5, "class Shape"},
        {6, "    double area()"},
        {9, "class Circle"},
        {10, "    Circle(double r)"},
        {13, "    double area()"},
        {16, "class Square"},
        {17, "    class Unit"},
        {17, "        class CM [Unit]"},
        {17, "            String label()"},
        {17, "        String label()"},
        {19, "    Square(double side)"},
        {20, "    double area()"},
        {21, "        class s [Object]"},
        {21, "            String toString()"},
    };
    // The trailing newline keeps an expected label from matching the start of a longer one.
    for (const auto &expected : modernLines)
        EXPECT_TRUE(output.contains(at.arg(modern).arg(expected.line).arg(QString::fromLatin1(expected.label)) + u'\n'))
            << expected.label << "\n" << output.toStdString();
    // NotAClass appears only inside the text block.
    EXPECT_FALSE(output.contains("NotAClass")) << output.toStdString();
    // broken() is never closed, yet after() and last() still appear with their own lines.
    for (const auto &expected : {std::pair{2, "    void before()"}, std::pair{3, "    void broken()"},
                                 std::pair{4, "    void after()"}, std::pair{5, "    int last()"}})
        EXPECT_TRUE(output.contains(at.arg(typing).arg(expected.first).arg(QString::fromLatin1(expected.second)) + u'\n'))
            << expected.second << "\n" << output.toStdString();
    // Recovered errors are silent: the text ends outside every type.
    EXPECT_FALSE(output.contains(QStringLiteral("Syntax Error"))) << output.toStdString();
    EXPECT_FALSE(output.contains("Script Error")) << output.toStdString();
}

TEST(JavaStructure, NewJavaFileFromTheDialogsAnswers)
{
    TovanProcess tovan;
    const QString folder = tovan.scratchPath("new");
    QDir().mkpath(folder);
    // New Java File writes into this folder because the profile names it as the current user
    // directory.
    tovan.writeProfile("[Preferences]\nCurrentUserDirectoryPath=" + folder.toUtf8() + "\n");
    // The first answer, no package and the name Hello, feeds the tool; the second, "../escape",
    // feeds the later createJavaFile call, whose negated result must print true while no
    // escape.java appears outside the folder.
    tovan.setPromptAnswers({QStringLiteral("=<no package>;Hello"), QStringLiteral("=<no package>;../escape")});
    const QString output = runSteps(tovan, "tool=New Java File|getActiveEditor().path|"
                                           "!Java.createJavaFile()");
    EXPECT_TRUE(output.contains("Result: " + folder + "/Hello.java\n")) << output.toStdString();
    // The whole file the tool writes for a class without a package, byte for byte.
    EXPECT_EQ(readBytes(folder + "/Hello.java"), "\nclass Hello {\n\n\n}");
    EXPECT_TRUE(output.contains("Result: true\n")) << output.toStdString();
    EXPECT_FALSE(QFile::exists(tovan.scratchPath("escape.java")));
}

TEST(JavaStructure, ClassNamesCompileAndRunInAPackage)
{
    if (!haveJdk())
        GTEST_SKIP() << "no JDK on PATH";
    TovanProcess tovan;
    const QString hello = tovan.writeBelowRoot(
        "Projects/src/com/acme/Hello.java",
        "package com.acme;\n\npublic class Hello {\n    public static void main(String[] args) {\n"
        "        Runnable r = () -> System.out.println(\"Hel\" + \"lo\".length());\n"
        "        System.out.println(\"Hello\");\n    }\n}\n");
    // Compile is expected to put classes in a classes folder beside the package root src, under
    // the package's own path.
    const QString classFile = tovan.rootPath("Projects/src/classes/com/acme/Hello.class");
    // getClassName turns that class-file path into com.acme.Hello and getClassPath into the
    // classes folder; the final wait is for the program's line "Hello".
    const QString output = runSteps(tovan, "open=" + hello + "|tool=Compile|Java.getClassName('" + classFile
                                               + "')|Java.getClassPath('" + classFile + "')|tool=Run",
                                  QStringLiteral("\nHello"));
    EXPECT_TRUE(output.contains("Compiled into " + tovan.rootPath("Projects/src/classes"))) << output.toStdString();
    EXPECT_TRUE(output.contains("Result: com.acme.Hello\n")) << output.toStdString();
    EXPECT_TRUE(output.contains("Result: " + tovan.rootPath("Projects/src/classes") + "\n")) << output.toStdString();
    // The lambda is never invoked, so "Hello" is the only line main prints.
    EXPECT_TRUE(output.contains("\nHello\n")) << output.toStdString();
}

TEST(JavaStructure, OpenClassSourceFindsANestedJdkClass)
{
    const QString zip = QStringLiteral("/usr/lib/jvm/openjdk-17/lib/src.zip");
    // Map.Entry's source lives in Map.java inside the JDK source archive.
    ASSERT_TRUE(QFile::exists(zip)) << "the JDK 17 sources are missing: run scripts/deps.sh";
    QTemporaryDir sources;
    // Only Map.java is unpacked, so finding the file means the nested name Map$Entry was mapped to
    // its outer class.
    ASSERT_EQ(QProcess::execute("unzip", {"-qo", zip, "java.base/java/util/Map.java", "-d", sources.path()}), 0);
    TovanProcess tovan;
    const QString output = runSteps(
        tovan, "Java.openClassSource('java.util.Map$Entry', '" + sources.path() + "', null, true).path");
    EXPECT_TRUE(output.contains("Result: " + sources.path() + "/java.base/java/util/Map.java\n")) << output.toStdString();
}
