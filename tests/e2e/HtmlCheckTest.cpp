#include "TovanProcess.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;

namespace {

QString fixture(const QString &name)
{
    return qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/tests/html/pages/") + name;
}

// The lines between the frame of the first check that follows `after` in the echoed output.
QStringList framedReport(const QString &output, qsizetype after = 0)
{
    const QStringList lines = output.mid(after).split(u'\n');
    const qsizetype begin = lines.indexOf(QStringLiteral("## Begin Syntax Check"));
    const qsizetype end = lines.indexOf(QStringLiteral("## End Syntax Check"), begin);
    return begin < 0 || end < 0 ? QStringList() : lines.mid(begin, end - begin + 1);
}

} // namespace

// Check Syntax sent to an HTML editor opened by a script writes the same framed report the fixture expects, and
// the text of the page is not changed by it.
TEST(HtmlCheck, SendCommandChecksTheEditorsPage)
{
    TovanProcess tovan;
    const QString page = tovan.scratchPath(QStringLiteral("site/order-form.html"));
    QDir().mkpath(QFileInfo(page).path());
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("order-form.html")), page));
    const QString script = tovan.writeBelowRoot(
        "Tools/check.script",
        QStringLiteral("!!script\n"
                       "function DoCommand(param) {\n"
                       "    var editor = Host.openEditor('%1', true);\n"
                       "    Application.sendCommand(editor, 40132);\n"
                       "    Application.sendCommand(editor, 32910);\n"
                       "    alert('checked twice');\n"
                       "}\n"
                       "!!/script\n")
            .arg(page)
            .toUtf8());
    tovan.start({QStringLiteral("-exec"), script});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    ASSERT_TRUE(tovan.waitForOutput(QStringLiteral("Prompt: checked twice"))) << tovan.standardOutput().toStdString();

    QString expected = QString::fromUtf8(readBytes(fixture(QStringLiteral("order-form.expected"))));
    expected.replace(QStringLiteral("$PAGE"), page);
    const QString output = tovan.standardOutput();
    const QStringList first = framedReport(output);
    EXPECT_EQ(first.join(u'\n') + u'\n', expected) << output.toStdString();
    // F6 runs the same check a second time.
    const qsizetype secondStart = output.indexOf(QStringLiteral("## End Syntax Check")) + 1;
    EXPECT_EQ(framedReport(output, secondStart), first);
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(readBytes(page), readBytes(fixture(QStringLiteral("order-form.html"))));
}
