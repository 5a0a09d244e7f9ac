// The Tools menu over a real Tools folder: the scripts it lists, running one, Stop and the trace switch.
#include "platform/Prompt.h"
#include "scripting/RunningJobList.h"
#include "scripting/ScriptEnvironment.h"
#include "shell/ToolsMenu.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace tovan::test {
namespace {

// Answers every question with Ok, so running a tool never waits on a dialog.
class NoPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

// A job that ends as soon as it is stopped.
class EndingJob final : public RunningJob
{
public:
    // Stopping removes the job from the list at once, so Stop can be checked to empty the list
    // without waiting.
    explicit EndingJob(RunningJobList &list) : m_list(list) {}
    void stop() override { m_list.remove(*this); }

private:
    RunningJobList &m_list;
};

class ToolsMenuTest : public ::testing::Test
{
protected:
    // Every tool throws "tool ran", so running one shows up in the output. The folder mixes tools
    // with a text file, a Shared folder, event handlers and data to check what is listed.
    ToolsMenuTest()
    {
        const QByteArray tool = "!!script\nfunction DoCommand() { throw new Error('tool ran'); }\n!!/script\n";
        tools.write(QStringLiteral("Top.script"), tool);
        tools.write(QStringLiteral("Java/Compile.script"), tool);
        tools.write(QStringLiteral("Java/Run.script"), tool);
        tools.write(QStringLiteral("Java/Shared/Common.script"), tool);
        tools.write(QStringLiteral("Java/notes.txt"), "");
        tools.write(QStringLiteral("EventHandlers/Startup/onStartup.script"), tool);
        tools.write(QStringLiteral("Data/x.script"), tool);
    }

    ScratchDir tools;
    RecordingOutput output;
    NoPrompt prompt;
    ScriptEnvironment environment{output, prompt, tools.path()};
};

TEST_F(ToolsMenuTest, ListsTheToolScriptsOfEachFolderButNotHandlersDataOrSharedCode)
{
    QStringList listed;
    for (const ToolsMenu::ToolScript &script : ToolsMenu::findToolScripts(tools.path()))
        listed << (script.folder.isEmpty() ? script.name : script.folder + u'/' + script.name);
    // Shared code, EventHandlers, Data and non-script files are left out, and top-level tools come
    // first.
    EXPECT_EQ(listed, (QStringList{"Top", "Java/Compile", "Java/Run"}));
}

// With the user's own Tools folder the menu shows both folders' tools; a personal copy stands in for the shipped one.
TEST_F(ToolsMenuTest, ListsTheUnionOfTheUsersAndTheShippedTools)
{
    ScratchDir personal;
    // Run also exists in the shipped folder, while Format and Mine are only in the personal one.
    personal.write(QStringLiteral("Java/Run.script"), "");
    personal.write(QStringLiteral("Java/Format.script"), "");
    personal.write(QStringLiteral("Mine/Tool.script"), "");
    QStringList listed;
    QStringList paths;
    for (const ToolsMenu::ToolScript &script : ToolsMenu::findToolScripts(ToolsFolders(tools.path(), personal.path()))) {
        listed << (script.folder.isEmpty() ? script.name : script.folder + u'/' + script.name);
        paths << script.path;
    }
    // Within a folder the tools are sorted by name, and Run's path is the personal copy.
    EXPECT_EQ(listed, (QStringList{"Top", "Java/Compile", "Java/Format", "Java/Run", "Mine/Tool"}));
    EXPECT_EQ(paths, (QStringList{tools.file("Top.script"), tools.file("Java/Compile.script"),
                                  personal.file("Java/Format.script"), personal.file("Java/Run.script"),
                                  personal.file("Mine/Tool.script")}));
}

TEST_F(ToolsMenuTest, AnEntryRunsItsScriptAndStopAndTraceActOnTheEnvironment)
{
    QMenu menu;
    // In this test `tools` names the menu, which hides the fixture's folder of the same name.
    ToolsMenu tools(environment);
    tools.addTo(menu);
    QMenu *java = nullptr;
    for (QAction *action : menu.actions())
        if (action->menu() && action->text() == QLatin1StringView("Java"))
            java = action->menu();
    ASSERT_TRUE(java);
    // Java lists only Compile and Run, with no submenu for Shared.
    ASSERT_EQ(java->actions().size(), 2);
    EXPECT_EQ(java->actions()[1]->text(), QStringLiteral("Run"));

    java->actions()[1]->trigger();
    // The tool's thrown error is written to the output, which shows that the script ran.
    EXPECT_TRUE(output.lines().join(QString()).contains(QStringLiteral("tool ran")));

    // Opening the menu again lists it afresh, once.
    emit menu.aboutToShow();
    // Showing the menu twice must leave one Java submenu, not two.
    emit menu.aboutToShow();
    int javaMenus = 0;
    for (QAction *action : menu.actions())
        javaMenus += action->menu() && action->text() == QLatin1StringView("Java");
    EXPECT_EQ(javaMenus, 1);

    EXPECT_FALSE(tools.stopAction().isEnabled());
    environment.runningJobs().add(std::make_shared<EndingJob>(environment.runningJobs()));
    // Stop's enabled state is updated when the menu opens, so it is shown again after the job is
    // added.
    emit menu.aboutToShow();
    ASSERT_TRUE(tools.stopAction().isEnabled());
    tools.stopAction().trigger();
    EXPECT_TRUE(environment.runningJobs().isEmpty());
    EXPECT_FALSE(tools.stopAction().isEnabled());

    // Each trigger of Trace flips the environment's tracing switch.
    tools.traceAction().trigger();
    EXPECT_TRUE(environment.isTracing());
    tools.traceAction().trigger();
    EXPECT_FALSE(environment.isTracing());
}

} // namespace
} // namespace tovan::test
