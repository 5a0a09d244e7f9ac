/*
 * Tests DocumentFile, which reads a file into a CSourceDoc and writes it back, through a
 * TestedFile that wires the document to recording output, a scripted prompt, logging event
 * handlers, and stores under the scratch Data folder. Each test writes bytes with ScratchDir,
 * calls read, and edits through the document or its line store. It then checks save's result, the
 * bytes on disk, the questions asked and the event log. checkFile compares the file with what was
 * read, asks a FileChangeChooser when it differs unless reloading is automatic, and returns true
 * when the text was read again. Modification times are set with utime, so a change with the same
 * content length is still seen.
 */
#include "editor/DocumentFile.h"

#include "editor/AuxInfoStore.h"
#include "editor/BackupStore.h"
#include "editor/FileChangeChooser.h"
#include "editor/FileEventHandlers.h"
#include "editor/SourceDoc.h"
#include "platform/OutputSink.h"
#include "platform/Prompt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace tovan;
using tovan::test::readBytes;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;
using tovan::test::UnwritableFolder;

namespace {

// Records every text; answers from `answers` in turn, then OK.
class RecordedPrompt final : public Prompt
{
public:
    // Each question is recorded before it is answered, so tests can check what was asked and in
    // what order. Once the queued answers run out, every question gets Ok.
    PromptAnswer ask(const QString &text, PromptButtons) override
    {
        questions << text;
        return answers.isEmpty() ? PromptAnswer::Ok : answers.takeFirst();
    }
    QStringList questions;
    QList<PromptAnswer> answers;
};

class AnsweringChooser final : public FileChangeChooser
{
public:
    // Defaults to NoChanges, which leaves the document as it is.
    explicit AnsweringChooser(FileChangeAnswer answer = FileChangeAnswer::NoChanges) : answer(answer) {}
    FileChangeAnswer choose(const QString &text) override
    {
        asked << text;
        return answer;
    }
    FileChangeAnswer answer;
    QStringList asked;
};

// Records each event with the line count the document had when it ran, and can act from inside an event.
class RecordedEvents final : public FileEventHandlers
{
public:
    // The line count is taken when the event fires, which shows whether the text is in the
    // document yet. duringLoad runs inside this event, while the read is still in progress.
    void onConfigureEditor(CSourceDoc &document, const QByteArray &first) override
    {
        log << QStringLiteral("configure %1 lines: ").arg(document.lines().lineCount()) + QString::fromLatin1(first);
        if (duringLoad)
            duringLoad();
    }
    void onOpenFile(CSourceDoc &document) override
    {
        log << QStringLiteral("open %1 lines").arg(document.lines().lineCount());
    }
    void onSaveFile(CSourceDoc &, bool implicitSave) override { log << QStringLiteral("save %1").arg(implicitSave); }
    void onPreSaveFile(CSourceDoc &, bool) override { log << "preSave"; }
    void onSavedFile(CSourceDoc &, bool) override { log << "saved"; }
    void onPreprocess(CSourceDoc &document) override { log << "preprocess " + document.path(); }
    void onPostSaveFile(CSourceDoc &, bool) override { log << "postSave"; }
    void onCloseFile(CSourceDoc &) override { log << "close"; }
    void onModifyReadOnly(CSourceDoc &) override { log << "modifyReadOnly"; }
    // The returned flag tells DocumentFile whether the script dealt with the change; false lets
    // the chooser be asked.
    bool onReadOnlyStatusChanged(CSourceDoc &) override
    {
        log << "readOnlyChanged";
        return readOnlyHandled;
    }
    void onWarning(const QString &text) override { log << "warning " + text; }

    QStringList log;
    std::function<void()> duringLoad;
    bool readOnlyHandled = false;
};

struct TestedFile
{
    // Members are built in declaration order, so output, prompt, events, aux and backups exist
    // before file takes references to them. Every TestedFile starts with its editor visible.
    explicit TestedFile(const ScratchDir &dir, FileOptions fileOptions = {})
        : aux(dir.file("Data")), backups(dir.file("Data")), document(48),
          file(document, FileServices{output, prompt, &aux, &backups, &events, {}}, fileOptions)
    {
        file.setEditorVisible(true);
    }

    // The document's line texts, without line ends.
    QByteArrayList lines() const
    {
        QByteArrayList texts;
        for (int i = 0; i < document.lines().lineCount(); ++i)
            texts << document.lines().lineAt(i)->text().toByteArray();
        return texts;
    }

    RecordingOutput output;
    RecordedPrompt prompt;
    RecordedEvents events;
    AuxInfoStore aux;
    BackupStore backups;
    CSourceDoc document;
    DocumentFile file;
};

// Options with code folding on, for the outline tests.
FileOptions withFolding()
{
    FileOptions options;
    options.preferences.codeFolding = true;
    return options;
}

// Sets the access and modification times to the same second; utime's result is not checked.
void setModifiedTime(const QString &path, time_t seconds)
{
    const utimbuf times{seconds, seconds};
    ::utime(QFile::encodeName(path).constData(), &times);
}

} // namespace

TEST(DocumentFile, LoadThenSaveWithoutEditsIsByteIdentical)
{
    // The cases cover each kind of line end, missing final breaks, empty input, non-ASCII bytes,
    // byte-order marks, and a file large enough to be written in several pieces. All must come
    // back byte for byte.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"unix", "class A {\n\tint x;\n}\n"},
        {"windows", "class A {\r\n\tint x;\r\n}\r\n"},
        {"macintosh", "class A {\r\tint x;\r}\r"},
        {"no final break", "line one\nline two"},
        {"no break at all", "just one line"},
        {"empty", ""},
        {"blank lines at the end", "a\n\n\n"},
        {"only a break", "\r\n"},
        {"latin-1", "caf\xe9 \xe0 la cr\xe8me\n"},
        {"utf-8", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\r\n"},
        {"very long line", QByteArray(5000, 'x') + "\n"},
        {"utf-8 with a byte-order mark", "\xEF\xBB\xBF" "caf\xc3\xa9\r\n"},
        {"only a byte-order mark", "\xEF\xBB\xBF"},
        {"written in several pieces", (QByteArray(78, 'x') + "\r\n").repeated(40000) + "end"},
    };
    ScratchDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own file name, so no case can reuse another's file.
        const QString path = dir.write(QStringLiteral("%1.txt").arg(c.name), c.bytes);
        TestedFile tested(dir);
        ASSERT_TRUE(tested.file.read(path));
        EXPECT_FALSE(tested.document.isModified());
        ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
        EXPECT_EQ(readBytes(path), c.bytes);
    }
}

// Saving writes the replacements, not the bytes that were read: unless the user edited the text since, saving asks.
TEST(DocumentFile, NulBytesAreSavedAsTheReplacementOnlyWhenTheUserAgrees)
{
    ScratchDir dir;
    // Seven bytes with two NULs. Reading replaces each NUL with '$', which is why the saved texts
    // hold '$'.
    const QByteArray bytes("a\0b\nc\0\n", 7);
    const QString path = dir.write("nul.txt", bytes);
    const QString question = "The file \"" + path + "\" was changed on reading: save anyway?";
    // Declining leaves the file as it was read, and save does not report Saved. An edit after
    // reading needs no question, so the replaced text is written straight away.
    const struct { const char *name; bool edit; QList<PromptAnswer> answers; QStringList asked; QByteArray saved; } cases[] = {
        {"declined", false, {PromptAnswer::No}, {question}, bytes},
        {"agreed", false, {PromptAnswer::Yes}, {question}, "a$b\nc$\n"},
        {"edited since", true, {}, {}, "Xa$b\nc$\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rewritten for each case, since an earlier case may have saved over it.
        dir.write("nul.txt", bytes);
        TestedFile tested(dir);
        ASSERT_TRUE(tested.file.read(path));
        EXPECT_EQ(tested.output.lines(), QStringList{"Warning: File: \"" + path
                                                     + "\"\r\ncontains invalid characters which have been replaced with '$'.\r\n"});
        if (c.edit) {
            ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 0}}, "X"));
        }
        tested.prompt.answers = c.answers;
        // save counts as Saved exactly when the bytes on disk changed.
        EXPECT_EQ(tested.file.save() == DocumentFile::SaveResult::Saved, c.saved != bytes);
        EXPECT_EQ(tested.prompt.questions, c.asked);
        EXPECT_EQ(readBytes(path), c.saved);
        // Once saved, the file holds what the document shows: no further question.
        if (c.saved != bytes) {
            ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
            EXPECT_EQ(tested.prompt.questions, c.asked);
        }
    }
}

// However many characters were replaced, nothing was cut off, so the warning says only what happened.
TEST(DocumentFile, InvalidCharacterWarningsSayWhatWasReplaced)
{
    // With checkInvalidCharactersOnOpen set, control bytes are replaced too, and the warning uses
    // CR LF. Without it only NULs are replaced, and the null-character warning ends its first line
    // with LF. 150 or 120 replacements still give a single warning.
    const struct { bool check; QByteArray bytes; QByteArray expected; QString middle; } cases[] = {
        {true, QByteArray(150, '\x01'), QByteArray(150, '$'),
         "\"\r\ncontains invalid characters which have been replaced with '"},
        {false, QByteArray(120, '\0') + "\x01", QByteArray(120, '$') + "\x01",
         "\"\ncontains null characters which have been replaced with '"},
        {false, QByteArray("\x01\0", 2), "\x01$", "\"\ncontains null characters which have been replaced with '"},
    };
    ScratchDir dir;
    for (const auto &c : cases) {
        const QString path = dir.write("bad.txt", c.bytes);
        FileOptions options;
        options.preferences.checkInvalidCharactersOnOpen = c.check;
        TestedFile tested(dir, options);
        ASSERT_TRUE(tested.file.read(path));
        EXPECT_EQ(tested.lines(), QByteArrayList{c.expected});
        EXPECT_EQ(tested.output.lines(), QStringList{"Warning: File: \"" + path + c.middle + "$'.\r\n"});
    }
}

TEST(DocumentFile, ConversionsOnOpenAndSave)
{
    ScratchDir dir;
    FileOptions options;
    // With tab size 4, openConversion 1 turns eight leading spaces into two tabs. The line
    // starting with two spaces, too few for a tab, is kept, and so are its inner spaces.
    options.tabSize = 4;
    options.openConversion = 1;
    const QString path = dir.write("A.java", "        x\n  x  y\n");
    TestedFile opened(dir, options);
    ASSERT_TRUE(opened.file.read(path));
    EXPECT_EQ(opened.lines(), (QByteArrayList{"\t\tx", "  x  y"}));

    options = {};
    // On save, saveConversion 1 with tab size 2 writes the leading tab as two spaces.
    options.tabSize = 2;
    options.saveConversion = 1;
    const QString tabbed = dir.write("B.java", "\tx\n");
    TestedFile saved(dir, options);
    ASSERT_TRUE(saved.file.read(tabbed));
    ASSERT_EQ(saved.file.save(), DocumentFile::SaveResult::Saved);
    EXPECT_EQ(readBytes(tabbed), "  x\n");
}

TEST(DocumentFile, VeryLongLinesAreReportedWithFileAndLine)
{
    ScratchDir dir;
    // A line of 2001 characters is reported and one of 2000 is not; line numbers in the report
    // start at 1.
    const QString path = dir.write("long.txt", "short\n" + QByteArray(2001, 'x') + "\n" + QByteArray(2000, 'y'));
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    EXPECT_EQ(tested.output.lines(), QStringList{"File \"" + path + "\" Line 2: Warning: very long line"});
}

TEST(DocumentFile, EmptyFileHasItsLineBeforeAnyScriptRuns)
{
    ScratchDir dir;
    const QString path = dir.write("empty.txt", "");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    // An empty file already has its one empty line when the configure and open events run.
    EXPECT_EQ(tested.events.log, (QStringList{"configure 1 lines: ", "open 1 lines"}));
    EXPECT_EQ(tested.lines(), QByteArrayList{""});
}

TEST(DocumentFile, ScriptsRunningDuringTheLoadCannotEditSaveOrCloseTheDocument)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "class A {}\n");
    TestedFile tested(dir);
    std::vector<bool> attempts;
    // Every attempt made from inside onConfigureEditor must fail, including saveAs, close and a
    // forced checkFile. Once the read has finished, the document is editable and not left
    // read-only.
    tested.events.duringLoad = [&] {
        AnsweringChooser chooser;
        attempts = {tested.file.mayEdit(), tested.file.save() == DocumentFile::SaveResult::Saved,
                    tested.file.saveAs(dir.file("copy.java")), tested.file.close(),
                    tested.file.checkFile(true, chooser),
                    tested.document.replaceText({{0, 0}, {0, 0}}, "x")};
    };
    ASSERT_TRUE(tested.file.read(path));
    EXPECT_EQ(attempts, std::vector<bool>(6, false));
    EXPECT_EQ(tested.lines(), QByteArrayList{"class A {}"});
    EXPECT_FALSE(QFileInfo::exists(dir.file("copy.java")));
    EXPECT_TRUE(tested.file.mayEdit());
    EXPECT_FALSE(tested.document.isReadOnly());
}

TEST(DocumentFile, SaveRunsTheEventsInOrder)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "a\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    tested.events.log.clear();
    // save(true) is an automatic save, logged as "save 1". The pre-save, saved, preprocess and
    // post-save events follow in that order.
    ASSERT_EQ(tested.file.save(true), DocumentFile::SaveResult::Saved);
    EXPECT_EQ(tested.events.log, (QStringList{"save 1", "preSave", "saved", "preprocess " + path, "postSave"}));
}

TEST(DocumentFile, SaveAsTakesTheChosenFormatOnlyWhenItSucceeds)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "a\nb\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    EXPECT_EQ(tested.file.lineEndFormat(), LineEndFormat::Unix);

    // Save As into a folder that does not exist fails with one question naming the target. The
    // document keeps its path and its Unix line ends.
    EXPECT_FALSE(tested.file.saveAs(dir.file("missing/B.java"), lineEndFormatFromChoice("Windows")));
    EXPECT_EQ(tested.document.path(), path);
    EXPECT_EQ(tested.file.lineEndFormat(), LineEndFormat::Unix);
    ASSERT_EQ(tested.prompt.questions.size(), 1);
    EXPECT_TRUE(tested.prompt.questions[0].contains(dir.file("missing/B.java")));

    // On this platform "Default" writes LF, the same as "Unix".
    const struct { QString choice; QByteArray bytes; } choices[] = {
        {"Windows", "a\r\nb\r\n"}, {"Macintosh", "a\rb\r"}, {"Default", "a\nb\n"}, {"Unix", "a\nb\n"}};
    for (const auto &c : choices) {
        const QString target = dir.file(c.choice + ".java");
        ASSERT_TRUE(tested.file.saveAs(target, lineEndFormatFromChoice(c.choice)));
        EXPECT_EQ(tested.document.path(), target);
        EXPECT_EQ(readBytes(target), c.bytes) << c.choice.toStdString();
    }
}

TEST(DocumentFile, ReadOnlyDocumentRefusesSavingAndEditing)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "a\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    // A read-only document refuses save with a question, refuses editing and runs
    // onModifyReadOnly.
    tested.document.setReadOnly(true);

    EXPECT_EQ(tested.file.save(), DocumentFile::SaveResult::Failed);
    EXPECT_EQ(tested.prompt.questions,
              QStringList{"The file \"" + path + "\" is a read-only file. You must save to a different file."});
    EXPECT_FALSE(tested.file.mayEdit());
    EXPECT_TRUE(tested.events.log.contains("modifyReadOnly"));

    // A document that never had a path needs Save As.
    CSourceDoc untitled(48);
    DocumentFile untitledFile(untitled, FileServices{tested.output, tested.prompt}, {});
    EXPECT_EQ(untitledFile.save(), DocumentFile::SaveResult::NeedsSaveAs);
}

TEST(DocumentFile, AnyChangeOfTheFileCountsAsAnOutsideChange)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "old\n");
    // Each case starts from the same content and time, then changes only the time, only the size,
    // or the file itself.
    setModifiedTime(path, 2000000000);
    const struct { const char *name; std::function<void()> change; } changes[] = {
        {"older time", [&] { setModifiedTime(path, 1000000000); }},
        {"same time, other size", [&] { dir.write("A.java", "older\n"); setModifiedTime(path, 2000000000); }},
        {"replaced by another file", [&] {
             // The replacement has the same size and modification time, so only the file itself
             // differs from the one that was read.
             const QString other = dir.write("other", "new\n");
             setModifiedTime(other, 2000000000);
             QFile::remove(path);
             QFile::rename(other, path);
         }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        dir.write("A.java", "old\n");
        setModifiedTime(path, 2000000000);
        TestedFile tested(dir);
        ASSERT_TRUE(tested.file.read(path));
        AnsweringChooser unchanged;
        // Straight after reading, nothing has changed: checkFile returns false and asks nothing.
        EXPECT_FALSE(tested.file.checkFile(false, unchanged));
        EXPECT_TRUE(unchanged.asked.isEmpty());

        c.change();
        AnsweringChooser chooser(FileChangeAnswer::Reload);
        EXPECT_TRUE(tested.file.checkFile(false, chooser));
        EXPECT_EQ(chooser.asked, QStringList{"File " + CEditorsDoc::abbreviatePath(path, 72)
                                             + " has been modified outside of the IDE."});
        // The reload reads the new bytes; chopped(1) drops the final break, which gives the
        // document's single line.
        EXPECT_EQ(tested.lines(), QByteArrayList{readBytes(path).chopped(1)});
        // Asked once per change.
        EXPECT_FALSE(tested.file.checkFile(false, chooser));
    }
}

TEST(DocumentFile, ChangedFileAnswers)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "old\n");
    setModifiedTime(path, 1000000000);
    for (FileChangeAnswer answer : {FileChangeAnswer::SetModified, FileChangeAnswer::NoChanges}) {
        TestedFile tested(dir);
        ASSERT_TRUE(tested.file.read(path));
        // Each answer gets its own later time, and the + 1 keeps it after the time that was read.
        // SetModified marks the document modified, NoChanges leaves it clean, and neither reloads.
        setModifiedTime(path, 1000000000 + 1 + int(answer));
        AnsweringChooser chooser(answer);
        EXPECT_FALSE(tested.file.checkFile(false, chooser));
        EXPECT_EQ(tested.document.isModified(), answer == FileChangeAnswer::SetModified);
    }

    FileOptions automatic;
    // With automatic reloading, the changed file is read again without asking.
    automatic.preferences.reloadChangedFilesAutomatically = true;
    TestedFile tested(dir, automatic);
    ASSERT_TRUE(tested.file.read(path));
    dir.write("A.java", "new text\n");
    AnsweringChooser chooser;
    EXPECT_TRUE(tested.file.checkFile(false, chooser));
    EXPECT_TRUE(chooser.asked.isEmpty());
    EXPECT_EQ(tested.lines(), QByteArrayList{"new text"});
}

TEST(DocumentFile, ReadOnlyStatusChangeAsksUnlessTheScriptDealtWithIt)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "a\n");
    for (bool handled : {true, false}) {
        TestedFile tested(dir);
        tested.events.readOnlyHandled = handled;
        ASSERT_TRUE(tested.file.read(path));
        // The document says read-only, the file is writable: the attribute changed.
        tested.document.setReadOnly(true);
        AnsweringChooser chooser;
        // The return value is not checked. In both cases the read-only flag is cleared, and the
        // chooser is asked only when the script returned false.
        tested.file.checkFile(false, chooser);
        EXPECT_FALSE(tested.document.isReadOnly());
        EXPECT_TRUE(tested.events.log.contains("readOnlyChanged"));
        EXPECT_EQ(chooser.asked.size(), handled ? 0 : 1);
        if (!handled)
            EXPECT_TRUE(chooser.asked[0].endsWith("\r\nhas been modified outside of the IDE."));
    }
}

TEST(DocumentFile, FoldOutlineIsAppliedWhenItFitsAndDroppedWithAWarningWhenNot)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "class A {\n  int x;\n}\n");
    const LineStateList fitting{{0, 0}, {1, 1}, {1, -1}};
    {
        TestedFile tested(dir, withFolding());
        ASSERT_TRUE(tested.aux.writeOutline(path, fitting, tested.output));
        ASSERT_TRUE(tested.file.read(path));
        EXPECT_EQ(tested.document.lines().lineAt(1)->depth(), 1);
        EXPECT_FALSE(tested.document.lines().lineAt(1)->isVisible());
    }
    for (bool reloading : {false, true}) {
        TestedFile tested(dir, withFolding());
        if (reloading)
            ASSERT_TRUE(tested.file.read(path));
        // One state more than the file has lines does not fit. The outline is dropped from the
        // index, and the text goes both to output and to the warning event: a Warning on first
        // read, a Notice on reload.
        LineStateList tooLong = fitting;
        tooLong.append({1, 0});
        ASSERT_TRUE(tested.aux.writeOutline(path, tooLong, tested.output));
        AnsweringChooser chooser;
        // With the default chooser, checkFile(true, …) reads the file again here and returns true.
        ASSERT_TRUE(reloading ? tested.file.checkFile(true, chooser) : tested.file.read(path));
        const QString text = (reloading ? "Notice: " : "Warning: ")
            + QStringLiteral("Removing persistent invalid code folding information for file: \"") + path + "\"";
        EXPECT_EQ(tested.output.lines(), QStringList{text});
        EXPECT_TRUE(tested.events.log.contains("warning " + text));
        EXPECT_FALSE(tested.document.lines().anyChildren());
        EXPECT_FALSE(tested.aux.index().contains(path + ".lines"));
    }
}

TEST(DocumentFile, MarkersAreAttachedToTheirLinesAndFollowEdits)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "a\nb\nc\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.aux.writeMarkers(path, {{"bm", "", 1, -1, 1, 0}, {"gone", "", 7, -1, 1, 0}}, tested.output));
    ASSERT_TRUE(tested.file.read(path));
    EXPECT_EQ(tested.document.lines().markerLine("bm"), tested.document.lines().lineAt(1));
    EXPECT_EQ(tested.document.lines().markerLine("gone"), nullptr);

    ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 0}}, "new\n"));
    ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
    const std::vector<StoredMarker> stored = *tested.aux.readMarkers(path);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].line, 2);
}

TEST(DocumentFile, ClosingWithoutSavingKeepsTheLastSavedOutlineAndMarkers)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "class A {\n  int x;\n}\n");
    const LineStateList outline{{1, 0}, {1, 1}, {1, -1}};
    for (bool discard : {true, false}) {
        TestedFile tested(dir, withFolding());
        ASSERT_TRUE(tested.aux.writeOutline(path, outline, tested.output));
        ASSERT_TRUE(tested.aux.writeMarkers(path, {{"bm", "", 2, -1, 1, 0}}, tested.output));
        ASSERT_TRUE(tested.file.read(path));
        ASSERT_TRUE(tested.document.deleteText({{0, 0}, {1, 0}}));
        if (discard)
            tested.file.discardChanges();
        else
            ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
        ASSERT_TRUE(tested.file.close());
        EXPECT_EQ(tested.events.log.last(), "close");
        EXPECT_EQ(tested.aux.readMarkers(path)->at(0).line, discard ? 2 : 1);
        EXPECT_EQ(tested.aux.index().contains(path + ".lines"), discard);
        if (discard)
            EXPECT_EQ(tested.aux.readOutline(path), outline);
    }
}

TEST(DocumentFile, BackupCopyHasAFlatNameAndLivesUntilTheNextSaveOrClose)
{
    ScratchDir dir;
    const QString path = dir.write("src/pkg/A.java", "original\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    // Reading makes a backup copy in Data/Temp. Its name starts with the path flattened into one
    // name without '/'.
    const QString first = tested.file.backupPath();
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(QFileInfo(first).absolutePath(), dir.file("Data/Temp"));
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(BackupStore::flatName(path)));
    EXPECT_FALSE(BackupStore::flatName(path).contains('/'));
    EXPECT_EQ(readBytes(first), "original\n");

    ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 8}}, "changed"));
    ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
    // A save replaces the copy: the old one is gone and the new one holds the saved text. close
    // removes the last one.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(readBytes(tested.file.backupPath()), "changed\n");

    const QString second = tested.file.backupPath();
    ASSERT_TRUE(tested.file.close());
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST(DocumentFile, AnsweringNoRestoresOnlyWhatTheAutomaticSaveWrote)
{
    ScratchDir dir;
    // Only an automatic save leaves a question for closing. Discarding then restores the original
    // bytes, unless someone else has written the file since; a save by the user is not undone.
    const struct { const char *name; bool automatic; bool touchedSince; QByteArray expected; } cases[] = {
        {"automatic save", true, false, "original\n"},
        {"changed by someone else since", true, true, "someone else\n"},
        {"saved by the user", false, false, "edited\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.write("A.java", "original\n");
        TestedFile tested(dir);
        ASSERT_TRUE(tested.file.read(path));
        ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 8}}, "edited"));
        ASSERT_EQ(tested.file.save(c.automatic), DocumentFile::SaveResult::Saved);
        EXPECT_EQ(tested.file.needsClosingQuestion(), c.automatic);
        if (c.touchedSince)
            dir.write("A.java", "someone else\n");
        tested.file.discardChanges();
        EXPECT_EQ(readBytes(path), c.expected);
        ASSERT_TRUE(tested.file.close());
    }
}

TEST(DocumentFile, BackupToFolderMirrorsThePath)
{
    ScratchDir dir;
    const QString path = dir.write("src/A.java", "a\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    const QString backup = tested.file.backupToFolder(dir.file("bak"), ".java");
    // The document's absolute path is mirrored below the folder. The extension's dot becomes an
    // underscore and ".bak" is appended: src/A.java gives src/A_java.bak.
    EXPECT_EQ(backup, QDir::cleanPath(dir.file("bak") + "/" + dir.file("src/A_java.bak")));
    EXPECT_EQ(readBytes(backup), "a\n");

    // An unsaved document's name is cut at '#' and placed under "Unsaved Files", with a dot added
    // to an extension that lacks one. The '/' in "../../x" becomes '_', so the result stays inside
    // the folder.
    EXPECT_EQ(BackupStore::folderBackupPath("/b", {}, "Untitled#1", "java"), "/b/Unsaved Files/Untitled.java");
    EXPECT_EQ(BackupStore::folderBackupPath("/b", {}, "../../x", ".txt"), "/b/Unsaved Files/.._.._x.txt");
}

TEST(DocumentFile, RequestedPathsAndProposedNames)
{
    // Quotes are removed only when they enclose the whole text; quotes inside or at the start of a
    // longer name are kept.
    EXPECT_EQ(DocumentFile::requestedPath("\"/tmp/a b.java\""), "/tmp/a b.java");
    EXPECT_EQ(DocumentFile::requestedPath("/tmp/say \"hi\".txt"), "/tmp/say \"hi\".txt");
    EXPECT_EQ(DocumentFile::requestedPath("/tmp/\"quoted\" and more"), "/tmp/\"quoted\" and more");
    // The '#' suffix is dropped, and "My/Doc" with ".html #x" gives "My.html".
    EXPECT_EQ(DocumentFile::proposedSaveAsName("Untitled#2", "java"), "Untitled.java");
    EXPECT_EQ(DocumentFile::proposedSaveAsName("My/Doc", ".html #x"), "My.html");
}

// A file that changed on disk after it was read is not overwritten without a question, whether or not the program
// noticed the change before.
TEST(DocumentFile, SavingOverAFileChangedOnDiskAsksFirst)
{
    ScratchDir dir;
    const QString path = dir.write("A.java", "old\n");
    const QString question = "The file \"" + path + "\" was changed by another program since it was read. Overwrite it?";
    const struct { const char *name; bool changedOnDisk; QList<PromptAnswer> answers; QStringList asked; QByteArray onDisk; } cases[] = {
        {"unchanged", false, {}, {}, "Xold\n"},
        {"declined", true, {PromptAnswer::No}, {question}, "outside\n"},
        {"agreed", true, {PromptAnswer::Yes}, {question}, "Xold\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("A.java", "old\n");
        // The old time makes the outside write that follows carry a later time.
        setModifiedTime(path, 1000000000);
        TestedFile tested(dir);
        ASSERT_TRUE(tested.file.read(path));
        ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 0}}, "X"));
        if (c.changedOnDisk)
            dir.write("A.java", "outside\n");
        tested.prompt.answers = c.answers;
        const DocumentFile::SaveResult result = tested.file.save();
        // Declining keeps the outside text on disk and the document modified; agreeing writes the
        // edit over it.
        EXPECT_EQ(result, c.onDisk == "Xold\n" ? DocumentFile::SaveResult::Saved : DocumentFile::SaveResult::Failed);
        EXPECT_EQ(tested.prompt.questions, c.asked);
        EXPECT_EQ(readBytes(path), c.onDisk);
        EXPECT_EQ(tested.document.isModified(), result != DocumentFile::SaveResult::Saved);
    }
}

// The byte-order mark is the file's, like its line ends: not in the text, so typing at the start goes after it.
TEST(DocumentFile, ByteOrderMarkIsKeptOutOfTheTextAndWrittenFirst)
{
    ScratchDir dir;
    // The mark is kept apart from the text: the first line starts with "class", an insert at
    // column 0 goes after the mark, and both the save and a folder backup write the mark first.
    const QString path = dir.write("A.java", "\xEF\xBB\xBF" "class A {}\n");
    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    EXPECT_TRUE(tested.file.hasByteOrderMark());
    EXPECT_EQ(tested.lines(), QByteArrayList{"class A {}"});
    ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 0}}, "X"));
    ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), "\xEF\xBB\xBFXclass A {}\n");
    EXPECT_EQ(readBytes(tested.file.backupToFolder(dir.file("backups"), "java")), "\xEF\xBB\xBFXclass A {}\n");
}

// On Linux a document writes LF line ends unless its file had line breaks of another kind.
TEST(DocumentFile, LineEndsAreThePlatformsUnlessTheFileHadOthers)
{
    ScratchDir dir;
    // A new document writes LF and a final break even for text typed with CR LF. A file without a
    // break gets LF and still no final break, and a CR LF file keeps CR LF.
    const struct { const char *name; QByteArray bytes; QByteArray saved; } cases[] = {
        {"new document", {}, "one\ntwo\n"},
        {"file without a line break", "one", "one\ntwo"},
        {"file with CR LF", "one\r\n", "one\r\ntwo\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestedFile tested(dir);
        const QString path = dir.file(QStringLiteral("%1.txt").arg(c.name));
        // A null QByteArray marks the new-document case, which is never read and is written with
        // saveAs.
        if (!c.bytes.isNull()) {
            dir.write(QStringLiteral("%1.txt").arg(c.name), c.bytes);
            ASSERT_TRUE(tested.file.read(path));
        }
        const int last = tested.document.lines().lineCount() - 1;
        const TextPosition end{last, tested.document.lines().lineAt(last)->length()};
        ASSERT_TRUE(tested.document.replaceText({end, end}, c.bytes.isNull() ? "one\r\ntwo" : "\ntwo"));
        ASSERT_TRUE(c.bytes.isNull() ? tested.file.saveAs(path) : tested.file.save() == DocumentFile::SaveResult::Saved);
        EXPECT_EQ(readBytes(path), c.saved);
    }
}

// A writable file in a folder where no temporary file can be made is saved in place once a copy of it is in the
// Data folder, and the output says so; without a place for the copy, saving fails and the edit stays.
TEST(DocumentFile, FileInAnUnwritableFolderIsSavedInPlaceAfterABackupCopy)
{
    ScratchDir dir;
    const QString path = dir.write("locked/A.java", "old\n");
    // While locked holds, the folder cannot be written, so no temporary file can be made beside
    // the file.
    const UnwritableFolder locked(dir.file("locked"));
    ASSERT_TRUE(locked.holds());

    TestedFile tested(dir);
    ASSERT_TRUE(tested.file.read(path));
    ASSERT_TRUE(tested.document.replaceText({{0, 0}, {0, 0}}, "X"));
    // With a BackupStore, the file is copied into Data, written in place, and reported once as a
    // Notice.
    ASSERT_EQ(tested.file.save(), DocumentFile::SaveResult::Saved);
    EXPECT_EQ(readBytes(path), "Xold\n");
    ASSERT_EQ(tested.output.lines().filter(QStringLiteral("Notice: ")).size(), 1);
    EXPECT_TRUE(tested.output.lines().filter(QStringLiteral("Notice: "))[0].startsWith(
        "Notice: \"" + path + "\" was written in place: no temporary file can be made in its folder ("));

    RecordingOutput output;
    RecordedPrompt prompt;
    CSourceDoc document(48);
    // Without a backup store there is no place for the copy. save fails with one question naming
    // the file, the disk keeps the first save, and the edit stays.
    DocumentFile withoutBackups(document, FileServices{output, prompt}, {});
    ASSERT_TRUE(withoutBackups.read(path));
    ASSERT_TRUE(document.replaceText({{0, 0}, {0, 0}}, "Y"));
    EXPECT_EQ(withoutBackups.save(), DocumentFile::SaveResult::Failed);
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_TRUE(prompt.questions[0].contains(path)) << prompt.questions[0].toStdString();
    EXPECT_EQ(readBytes(path), "Xold\n");
    EXPECT_TRUE(document.isModified());
}
