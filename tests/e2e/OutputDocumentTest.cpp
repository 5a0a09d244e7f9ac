// An output document a script opens: its own click-handler script reads its lines, and stepping to the next error
// from the script puts the caret on the line the handler named in the real source file, where a typed letter lands.
#include "JavaSamples.h"
#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>

using tovan::test::brokenJavaSource;
using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

namespace {

// Writes a compiler's error line for the file named in its parameter into a new output document, after a warning the
// handler declines (the built-in recognition would take it) and a line it maps to a negative line (the file opens,
// the caret stays), and steps to the first error.
const QByteArray stepScript = R"(!!script
function DoCommand(parameter) {
    var source = String(parameter);
    var o = getOutput(".output");
    o.writeLine("Compiling");
    o.writeLine(source + ":1: warning: [deprecation] old");
    o.writeLine("AT " + source + " #-1");
    o.writeLine(source + ":3: error: ';' expected");
    var handlerSet = o.setOnClickHandler("Test/click.script");
    var found = o.goToError(true);
    getOutput().writeLine("Stepped: " + handlerSet + " " + found + " " + getActiveEditor().path);
}
!!/script
)";

const QByteArray clickScript = R"(!!script
function OnClick(line, association) {
    var m = /^AT (.*) #(-?\d+)$/.exec(line) || /^(.*\.java):(\d+): error/.exec(line);
    if (!m) return false;
    association.key = m[1];
    association.value = parseInt(m[2]);
    return true;
}
!!/script
)";

} // namespace

TEST(OutputDocument, GoToErrorFollowsTheDocumentsClickHandlerToTheNamedLine)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/Test/step.script", stepScript);
    tovan.writeBelowRoot("Tools/Test/click.script", clickScript);
    const QString broken = tovan.writeBelowRoot("Projects/Broken.java", brokenJavaSource);
    tovan.showOn(display.name());
    tovan.setPromptAnswers({QStringLiteral("no")});
    tovan.start({QStringLiteral("-exec"), QStringLiteral("Test/step.script"), QStringLiteral("-param=") + broken});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Stepped: "))) << tovan.standardOutput().toStdString();
    EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("Stepped: true true ") + broken))
        << tovan.standardOutput().toStdString();

    const QList<QStringList> steps = {
        VirtualDisplay::focusStep("^Tovan"),
        {"type", "Z"},
        {"key", "ctrl+s"},
    };
    QString error;
    ASSERT_TRUE(display.xdotoolSteps(steps, &error)) << error.toStdString();
    const QByteArray expected = "    public static void main(String[] args) {\nZ        System.out.println(\"never\")\n";
    EXPECT_TRUE(waitUntil([&] { return readBytes(broken).contains(expected); })) << readBytes(broken).toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit()) << tovan.prompts().join(u'|').toStdString();
    // The output document is a document like any other: unsaved, it is offered for saving on the way out.
    EXPECT_EQ(tovan.prompts(), QStringList{QStringLiteral("Save changes to Output1?")});
}
