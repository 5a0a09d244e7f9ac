// Relative file names in a captured run's output lead to the folder the program ran in, also when the output is
// echoed on its way to the panel.
#include "app/EchoedOutput.h"
#include "support/TestSupport.h"
#include "tools/CapturedRun.h"
#include "tools/ErrorNavigator.h"
#include "tools/OutputPanelSink.h"
#include "tools/SourceLocationOpener.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace tovan;
using namespace tovan::test;

namespace {

// Stands where the shell opens documents: remembers the places it was asked to open.
class OpenedPlaces final : public SourceLocationOpener
{
public:
    bool openSourceLocation(const SourceLocation &location) override
    {
        opened.push_back(location);
        return true;
    }
    std::vector<SourceLocation> opened;
};

TEST(CapturedRunFolderTest, ARelativeCompilerLineLeadsToTheFileInTheFolderTheToolRanIn)
{
    ScratchDir scratch;
    const QString toolFolder = QDir(scratch.path()).filePath("project");
    const QString source = scratch.write("project/Hello.java", "class Hello {\n}\n");
    // A file of the same name where the IDE runs must not be taken instead.
    ASSERT_NE(QDir::currentPath(), toolFolder);

    StderrOutput fallback;
    OutputPanelSink panel(fallback);
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> echoFile{std::tmpfile(), &std::fclose};
    EchoedOutput echoed(panel, echoFile.get());
    OutputSink *const routes[] = {&panel, &echoed};
    for (OutputSink *route : routes) {
        panel.clear();
        ChildProcessSpec spec;
        spec.program = QStringLiteral("/bin/sh");
        spec.arguments = {QStringLiteral("-c"), QStringLiteral("echo compiling; echo 'Hello.java:2: error: x'")};
        spec.workingDirectory = toolFolder;
        ASSERT_EQ(CapturedRun::run(ProcessContext{*route, nullptr, nullptr}, {spec}), 0);
        panel.flush();

        OpenedPlaces places;
        ErrorNavigator navigator(panel.document(), places);
        EXPECT_TRUE(navigator.step(0, ErrorNavigator::Direction::Next).hit == 1);
        ASSERT_EQ(places.opened.size(), 1u);
        EXPECT_EQ(places.opened[0].path, source);
        EXPECT_EQ(places.opened[0].line, 2);
    }
}

} // namespace
