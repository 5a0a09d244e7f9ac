// The interpreter as the IDE drives it: code added with its file line, functions called with values, errors with
// their place, interrupts, and bad input that must end in a script error rather than a crash.
#include "VbsHarness.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace tovan::vbs::testing {
namespace {

TEST(VbsEngine, RuntimeErrorNamesFileLineColumnAndSourceLine)
{
    Interpreter vm;
    const auto failure = vm.addCode(QStringLiteral("x = 1\r\n\tIf x Then y = 1 / 0\r\n"), QStringLiteral("tool.script"), 10);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->syntaxError);
    EXPECT_EQ(failure->number, 11);
    EXPECT_EQ(failure->description, QStringLiteral("Division by zero"));
    EXPECT_EQ(failure->fileName, QStringLiteral("tool.script"));
    EXPECT_EQ(failure->line, 11);
    EXPECT_EQ(failure->lineText, QStringLiteral("\tIf x Then y = 1 / 0"));
    // Only that some column is named is checked, not which one.
    EXPECT_GT(failure->column, 0);
}

TEST(VbsEngine, ErrorInsideAProcedureNamesTheTextThatDefinesIt)
{
    Interpreter vm;
    ASSERT_FALSE(vm.addCode(QStringLiteral("Sub Fail()\nx = Array(1)(5)\nEnd Sub"), QStringLiteral("lib.script"), 3));
    const auto failure = vm.addCode(QStringLiteral("Fail"), QStringLiteral("main.script"), 7);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number, 9);
    EXPECT_EQ(failure->fileName, QStringLiteral("lib.script"));
    EXPECT_EQ(failure->line, 4);
}

TEST(VbsEngine, CallsGlobalFunctionsWithValuesAndReportsMissingOnes)
{
    Interpreter vm;
    ASSERT_FALSE(vm.addCode(QStringLiteral("Function OnEvent(a, b)\nOnEvent = a & \":\" & b\nEnd Function\n"
                                           "Sub Touch(v)\nv = 1\nEnd Sub")));
    // Name lookup ignores case, so onevent finds OnEvent.
    EXPECT_TRUE(vm.hasFunction(QStringLiteral("onevent")));
    EXPECT_FALSE(vm.hasFunction(QStringLiteral("DoCommand")));
    const ScriptValue arguments[] = {ScriptValue(7), ScriptValue(QStringLiteral("x"))};
    const auto outcome = vm.call(QStringLiteral("OnEvent"), arguments);
    ASSERT_FALSE(outcome.failure);
    EXPECT_EQ(outcome.result, ScriptValue(QStringLiteral("7:x")));
    // Fewer arguments than declared: the rest are Empty.
    const auto shortCall = vm.call(QStringLiteral("OnEvent"), std::span<const ScriptValue>(arguments, 1));
    EXPECT_EQ(shortCall.result, ScriptValue(QStringLiteral("7:")));
    const auto missing = vm.call(QStringLiteral("DoCommand"), {});
    ASSERT_TRUE(missing.failure);
    // A missing function is a failure, but one whose description is empty.
    EXPECT_TRUE(missing.failure->description.isEmpty());
}

TEST(VbsEngine, InterruptFromAnotherThreadStopsAnEndlessLoopAndIsClearedForTheNextCall)
{
    Interpreter vm;
    // The interrupt arrives from another thread about 50 ms into a loop that has no other way to
    // end.
    std::thread stopper([&] {
        QThread::msleep(50);
        vm.interrupt();
    });
    const auto failure = vm.addCode(QStringLiteral("Do\nn = n + 1\nLoop"));
    stopper.join();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->interrupted);
    // clearInterrupt resets the request, so the following addCode runs to the end without failing.
    vm.clearInterrupt();
    EXPECT_FALSE(vm.addCode(QStringLiteral("m = 1")));
}

TEST(VbsEngine, StepBudgetEndsEndlessLoopsOfEveryKind)
{
    // The four forms include a For whose counter is reset on every pass. The step budget must end
    // each one as interrupted.
    for (const char *code : {"Do: Loop", "While True: Wend", "For i = 1 To 2: i = 1: Next", "Do: Loop Until False"}) {
        Interpreter vm;
        vm.setStepBudget(10000);
        const auto failure = vm.addCode(QString::fromLatin1(code));
        ASSERT_TRUE(failure) << code;
        EXPECT_TRUE(failure->interrupted) << code;
    }
}

TEST(VbsEngine, DeepNestingAndEndlessRecursionEndAsOutOfStackSpace)
{
    QString nestedIf;
    for (int i = 0; i < 10000; ++i)
        nestedIf += QStringLiteral("If True Then\n");
    // 10000 unclosed Ifs and 10000 nested parentheses test the reader's depth, and the recursive F
    // tests the runtime's. All three must end as error 28.
    QString nestedParens = QStringLiteral("x = ") + QString(10000, u'(') + u'1' + QString(10000, u')');
    for (const QString &code : {nestedIf, nestedParens, QStringLiteral("Function F(n)\nF = F(n + 1)\nEnd Function\nF 1")}) {
        Interpreter vm;
        const auto failure = vm.addCode(code);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number, 28);
        EXPECT_EQ(failure->description, QStringLiteral("Out of stack space"));
    }
}

TEST(VbsEngine, RecursionOnASmallWorkerStackStopsBeforeTheStackEnds)
{
    std::optional<Failure> failure;
    QThread *worker = QThread::create([&] {
        Interpreter vm;
        failure = vm.addCode(QStringLiteral("Sub R(n)\nR n + 1\nEnd Sub\nR 1"));
    });
    // With only 1 MiB of stack for the worker, endless recursion must still end as error 28 inside
    // the interpreter.
    worker->setStackSize(1024 * 1024);
    worker->start();
    worker->wait();
    delete worker;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->number, 28);
}

TEST(VbsEngine, HugeStringLiteralIsReadWhole)
{
    Harness harness;
    // 1 << 20 is 1048576 characters, the length Print must report.
    const QString big(1 << 20, u'x');
    EXPECT_EQ(harness.run(QStringLiteral("s = \"") + big + QStringLiteral("\": Print Len(s)")), QStringLiteral("1048576"));
}

TEST(VbsEngine, ForEachWalksTheElementsTheBridgeGives)
{
    Harness harness;
    // The bridge's values reach the script as Long, String and Double, and the list's Count
    // reports all three.
    harness.bridge.items->values = {ScriptValue(1), ScriptValue(QStringLiteral("two")), ScriptValue(3.5)};
    EXPECT_EQ(harness.run(QStringLiteral("Set list = Items\nFor Each v In list\nPrint TypeName(v), v\nNext\nPrint list.Count")),
              QStringLiteral("Long 1|String two|Double 3.5|3"));
}

TEST(VbsEngine, MsgBoxAndInputBoxGoThroughTheDialogHost)
{
    Harness harness;
    // The host answers button 7, which the script must see as equal to vbNo.
    harness.dialogs.button = 7;
    harness.dialogs.typed = QStringLiteral("typed");
    EXPECT_EQ(harness.run(QStringLiteral("Print MsgBox(\"Go on?\", vbYesNo, \"Title\") = vbNo, InputBox(\"Name\", , \"x\")")),
              QStringLiteral("True typed"));
    // Each dialog is recorded with its arguments joined by "|". The MsgBox shows its prompt, 4 for
    // vbYesNo and its title. The InputBox shows its prompt and its default, with the skipped title
    // absent.
    EXPECT_EQ(harness.dialogs.shown, (QStringList{QStringLiteral("Go on?|4|Title"), QStringLiteral("Name|x")}));
}

TEST(VbsEngine, ObjectsStillHeldWhenTheInterpreterClosesAreTerminatedThen)
{
    TestBridge bridge;
    {
        Interpreter vm;
        vm.setBridge(&bridge);
        vm.addNamedItem(QStringLiteral("Out"), std::make_shared<PrintItem>(), true);
        // The object in keep outlives the script's code, so its Class_Terminate has not run yet.
        ASSERT_FALSE(vm.addCode(QStringLiteral(
            "Class T\nPrivate Sub Class_Terminate()\nPrint \"terminated\"\nEnd Sub\nEnd Class\nSet keep = New T")));
        EXPECT_TRUE(bridge.printed.isEmpty());
    }
    // Destroying the interpreter at the end of the block runs Class_Terminate, which prints
    // through the bridge that is still alive.
    EXPECT_EQ(bridge.printed, QStringList{QStringLiteral("terminated")});
}

} // namespace
} // namespace tovan::vbs::testing
