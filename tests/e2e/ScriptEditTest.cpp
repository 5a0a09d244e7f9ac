/*
 * Checks script-driven edits end to end by comparing the saved file with what sed makes of the
 * same input, once with LF and once with CR LF line ends. A -exec script opens the file, edits and
 * saves it. The test then waits for the bytes on disk to match, presses Ctrl+Z and Ctrl+S on the
 * virtual display and waits for the original bytes. A second test runs a file-operations script
 * and reads its results from the single prompt and from the trash folder in the scratch area.
 */
#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

namespace {

const QByteArray javaSource = "package demo;\n"
                              "import java.util.Vector;\n"
                              "import java.util.Map;\n"
                              "public class A {\n"
                              "    int x;\n"
                              "        int y;\n"
                              "    Vector<String> v = new Vector<>();\n"
                              "}\n";

// Feeds input to sed on standard input and returns what it writes to standard output; closing the
// write channel is what lets sed see the end of its input and finish. If sed cannot run, the
// result is empty.
QByteArray runSed(const QByteArray &input, const QStringList &arguments)
{
    QProcess sed;
    sed.start(QStringLiteral("sed"), arguments);
    sed.write(input);
    sed.closeWriteChannel();
    sed.waitForFinished();
    return sed.readAllStandardOutput();
}

// The same edit made by sed: every Vector becomes List, a first line is added, the line of x goes and the line of
// y takes three tabs; a CR LF file then gets CR LF on every line, the added one too.
QByteArray editedBySed(const QByteArray &input, bool crlf)
{
    const QByteArray edited = runSed(input, {QStringLiteral("-e"), QStringLiteral("s/Vector/List/g"), QStringLiteral("-e"),
                                             QStringLiteral("1i // edited"), QStringLiteral("-e"), QStringLiteral("/int x;/d"),
                                             QStringLiteral("-e"), QStringLiteral("s/^ *int y;/\\t\\t\\tint y;/")});
    // The second pass makes every line end in exactly one CR: \r\? takes a CR already there, so
    // converted lines keep one while the "// edited" line sed inserted with a bare LF gains one.
    // Example: "a\r\n" stays "a\r\n" and "// edited\n" becomes "// edited\r\n".
    return crlf ? runSed(edited, {QStringLiteral("-e"), QStringLiteral("s/\\r\\?$/\\r/")}) : edited;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Makes the parent folders first, since scratch paths like src/A.java may lie in folders that
    // do not exist yet.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A script edits a Java file with the find loop, insert, remove and setIndentLevel, then update and save: the bytes
// equal sed's edit, in the file's own line ends. One Undo takes the whole script back and saving then gives the
// original bytes.
TEST(ScriptEdit, ScriptEditEqualsSedAndOneUndoTakesItBack)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    // Each pass gets its own sandboxed process, while the one virtual display serves both.
    for (const bool crlf : {false, true}) {
        TovanProcess tovan;
        QByteArray original = javaSource;
        if (crlf)
            original.replace("\n", "\r\n");
        const QString path = tovan.scratchPath(QStringLiteral("src/A.java"));
        writeFile(path, original);
        // The script always inserts "// edited" with CR LF, yet the LF pass expects sed's plain LF
        // line, so the check also covers inserted text being written in the file's own line ends.
        // setIndentLevel(…, 3) is compared with sed's three tabs.
        writeFile(tovan.scratchPath(QStringLiteral("edit.script")),
                  "!!script\n"
                  "function DoCommand(path) {\n"
                  "    var ed = Host.openEditor(path, true);\n"
                  "    var fd = ed.findFirst('Vector', 0, 0);\n"
                  "    while (fd && fd.found) { ed.replace('List', fd); ed.findNext(fd); }\n"
                  "    ed.insert(0, 0, '// edited\\r\\n');\n"
                  "    var x = ed.findFirst('int x;', 0, 0).range.startLineIndex;\n"
                  "    ed.remove(x, 0, x + 1, 0);\n"
                  "    ed.setIndentLevel(ed.findFirst('int y;', 0, 0).range.startLineIndex, 3);\n"
                  "    ed.update('Fix imports');\n"
                  "    ed.save();\n"
                  "    ed.setActive();\n"
                  "}\n"
                  "!!/script\n");
        tovan.showOn(display.name());
        // -param= carries the Java file's path into DoCommand as its path argument.
        tovan.start({QStringLiteral("-exec"), QStringLiteral("edit.script"), QStringLiteral("-param=") + path});
        ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
        const QByteArray expected = editedBySed(original, crlf);
        // An empty expectation means sed produced nothing, and it would make the comparison below
        // meaningless.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return readBytes(path) == expected; }))
            << readBytes(path).toStdString() << "\n---\n" << expected.toStdString() << tovan.standardOutput().toStdString();

        QString error;
        // A single Ctrl+Z followed by a save must restore the original bytes exactly, so all the
        // script's changes have to form one undo step.
        ASSERT_TRUE(display.xdotoolSteps({VirtualDisplay::focusStep("^Tovan"), {"key", "ctrl+z"}, {"key", "ctrl+s"}}, &error))
            << error.toStdString();
        EXPECT_TRUE(waitUntil([&] { return readBytes(path) == original; })) << readBytes(path).toStdString();
        // Catches script failures that would otherwise show only on standard output.
        EXPECT_FALSE(tovan.standardOutput().contains(QStringLiteral("Error"))) << tovan.standardOutput().toStdString();
        tovan.sendSignal(SIGTERM);
        ASSERT_TRUE(tovan.waitForExit());
    }
}

// File setters, move, copy, search and deleteFile on a temporary tree through the running program; the deleted
// file is in the trash.
TEST(ScriptEdit, FileObjectsMoveCopySearchAndTrash)
{
    TovanProcess tovan;
    const QString tree = tovan.scratchPath(QStringLiteral("tree"));
    // Both files start under tree/a; folder b is made before start so the move has a folder to
    // land in.
    writeFile(tree + QStringLiteral("/a/One.java"), "one");
    writeFile(tree + QStringLiteral("/a/Two.java"), "two");
    writeFile(tovan.scratchPath(QStringLiteral("files.script")),
              "!!script\n"
              "function DoCommand(root) {\n"
              "    var f = File.search(root + '/a', 'One.java').getHead();\n"
              "    f.title = 'Uno';\n"
              "    var out = [f.name, File.move(root + '/a/Two.java', root + '/b/Two.java'),\n"
              "               File.copy(root + '/a/Uno.java', root + '/a/Copy.java'),\n"
              "               File.copy(root + '/a/Uno.java', root + '/a/Copy.java')];\n"
              "    var l = File.search(root, '*.java'), p = l.getHeadPosition(), names = [];\n"
              "    while (p.valid) names.push(l.getNext(p).name);\n"
              "    out.push(names.join(' '), File.deleteFile(root + '/a/Copy.java'), File.exists(root + '/a/Copy.java'));\n"
              "    Alert(out.join());\n"
              "}\n"
              "!!/script\n");
    QDir().mkpath(tree + QStringLiteral("/b"));
    tovan.start({QStringLiteral("-exec"), QStringLiteral("files.script"), QStringLiteral("-param=") + tree});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    // The only prompt is the script's Alert with out joined by commas: the renamed file's name,
    // the move's result, a first copy that succeeds, a second copy onto the same name that gives
    // false, the names a search of the whole tree finds in this order, deleteFile's result, and
    // exists afterwards.
    EXPECT_EQ(tovan.prompts(), QStringList{QStringLiteral("Uno.java,true,true,false,Copy.java Uno.java Two.java,true,false")});
    // Setting title to Uno renamed One.java to Uno.java with its contents kept, so the deleted
    // copy holds "one" and is expected under data/Trash/files in the scratch area.
    EXPECT_EQ(readBytes(tovan.scratchPath(QStringLiteral("data/Trash/files/Copy.java"))), QByteArray("one"));
    // The refused second copy is also reported on standard output.
    EXPECT_TRUE(tovan.standardOutput().contains(QStringLiteral("because it already exists")));
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
}
