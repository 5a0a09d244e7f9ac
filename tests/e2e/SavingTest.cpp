#include "TovanProcess.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <unistd.h>

using tovan::test::readBytes;
using tovan::test::TovanProcess;
using tovan::test::UnwritableFolder;
using tovan::test::VirtualDisplay;
using tovan::test::waitUntil;

namespace {

// Keys that type `text` at the very start of the focused document.
QList<QStringList> typeAtStart(const QString &text)
{
    return {VirtualDisplay::focusStep("^Tovan"), {"key", "ctrl+Home"}, {"type", "--delay", "10", text}};
}

const QStringList kSave = {"key", "ctrl+s"};

} // namespace

// A person types at the start of a file and saves it with Ctrl+S. Whatever stands around the file (other hard links,
// a folder the user cannot write to, a byte-order mark), the file on disk ends up with the text shown, and the
// program then closes without a question.
TEST(Saving, TypedTextReachesTheFileWhateverSurroundsIt)
{
    const struct Case {
        const char *name;
        QByteArray bytes;
        // Prepares what surrounds the file; returns the path whose bytes to check and keeps what it made alive.
        std::function<QString(const QString &path, std::shared_ptr<void> &keep)> surround;
        QByteArray saved;
        QString notice;
    } cases[] = {
        {"another hard link", "text\n",
         [](const QString &path, std::shared_ptr<void> &) {
             const QString other = QFileInfo(path).absolutePath() + QStringLiteral("/other-name.txt");
             return ::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()) == 0 ? other
                                                                                                          : QString();
         },
         "Xtext\n", {}},
        {"a folder nobody may add files to", "text\n",
         [](const QString &path, std::shared_ptr<void> &keep) {
             auto locked = std::make_shared<UnwritableFolder>(QFileInfo(path).absolutePath());
             keep = locked;
             return locked->holds() ? path : QString();
         },
         "Xtext\n", QStringLiteral("was written in place: no temporary file can be made in its folder")},
        {"a byte-order mark", "\xEF\xBB\xBFtext\n", [](const QString &path, std::shared_ptr<void> &) { return path; },
         "\xEF\xBB\xBFXtext\n", {}},
    };
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TovanProcess tovan;
        const QString path = tovan.writeBelowRoot("Documents/saved/file.txt", c.bytes);
        std::shared_ptr<void> surroundings;   // released before the sandbox goes
        const QString checked = c.surround(path, surroundings);
        ASSERT_FALSE(checked.isEmpty()) << "could not prepare the surroundings";
        tovan.showOn(display.name());
        tovan.start({path});
        ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();

        QString error;
        ASSERT_TRUE(display.xdotoolSteps(typeAtStart("X") << kSave, &error)) << error.toStdString();
        EXPECT_TRUE(waitUntil([&] { return readBytes(checked) == c.saved; })) << readBytes(checked).toStdString();
        if (!c.notice.isEmpty()) {
            EXPECT_TRUE(tovan.waitForOutput("Notice: \"" + path + "\" " + c.notice)) << tovan.standardOutput().toStdString();
        }

        tovan.sendSignal(SIGTERM);
        ASSERT_TRUE(tovan.waitForExit());
        EXPECT_EQ(tovan.exitCode(), 0);
        EXPECT_TRUE(tovan.prompts().isEmpty()) << tovan.prompts().join(u'\n').toStdString();
    }
}

// Another program writes the file while the IDE stays active; saving asks before overwriting, and "no" keeps the
// other program's text.
TEST(Saving, AFileChangedByAnotherProgramIsOverwrittenOnlyWhenTheUserSaysSo)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    TovanProcess tovan;
    const QString path = tovan.writeBelowRoot("Documents/shared.txt", "text\n");
    tovan.setPromptAnswers({"no", "yes"});
    tovan.showOn(display.name());
    tovan.start({path});
    ASSERT_TRUE(tovan.waitUntilReady()) << tovan.standardError().toStdString();
    const QString question = "The file \"" + path + "\" was changed by another program since it was read. Overwrite it?";

    QString error;
    ASSERT_TRUE(display.xdotoolSteps(typeAtStart("X"), &error)) << error.toStdString();
    tovan.writeBelowRoot("Documents/shared.txt", "written by a build\n");
    ASSERT_TRUE(display.xdotoolSteps({kSave}, &error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return tovan.prompts().size() == 1; })) << tovan.standardOutput().toStdString();
    EXPECT_EQ(tovan.prompts()[0], question);
    EXPECT_EQ(readBytes(path), "written by a build\n");

    ASSERT_TRUE(display.xdotoolSteps({kSave}, &error)) << error.toStdString();
    EXPECT_TRUE(waitUntil([&] { return readBytes(path) == "Xtext\n"; })) << readBytes(path).toStdString();

    tovan.sendSignal(SIGTERM);
    ASSERT_TRUE(tovan.waitForExit());
    EXPECT_EQ(tovan.exitCode(), 0);
    EXPECT_EQ(tovan.prompts(), (QStringList{question, question}));
}
