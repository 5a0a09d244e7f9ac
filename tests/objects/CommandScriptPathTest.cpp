// Which script a menu item or toolbar button is bound to.
#include "objects/CommandScriptPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

TEST(CommandScriptPath, ResolvesBelowTheToolsFolderOrAsAnExistingAbsolutePath)
{
    ScratchDir tools;
    ScratchDir elsewhere;
    const QString compile = tools.write("Java/Compile.script", "");
    tools.write("Notes.txt", "");
    const QString outside = elsewhere.write("Own.script", "");
    const QString missingOutside = elsewhere.file("Gone.script");
    const struct {
        QString path;
        QString expected; // empty: refused
    } cases[] = {
        {"Java/Compile", compile},
        {"Java\\Compile.script", compile},
        {"\\Java\\Compile", compile},
        {compile, compile},
        {outside, outside},
        {missingOutside, {}}, // an absolute path must exist too
        {"", {}},
        {"Java/Missing", {}},
        {"Notes.txt", {}}, // not a script
        {"Notes", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveCommandScriptPath(c.path, tools.path()).value_or(QString()), c.expected)
            << c.path.toStdString();
}

} // namespace
} // namespace tovan::test
