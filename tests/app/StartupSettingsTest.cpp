/*
 * Tests StartupSettings, which loads its fields and some Preferences from a Profile and saves them
 * back. The cases cover defaults for missing keys, values repaired into range, a workspace path
 * cleared when its file is gone, the exact keys a save writes, and a round trip that leaves other
 * keys alone. loadFrom writes a profile into a scratch folder and loads both settings and
 * preferences from it. keysIn lists the keys of a saved file, so a save can be compared key by
 * key.
 */
#include "AppTestSupport.h"
#include "app/Preferences.h"
#include "app/Profile.h"
#include "app/StartupSettings.h"
#include "support/TestSupport.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>

using namespace tovan;
using tovan::test::RecordingOutput;
using tovan::test::ScratchDir;

namespace {

// Pairs the settings with the Preferences they fill, since StartupSettings::load sets both.
struct Loaded
{
    StartupSettings settings;
    Preferences preferences;
};

Loaded loadFrom(const ScratchDir &dir, const QByteArray &profileText)
{
    Profile profile(dir.write("Tovan.ini", profileText));
    RecordingOutput out;
    // The result and warnings of Profile::load are discarded here.
    profile.load(out);
    Loaded result;
    result.settings.load(profile, result.preferences);
    return result;
}

// "Section/Key" for every key of a saved profile.
QSet<QString> keysIn(const QString &path)
{
    QSet<QString> keys;
    QString section;
    // Expects lines ending in a bare LF, as Profile::save writes them. A header loses its first
    // and last characters, a key is the text before its first equals sign, and all other lines are
    // skipped.
    for (const QByteArray &line : tovan::test::readBytes(path).split('\n')) {
        if (line.startsWith('['))
            section = QString::fromUtf8(line.mid(1, line.size() - 2));
        else if (line.contains('='))
            keys << section + '/' + QString::fromUtf8(line.left(line.indexOf('=')));
    }
    return keys;
}

} // namespace

TEST(StartupSettings, MissingKeysTakeTheDefaults)
{
    ScratchDir dir;
    const Loaded loaded = loadFrom(dir, "");
    const StartupSettings &s = loaded.settings;
    EXPECT_EQ(s.tabSize, 2);
    EXPECT_EQ(s.autoIndentOption, 1);
    EXPECT_TRUE(s.styleOn);
    EXPECT_EQ(s.overlayCharOffset, 80);
    EXPECT_TRUE(s.showProjectPanel);
    EXPECT_EQ(s.badCharacter, '$');
    EXPECT_EQ(s.autoExtendedScrollSpeed, 1);
    EXPECT_EQ(s.readOnlyUpdateInterval, 5000);
    EXPECT_EQ(s.classViewToolbarIndex, "0");
    EXPECT_EQ(s.javaAddMethodFields, 0);
    EXPECT_EQ(s.javaAddClassFields, 1);
    EXPECT_FALSE(s.showLocalLayoutTab);
    EXPECT_EQ(s.maxCaptionAbbreviatedNameLength, 48);
    EXPECT_TRUE(s.locale.isEmpty());
    EXPECT_FALSE(loaded.preferences.codeFolding);
    // Loading counts even when no key is present, which is what later lets save write.
    EXPECT_TRUE(s.isLoaded());
}

TEST(StartupSettings, ValuesAreMadeUsable)
{
    struct Case
    {
        QByteArray workspace; // lines of the Workspace section
        std::function<int(const StartupSettings &)> field;
        int expected;
    };
    const auto scrollSpeed = [](const StartupSettings &s) { return s.autoExtendedScrollSpeed; };
    const auto methodFields = [](const StartupSettings &s) { return s.javaAddMethodFields; };
    // Widened to int, so the signed byte for code 191 compares as 191 - 256 = -65.
    const auto badCharacter = [](const StartupSettings &s) { return int(s.badCharacter); };
    // Scroll speeds of zero or below become 1. For the method fields, the JavaAddMethodFieldss key
    // is taken when it holds 5, but not when it holds 4096, which leaves JavaAddMethodFields in
    // effect. Bad character codes below 32, or whose low byte is zero as with 256, fall back to
    // '$'.
    const Case cases[] = {
        {"AutoExtendedScrollSpeed=0", scrollSpeed, 1},
        {"AutoExtendedScrollSpeed=-5", scrollSpeed, 1},
        {"AutoExtendedScrollSpeed=7", scrollSpeed, 7},
        {"JavaAddMethodFields=3", methodFields, 3},
        {"JavaAddMethodFieldss=4096\nJavaAddMethodFields=3", methodFields, 3},
        {"JavaAddMethodFieldss=5\nJavaAddMethodFields=3", methodFields, 5},
        {"BadCharacterCode=0", badCharacter, '$'},  // NUL
        {"BadCharacterCode=10", badCharacter, '$'}, // LF
        {"BadCharacterCode=13", badCharacter, '$'}, // CR
        {"BadCharacterCode=31", badCharacter, '$'},
        {"BadCharacterCode=256", badCharacter, '$'}, // a NUL in the low byte
        {"BadCharacterCode=32", badCharacter, ' '},
        {"BadCharacterCode=63", badCharacter, '?'},
        {"BadCharacterCode=191", badCharacter, -65}, // held as a signed byte
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.workspace.toStdString());
        ScratchDir dir;
        // Each case gets its own folder and a Workspace section holding just its lines.
        EXPECT_EQ(c.field(loadFrom(dir, "[Workspace]\n" + c.workspace + "\n").settings), c.expected);
    }
}

TEST(StartupSettings, ReloadWorkspacePathIsClearedWhenTheFileIsGone)
{
    ScratchDir dir;
    const QString project = dir.write("p.pxv", "project");
    const QString gone = dir.file("gone.pxv");
    EXPECT_EQ(loadFrom(dir, "[Preferences]\nReloadWorkspacePath=" + project.toUtf8() + "\n").settings.reloadWorkspacePath,
              project);

    // Rewrites Tovan.ini in the same folder to point at a file that was never created.
    Profile profile(dir.write("Tovan.ini", "[Preferences]\nReloadWorkspacePath=" + gone.toUtf8() + "\n"));
    RecordingOutput out;
    profile.load(out);
    Loaded loaded;
    loaded.settings.load(profile, loaded.preferences);
    EXPECT_TRUE(loaded.settings.reloadWorkspacePath.isEmpty());
    loaded.settings.save(profile, loaded.preferences);
    // Save still writes the key, with an empty value, since readString returns that rather than
    // the "unset" default.
    EXPECT_TRUE(profile.contains("Preferences", "ReloadWorkspacePath"));
    EXPECT_EQ(profile.readString("Preferences", "ReloadWorkspacePath", "unset"), QString());
}

TEST(StartupSettings, SaveWritesExactlyTheKeysKeptAcrossSessions)
{
    ScratchDir dir;
    Loaded loaded = loadFrom(dir, "");
    // Saved to a separate file, so keysIn sees only what StartupSettings::save wrote.
    Profile saved(dir.file("saved.ini"));
    loaded.settings.save(saved, loaded.preferences);
    RecordingOutput out;
    ASSERT_TRUE(saved.save(out));

    QSet<QString> expected = {
        "TabInfo/TabSize", "TabInfo/IndentOpenBrace", "TabInfo/IndentCloseBrace", "TabInfo/AutoIndentOption",
        "TabInfo/TabSpaceOption", "TabInfo/IndentComment", "TabInfo/ConvertEntireLine", "StyleOn/Value",
        "Preferences/ShowLineNumbers", "Preferences/PrintInBlackAndWhite", "Preferences/CodeFolding",
        "Preferences/AlwaysAutoScrollOutput", "Preferences/SmartKeys", "Preferences/ReloadWorkspace",
        "Preferences/ReloadWorkspacePath", "Preferences/ShowProjectPanel", "Preferences/ShowOutputPanel",
        "Conversions/OpenConversion", "Conversions/SaveConversion", "Preferences/CurrentUserDirectoryPath",
        "Preferences/WorkingDirectoryPath", "Conversions/Count", "ApplicationDirectories/HTMLBrowser", "HtmlSyntaxCheck/FunctionCalls",
        "HtmlSyntaxCheck/ExplicitVariableCreation", "HtmlSyntaxCheck/ImplicitVariableCreation",
        "HtmlSyntaxCheck/VariableRedefinition", "HtmlSyntaxCheck/PropertyCreation", "HtmlSyntaxCheck/ObjectModel",
        "HtmlSyntaxCheck/ClassicScriptsOnly"};
    // Sixteen custom colour keys, numbered 0 to 15.
    for (int i = 0; i < 16; ++i)
        expected << QStringLiteral("CustomColors/%1").arg(i);
    EXPECT_EQ(keysIn(dir.file("saved.ini")), expected);
}

TEST(StartupSettings, RoundTripKeepsValuesAndLeavesOtherKeysAlone)
{
    ScratchDir dir;
    const QString path = dir.write("Tovan.ini", "[TabInfo]\nTabSize=4\n[Preferences]\nCodeFolding=1\nShowOutputPanel=0\n"
                                                "WorkingDirectoryPath=/w\n[Workspace]\nOverlayCharOffset=100\n"
                                                "[CustomColors]\n3=255\n[Settings]\nWindowPos=0,1,2\n");
    Profile profile(path);
    RecordingOutput out;
    ASSERT_TRUE(profile.load(out));
    Loaded loaded;
    loaded.settings.load(profile, loaded.preferences);
    EXPECT_EQ(loaded.settings.tabSize, 4);
    EXPECT_TRUE(loaded.preferences.codeFolding);
    EXPECT_FALSE(loaded.settings.showOutputPanel);
    // Colours are indexed by the number used as the key in the CustomColors section.
    EXPECT_EQ(loaded.settings.customColors[3], 255);

    loaded.settings.tabSize = 8;
    // Because this field is not saved, the profile keeps the 100 it was loaded with.
    loaded.settings.overlayCharOffset = 60; // not kept across sessions
    loaded.settings.save(profile, loaded.preferences);
    ASSERT_TRUE(profile.save(out));

    Profile reread(path);
    ASSERT_TRUE(reread.load(out));
    EXPECT_EQ(reread.readInt("TabInfo", "TabSize", 0), 8);
    EXPECT_EQ(reread.readInt("Preferences", "CodeFolding", 0), 1);
    EXPECT_EQ(reread.readInt("Preferences", "ShowOutputPanel", 1), 0);
    EXPECT_EQ(reread.readString("Preferences", "WorkingDirectoryPath"), "/w");
    EXPECT_EQ(reread.readInt("CustomColors", "3", 0), 255);
    EXPECT_EQ(reread.readInt("Workspace", "OverlayCharOffset", 0), 100);
    // Settings not kept across sessions are not added, even at their defaults.
    EXPECT_FALSE(reread.contains("Workspace", "ReadOnlyUpdateInterval"));
    EXPECT_EQ(reread.readString("Settings", "WindowPos"), "0,1,2");
}

TEST(StartupSettings, NothingIsWrittenUnlessLoaded)
{
    ScratchDir dir;
    const QByteArray text = "[TabInfo]\nTabSize=4\n";
    Profile profile(dir.write("Tovan.ini", text));
    RecordingOutput out;
    ASSERT_TRUE(profile.load(out));
    StartupSettings settings;
    // A StartupSettings that was never loaded leaves the profile as it is, neither adding keys nor
    // replacing TabSize with its default 2.
    settings.save(profile, Preferences());
    EXPECT_FALSE(profile.contains("StyleOn", "Value"));
    EXPECT_EQ(profile.readInt("TabInfo", "TabSize", 0), 4);
}
