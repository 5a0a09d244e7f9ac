/*
 * Tests the document-type registry, which is built from the standard types and from script calls.
 * The tests cover how it matches paths to types, names and creates handler folders, hands out
 * untitled titles, builds file-dialog filters and remembers the default extension. Further tests
 * cover the number range of CommandTable, how DocumentTypeScripts reads a creation script's
 * result, and how DefaultDirectory picks a starting folder. The fixture follows start-up: a
 * MapFileService over a Data folder supplies the active-file-types map that registerStandardTypes
 * consults, and the registry is given a Tools path away from any installation root.
 */
#include "app/DefaultDirectory.h"
#include "app/DocumentTypeRegistry.h"
#include "app/DocumentTypeScripts.h"
#include "app/MapFileService.h"
#include "app/Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

// The registry as start-up makes it, with the Tools folder configured away from the installation root.
class DocumentTypeRegistryTest : public ::testing::Test
{
protected:
    // The members are initialised in declaration order: scratch, toolsPath, output, maps,
    // registry. This list relies on that order, since toolsPath asks scratch for a path and maps
    // and registry take output.
    DocumentTypeRegistryTest()
        : toolsPath(scratch.file("configured/Tools"))
        , maps(scratch.file("Data"), output)
        , registry(toolsPath, output)
    {
        QDir().mkpath(scratch.file("Data"));
        // The Data folder is created before the active-file-types map is requested from maps.
        registry.registerStandardTypes(maps.activeFileTypesMap().get());
    }

    QString typeOf(const QString &path) const
    {
        const auto match = registry.bestMatch(path);
        // An empty result means no type matched.
        return match.type ? match.type->newFileName() : QString();
    }

    ScratchDir scratch;
    QString toolsPath;
    RecordingOutput output;
    MapFileService maps;
    DocumentTypeRegistry registry;
};

TEST_F(DocumentTypeRegistryTest, PathsMatchTheirTypeByExtension)
{
    struct Case
    {
        const char *path;
        const char *type;
        const char *editorClass;
        MatchLevel level;
    };
    // Matching ignores case and uses only the final extension of the last path component.
    // "/dir.java/Makefile" and "/A.java.bak" therefore match no type by extension. Such paths,
    // even an empty one, still get the Text file type, but at the Foreign level rather than
    // Native.
    const Case cases[] = {
        {"/src/A.java", "Java file", "CJavaSourceEdit", MatchLevel::Native},
        {"/web/page.html", "HTML file", "CHtmlEdit", MatchLevel::Native},
        {"/web/x.js", "JavaScript file", "CJScriptEdit", MatchLevel::Native},
        {"/world.wrl", "VRML file", "CVrmlEdit", MatchLevel::Native},
        {"/notes.txt", "Text file", "CTextEdit", MatchLevel::Native},
        {"/NOTES.TXT", "Text file", "CTextEdit", MatchLevel::Native},
        {"/Tools/a.script", "Script file", "CScriptEdit", MatchLevel::Native},
        {"/run.output", "Output file", "COutputEdit", MatchLevel::Native},
        {"/Makefile", "Text file", "CTextEdit", MatchLevel::Foreign},
        {"/dir.java/Makefile", "Text file", "CTextEdit", MatchLevel::Foreign},
        {"/A.java.bak", "Text file", "CTextEdit", MatchLevel::Foreign},
        {"", "Text file", "CTextEdit", MatchLevel::Foreign},
    };
    for (const Case &c : cases) {
        const auto match = registry.bestMatch(QString::fromLatin1(c.path));
        ASSERT_NE(match.type, nullptr) << c.path;
        EXPECT_EQ(match.type->newFileName(), QLatin1String(c.type)) << c.path;
        EXPECT_EQ(match.type->editorClass(), QLatin1String(c.editorClass)) << c.path;
        EXPECT_EQ(match.level, c.level) << c.path;
    }
}

TEST_F(DocumentTypeRegistryTest, TypesKeepTheirOrderAndAnswerLookups)
{
    QStringList order;
    for (const auto &type : registry.types())
        order << type->newFileName();
    // The standard types keep this registration order. typeAt(2) is the Java type.
    // typeForExtension accepts an extension with or without its dot, in any case, and indexes -1
    // and 8 fall outside the eight types and give null.
    EXPECT_EQ(order, QStringList({"Text file", "Info file", "Java file", "Output file", "Script file", "HTML file",
                                  "JavaScript file", "VRML file"}));
    EXPECT_EQ(registry.typeAt(2), registry.typeForExtension("java"));
    EXPECT_EQ(registry.typeAt(2), registry.typeForExtension(".JAVA"));
    EXPECT_EQ(registry.typeForExtension(""), nullptr);
    EXPECT_EQ(registry.typeForExtension("class"), nullptr);
    EXPECT_EQ(registry.typeAt(-1), nullptr);
    EXPECT_EQ(registry.typeAt(8), nullptr);
    EXPECT_TRUE(registry.outputType()->isOutputType());
    EXPECT_EQ(registry.typeAt(2)->scriptType(), "java");
}

TEST_F(DocumentTypeRegistryTest, HandlerFoldersAreMadeInTheConfiguredToolsFolder)
{
    for (const char *name : {"Java file", "Text file", "HTML file", "JavaScript file"}) {
        // Each standard type's handler folder is toolsPath/EventHandlers/<type name>, created when
        // the type is registered.
        const QString folder = toolsPath + "/EventHandlers/" + QLatin1String(name);
        EXPECT_EQ(registry.typeNamed(QLatin1String(name))->handlerFolder(), folder);
        EXPECT_TRUE(QFileInfo(folder).isDir()) << name;
    }
    EXPECT_EQ(registry.typeNamed("Text file")->creationScriptPath(),
              toolsPath + "/EventHandlers/Text file/onCreate.script");
    // Only some types have a creation script: Text file has one, Java file has none.
    EXPECT_TRUE(registry.typeNamed("Java file")->creationScriptPath().isEmpty());
}

TEST_F(DocumentTypeRegistryTest, UntitledTitlesCountPerType)
{
    CEditorMultiDocTemplate &java = *registry.typeNamed("Java file");
    // Each type keeps its own counter, so Java reaching 2 leaves Text at 1. A chooser item answers
    // "Untitled" without a number.
    EXPECT_EQ(java.takeUntitledTitle(), "Java1");
    EXPECT_EQ(java.takeUntitledTitle(), "Java2");
    EXPECT_EQ(registry.typeNamed("Text file")->takeUntitledTitle(), "Text1");
    CEditorMultiDocTemplate &item = *registry.addChooserItem("Applet", "x.script", "Application.addNewMenuDialogItem()").value();
    EXPECT_EQ(item.takeUntitledTitle(), "Untitled");
}

TEST_F(DocumentTypeRegistryTest, ScriptDefinedTypesFollowActiveFileTypes)
{
    auto activeTypes = maps.activeFileTypesMap();
    for (const char *name : {"HTML file", "JavaScript file", "VRML file"})
        EXPECT_EQ(activeTypes->lookup(QLatin1String(name)), ScriptValue(true)) << name;

    // Switching a type off in the map before creating it makes createDocumentType succeed with a
    // null type rather than an error. .pl files then still fall back to Text.
    activeTypes->setValue("Perl file", ScriptValue(false));
    const auto off = registry.createDocumentType({"Perl file", "Perl", "Perl (*.pl)", ".pl", "", ""}, activeTypes.get());
    ASSERT_FALSE(off.isError());
    EXPECT_EQ(off.value(), nullptr);
    EXPECT_EQ(typeOf("/a.pl"), "Text file");

    const auto css = registry.createDocumentType({"CSS file", "Css", "Style sheets (*.css)", ".css", "", ""},
                                                 activeTypes.get());
    ASSERT_FALSE(css.isError());
    EXPECT_EQ(typeOf("/site.css"), "CSS file");
    // A type with empty fields after the extension gets the generic editor and its own name as
    // keyword folder, and is entered in the map as active.
    EXPECT_EQ(css.value()->editorClass(), "CGenericEdit");
    EXPECT_EQ(css.value()->description().keywordFolder, "CSS file");
    EXPECT_EQ(activeTypes->lookup("CSS file"), ScriptValue(true));
    // Creating an existing name again returns the type already registered instead of adding a
    // second one.
    EXPECT_EQ(registry.createDocumentType({"CSS file", "", "", ".css", "", ""}, activeTypes.get()).value(), css.value());

    // With "java" in the last two fields, the new type uses the Java editor class. A null map
    // creates the type without any active-type check.
    const auto java2 = registry.createDocumentType({"Jav file", "Jav", "Jav (*.jav)", ".jav", "java", "java"}, nullptr);
    EXPECT_EQ(java2.value()->editorClass(), "CJavaSourceEdit");
}

TEST_F(DocumentTypeRegistryTest, NamesAndFiltersFromScriptsAreChecked)
{
    const auto badFilter = registry.createDocumentType({"Pascal file", "", "", "pas", "", ""}, nullptr);
    ASSERT_TRUE(badFilter.isError());
    // An extension without a leading dot is refused with code 1000 and this exact text.
    EXPECT_EQ(badFilter.error().code, 1000);
    EXPECT_EQ(badFilter.error().description,
              "Invalid filter parameter in call to Application.createDocumentType(). A filter must start with a '.'");

    // Names with separators, the dot names and the empty name are refused both as chooser items
    // and as types. The checks after the loop show nothing was created outside the Tools folder
    // and no chooser item was kept.
    for (const char *name : {"../../evil", "a/b", "a\\b", "..", ".", ""}) {
        EXPECT_TRUE(registry.addChooserItem(QLatin1String(name), "x.script", "Application.addNewMenuDialogItem()").isError())
            << name;
        EXPECT_TRUE(registry.createDocumentType({QLatin1String(name), "", "", ".x", "", ""}, nullptr).isError()) << name;
    }
    EXPECT_FALSE(QFileInfo(scratch.file("evil")).exists());
    EXPECT_TRUE(registry.chooserItems().empty());
}

TEST_F(DocumentTypeRegistryTest, ChooserItemsAppearOnlyInTheNewFileChooser)
{
    const auto item = registry.addChooserItem("Applet", "\\EventHandlers\\Applet\\onCreate.script",
                                              "Application.addNewMenuDialogItem()");
    ASSERT_FALSE(item.isError());
    EXPECT_TRUE(item.value()->isChooserItem());
    // The backslashed script path is read relative to the Tools folder, turned into slashes and
    // joined to toolsPath. Its folder is created as well.
    EXPECT_EQ(item.value()->creationScriptPath(), toolsPath + "/EventHandlers/Applet/onCreate.script");
    EXPECT_TRUE(QFileInfo(toolsPath + "/EventHandlers/Applet").isDir());

    QStringList names;
    for (const auto *choice : registry.newFileChoices())
        names << choice->newFileName();
    // New-file choices are sorted by name and include chooser items. typeNamed does not find them,
    // and the open filters leave them out.
    EXPECT_EQ(names, QStringList({"Applet", "HTML file", "Info file", "Java file", "JavaScript file", "Output file",
                                  "Script file", "Text file", "VRML file"}));
    EXPECT_EQ(registry.typeNamed("Applet"), nullptr);
    for (const FileFilter &filter : registry.fileFilters(FileDialogKind::Open))
        EXPECT_NE(filter.type, item.value());
}

TEST_F(DocumentTypeRegistryTest, AllFilesMeansEveryName)
{
    const QList<FileFilter> filters = registry.fileFilters(FileDialogKind::Open);
    // Nine filters: one per standard type in registration order, then All Files.
    ASSERT_EQ(filters.size(), 9);
    EXPECT_EQ(filters.first().dialogText(), "Text Files (*.txt)");
    EXPECT_EQ(filters.last().name, "All Files (*)");
    EXPECT_EQ(filters.last().pattern, "*");
    EXPECT_EQ(filters.last().type, nullptr);
}

TEST_F(DocumentTypeRegistryTest, SaveFiltersCutTheExtensionAtTheFirstSeparator)
{
    registry.createDocumentType({"C file", "C", "C sources", ".c;.h", "", ""}, nullptr);
    // The new C file type is the ninth type, so its filter sits at index 8. A save filter keeps
    // only the text before the first ';', while an open filter keeps the whole extension list.
    const FileFilter save = registry.fileFilters(FileDialogKind::Save).at(8);
    EXPECT_EQ(save.pattern, "*.c");
    EXPECT_EQ(save.dialogText(), "C sources (*.c)");
    EXPECT_EQ(registry.fileFilters(FileDialogKind::Open).at(8).pattern, "*.c;.h");
}

TEST_F(DocumentTypeRegistryTest, TheChosenFilterIsPreselectedNextTime)
{
    const QList<FileFilter> filters = registry.fileFilters(FileDialogKind::Open);
    const int allFiles = int(filters.size()) - 1;
    // With nothing chosen yet, the default extension ".*" selects All Files.
    EXPECT_EQ(registry.preselectedFilter(filters, nullptr), allFiles);
    // Choosing filter 2, the Java filter, remembers ".java" and preselects it next time. An
    // explicit ".*" argument still selects All Files, and a given type selects its own filter over
    // the remembered one.
    registry.filterChosen(filters[2]);
    EXPECT_EQ(registry.defaultExtension(), ".java");
    EXPECT_EQ(registry.preselectedFilter(filters, nullptr), 2);
    EXPECT_EQ(registry.preselectedFilter(filters, nullptr, ".*"), allFiles);
    EXPECT_EQ(registry.preselectedFilter(filters, registry.typeAt(0)), 0);
    registry.filterChosen(filters[allFiles]);
    EXPECT_EQ(registry.defaultExtension(), ".*");
    EXPECT_EQ(registry.preselectedFilter(filters, nullptr), allFiles);
}

TEST_F(DocumentTypeRegistryTest, DefaultExtensionIsReadCheckedAndWrittenBack)
{
    struct Case
    {
        const char *stored;
        const char *read;
    };
    // Only a stored value that begins with a dot is kept. A missing key, "java" and "" all read as
    // ".*".
    for (const Case c : {Case{nullptr, ".*"}, Case{"java", ".*"}, Case{".java", ".java"}, Case{"", ".*"}}) {
        Profile profile(scratch.file("Tovan.ini"));
        if (c.stored)
            profile.writeString("DefaultTemplate", "Count", QLatin1String(c.stored));
        registry.readDefaultExtension(profile);
        EXPECT_EQ(registry.defaultExtension(), QLatin1String(c.read)) << (c.stored ? c.stored : "(missing)");
    }
    // A missing dot is added on set. The value is written back under DefaultTemplate/Count.
    registry.setDefaultExtension("html");
    EXPECT_EQ(registry.defaultExtension(), ".html");
    Profile profile(scratch.file("Tovan.ini"));
    registry.writeDefaultExtension(profile);
    EXPECT_EQ(profile.readString("DefaultTemplate", "Count"), ".html");
}

TEST(CommandTableTest, NumbersStayInTheDispatchedRange)
{
    CommandTable table(typeCommandNumbers, "the file type \"Java file\"");
    // Going by the assertions below, the range runs from 25000 to 28999, so capacity is 4000.
    // Names get numbers in order from the first, so "7" is 25007.
    const int capacity = typeCommandNumbers.last - typeCommandNumbers.first + 1;
    for (int i = 0; i < capacity; ++i)
        ASSERT_FALSE(table.add(QString::number(i), nullptr).isError()) << i;
    EXPECT_EQ(table.find(QString::number(capacity - 1))->number, 28999);
    EXPECT_TRUE(table.dispatches(28999));
    EXPECT_TRUE(table.dispatches(25000));

    // Once the range is full, a new name is refused with an error naming the command and the
    // range. Nothing is registered and the count is unchanged.
    const auto refused = table.add("one too many", nullptr);
    ASSERT_TRUE(refused.isError());
    EXPECT_TRUE(refused.error().description.contains("\"one too many\" was not registered"));
    EXPECT_TRUE(refused.error().description.contains("25000 to 28999"));
    EXPECT_EQ(table.find("one too many"), nullptr);
    EXPECT_FALSE(table.dispatches(29000));
    EXPECT_EQ(table.count(), capacity);

    // A name registered again keeps its number; a built-in command keeps its own.
    EXPECT_EQ(table.add("7", nullptr).value(), 25007);
    // An explicit number outside the range is still accepted when the table is full, but it is not
    // dispatched by the table.
    EXPECT_EQ(table.add("Save", nullptr, 57603).value(), 57603);
    EXPECT_FALSE(table.dispatches(57603));
    table.release();
    EXPECT_EQ(table.count(), 0);
}

TEST(DocumentTypeScriptsTest, CreationScriptResultDecides)
{
    using Outcome = DocumentTypeScripts::CreationOutcome;
    // A false value, the string "false" and 0 let creation go on. true and any other string count
    // as handled.
    EXPECT_EQ(DocumentTypeScripts::outcomeOf(ScriptValue(false)), Outcome::GoOn);
    EXPECT_EQ(DocumentTypeScripts::outcomeOf(ScriptValue(QStringLiteral("false"))), Outcome::GoOn);
    EXPECT_EQ(DocumentTypeScripts::outcomeOf(ScriptValue(0)), Outcome::GoOn);
    EXPECT_EQ(DocumentTypeScripts::outcomeOf(ScriptValue(true)), Outcome::Handled);
    EXPECT_EQ(DocumentTypeScripts::outcomeOf(ScriptValue(QStringLiteral("perhaps"))), Outcome::Handled);
}

// The onDefaultDirectory script as the scripting layer answers it: a fixed text per reason.
class AnsweringScripts final : public DocumentTypeScripts
{
public:
    // Every question is recorded as "reason|text". Only reasons present in answers get a reply;
    // std::nullopt lets DefaultDirectory fall back.
    std::optional<QString> defaultDirectory(const QString &reason, const QString &text) override
    {
        asked << reason + "|" + text;
        if (answers.contains(reason))
            return answers.value(reason);
        return std::nullopt;
    }
    QHash<QString, QString> answers;
    QStringList asked;
};

TEST(DefaultDirectoryTest, ScriptThenRememberedThenActiveEditorFolder)
{
    ScratchDir scratch;
    RecordingOutput output;
    DocumentTypeRegistry types(scratch.file("Tools"), output);
    types.registerStandardTypes(nullptr);
    const QString remembered = scratch.file("remembered");
    const QString activeFile = scratch.write("active/A.java", "class A {}\n");
    const QString scriptFolder = scratch.file("scripted");
    QDir().mkpath(remembered);
    QDir().mkpath(scriptFolder);

    AnsweringScripts scripts;
    scripts.answers.insert("open file", scriptFolder + "/Missing.java"); // not a folder: cut back to one
    // The script's answer names a file that does not exist, so its folder is used. For "save file"
    // the script has no answer, and the active file's folder is used because the third field is
    // true.
    const DefaultDirectory withScript({&scripts, remembered, true, activeFile});
    EXPECT_EQ(withScript.forReason("open file", ".java"), scriptFolder);
    EXPECT_EQ(withScript.forReason("save file", "x.txt"), scratch.file("active"));

    // With the third field false, the remembered folder wins even when there is an active file.
    // With it true but no active file, the remembered folder is used as well.
    const DefaultDirectory rememberedOnly({nullptr, remembered, false, activeFile});
    EXPECT_EQ(rememberedOnly.forReason("open file", ".java"), remembered);
    const DefaultDirectory untitledActive({nullptr, remembered, true, QString()});
    EXPECT_EQ(untitledActive.forReason("open file", ".java"), remembered);

    // Dialogs: an existing folder wins; an existing proposed file asks the script about "save as".
    EXPECT_EQ(rememberedOnly.forDialog(types, scriptFolder, activeFile, nullptr), scriptFolder);
    EXPECT_EQ(rememberedOnly.forDialog(types, QString(), activeFile, nullptr), scratch.file("active"));
    scripts.answers.insert("save as", scriptFolder);
    // A proposed folder that exists is used directly. Otherwise, with scripts present and an
    // active file, the script is asked about "save as" and its answer is used.
    EXPECT_EQ(withScript.forDialog(types, QString(), activeFile, nullptr), scriptFolder);
    scripts.asked.clear();
    withScript.forDialog(types, QString(), QString(), types.typeNamed("Java file"));
    types.setDefaultExtension(".html");
    withScript.forDialog(types, QString(), QString(), nullptr);
    types.setDefaultExtension(".*");
    withScript.forDialog(types, QString(), QString(), nullptr);
    // With a type given, the script is asked "save file" with that type's extension. Without one,
    // it is asked "open file" with the registry's default extension, including ".*".
    EXPECT_EQ(scripts.asked, QStringList({"save file|.java", "open file|.html", "open file|.*"}));
}

} // namespace
