#include "TovanProcess.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>

using tovan::test::TovanProcess;

// A type the start-up script defines is a document type like the built-in ones: the script finds it again by its
// extension, and a file with that extension named on the command line opens as a document of that type (its own
// configure script runs, and no foreign-file question is asked).
TEST(ScriptDefinedTypes, AFileOfATypeDefinedAtStartUpOpensAsThatType)
{
    TovanProcess tovan;
    tovan.writeBelowRoot("Tools/EventHandlers/Startup/onStartup.script",
                         "!!script\n"
                         "function OnNotify(message) {\n"
                         "    Application.createDocumentType('Python file', 'Python', 'Python Files (*.py)', '.py');\n"
                         "    Host.getOutput().writeLine('defined '\n"
                         "        + Application.getDocumentTemplate('py').getFileTypeName());\n"
                         "}\n"
                         "!!/script\n");
    tovan.writeBelowRoot("Tools/EventHandlers/Python file/onConfigureEditor.script",
                         "!!script\n"
                         "function OnNotify(editor, firstCharacters) {\n"
                         "    Host.getOutput().writeLine('configured as Python: ' + firstCharacters);\n"
                         "}\n"
                         "!!/script\n");
    const QString path = tovan.writeBelowRoot("Documents/tool.py", "print('hello')\n");
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    EXPECT_TRUE(tovan.waitForOutput("defined Python file")) << tovan.standardOutput().toStdString();
    EXPECT_TRUE(tovan.waitForOutput("configured as Python: print('hello')")) << tovan.standardOutput().toStdString();
    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0) << tovan.standardError().toStdString();
    EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo(tovan.rootPath("Tools/EventHandlers/Python file")).isDir());
}
