/*
 * Loads the start-up settings from the profile and writes the lasting ones back, driven by one
 * table of keys. Each table entry names a profile section and key, its defaults and a member
 * pointer into either StartupSettings or Preferences. read and write dispatch on that pointer's
 * type through std::visit. load reads every table entry in order, then applies the keys with rules
 * of their own and marks the settings loaded. save does nothing before that, and after it writes
 * only the entries marked Written plus all custom colours.
 */
#include "StartupSettings.h"

#include "app/Preferences.h"
#include "app/Profile.h"

#include <QFileInfo>

#include <algorithm>
#include <type_traits>
#include <variant>

namespace tovan {

namespace {

using Field = std::variant<int StartupSettings::*, bool StartupSettings::*, bool Preferences::*, QString StartupSettings::*>;

// save skips NotWritten entries, so changes made to those values during the session are not stored
// by it.
enum class AtExit { Written, NotWritten };

struct Key
{
    const char *section;
    const char *name;
    // The default for int and bool fields; for a bool, any nonzero number means true.
    int defaultNumber;
    // The default for QString fields. Every QString entry in the table gives one, and noText
    // appears only on number and bool entries, where it is never read.
    const char *defaultText;
    Field field;
    AtExit atExit;
};

constexpr const char *noText = nullptr;

// The settings with plain handling, in profile order. The byte for invalid characters, the class-view field
// option with its misspelt first key and the custom colours have rules of their own, below.
const Key plainKeys[] = {
    {"TabInfo", "TabSize", 2, noText, &StartupSettings::tabSize, AtExit::Written},
    {"TabInfo", "IndentOpenBrace", 0, noText, &StartupSettings::indentOpenBrace, AtExit::Written},
    {"TabInfo", "IndentCloseBrace", 0, noText, &StartupSettings::indentCloseBrace, AtExit::Written},
    {"TabInfo", "AutoIndentOption", 1, noText, &StartupSettings::autoIndentOption, AtExit::Written},
    {"TabInfo", "TabSpaceOption", 1, noText, &StartupSettings::tabSpaceOption, AtExit::Written},
    {"TabInfo", "IndentComment", 1, noText, &StartupSettings::indentComment, AtExit::Written},
    {"TabInfo", "ConvertEntireLine", 0, noText, &StartupSettings::convertEntireLine, AtExit::Written},
    {"StyleOn", "Value", 1, noText, &StartupSettings::styleOn, AtExit::Written},
    {"Preferences", "ShowLineNumbers", 0, noText, &Preferences::showLineNumbers, AtExit::Written},
    {"Preferences", "PrintInBlackAndWhite", 0, noText, &Preferences::printInBlackAndWhite, AtExit::Written},
    {"Preferences", "CodeFolding", 0, noText, &Preferences::codeFolding, AtExit::Written},
    {"Preferences", "AlwaysAutoScrollOutput", 0, noText, &Preferences::alwaysAutoScrollOutput, AtExit::Written},
    {"Preferences", "SmartKeys", 0, noText, &Preferences::smartKeys, AtExit::Written},
    {"Preferences", "ReloadWorkspace", 0, noText, &Preferences::reloadWorkspace, AtExit::Written},
    {"Workspace", "OverlayCharOffset", 80, noText, &StartupSettings::overlayCharOffset, AtExit::NotWritten},
    {"Preferences", "ReloadWorkspacePath", 0, "", &StartupSettings::reloadWorkspacePath, AtExit::Written},
    {"Preferences", "ShowProjectPanel", 1, noText, &StartupSettings::showProjectPanel, AtExit::Written},
    {"Preferences", "ShowOutputPanel", 1, noText, &StartupSettings::showOutputPanel, AtExit::Written},
    {"Conversions", "OpenConversion", 0, noText, &StartupSettings::openConversion, AtExit::Written},
    {"Conversions", "SaveConversion", 0, noText, &StartupSettings::saveConversion, AtExit::Written},
    {"Preferences", "CurrentUserDirectoryPath", 0, "", &StartupSettings::currentUserDirectoryPath, AtExit::Written},
    {"Preferences", "WorkingDirectoryPath", 0, "", &StartupSettings::workingDirectoryPath, AtExit::Written},
    {"Conversions", "Count", 0, noText, &StartupSettings::runCount, AtExit::Written},
    {"Workspace", "AutoExtendedScrollSpeed", 1, noText, &StartupSettings::autoExtendedScrollSpeed, AtExit::NotWritten},
    {"Workspace", "ReadOnlyUpdateInterval", 5000, noText, &StartupSettings::readOnlyUpdateInterval, AtExit::NotWritten},
    {"Workspace", "UpdateInterval", 0, noText, &StartupSettings::updateInterval, AtExit::NotWritten},
    {"Workspace", "ClassViewToolbarIndex", 0, "0", &StartupSettings::classViewToolbarIndex, AtExit::NotWritten},
    {"Workspace", "JavaAddMethodClasses", 0, noText, &StartupSettings::javaAddMethodClasses, AtExit::NotWritten},
    {"Workspace", "JavaAddClassFields", 1, noText, &StartupSettings::javaAddClassFields, AtExit::NotWritten},
    {"Workspace", "ShowLocalDocsTab", 1, noText, &StartupSettings::showLocalDocsTab, AtExit::NotWritten},
    {"Workspace", "ShowLocalLibraryTab", 1, noText, &StartupSettings::showLocalLibraryTab, AtExit::NotWritten},
    {"Workspace", "ShowLocalWorkspaceTab", 1, noText, &StartupSettings::showLocalWorkspaceTab, AtExit::NotWritten},
    {"Workspace", "ShowLocalToolsTab", 1, noText, &StartupSettings::showLocalToolsTab, AtExit::NotWritten},
    {"Workspace", "ShowLocalLayoutTab", 0, noText, &StartupSettings::showLocalLayoutTab, AtExit::NotWritten},
    {"Workspace", "MaxCaptionAbbreviatedNameLength", 48, noText, &StartupSettings::maxCaptionAbbreviatedNameLength,
     AtExit::NotWritten},
    {"Locale", "Value", 0, "", &StartupSettings::locale, AtExit::NotWritten},
    {"ApplicationDirectories", "HTMLBrowser", 0, "", &StartupSettings::htmlBrowser, AtExit::Written},
    {"Scripts", "SynchronousTimeLimit", 10, noText, &StartupSettings::synchronousScriptSeconds, AtExit::NotWritten},
    {"HtmlSyntaxCheck", "FunctionCalls", 1, noText, &StartupSettings::htmlCheckFunctionCalls, AtExit::Written},
    {"HtmlSyntaxCheck", "ExplicitVariableCreation", 0, noText, &StartupSettings::htmlCheckExplicitVariableCreation,
     AtExit::Written},
    {"HtmlSyntaxCheck", "ImplicitVariableCreation", 1, noText, &StartupSettings::htmlCheckImplicitVariableCreation,
     AtExit::Written},
    {"HtmlSyntaxCheck", "VariableRedefinition", 1, noText, &StartupSettings::htmlCheckVariableRedefinition,
     AtExit::Written},
    {"HtmlSyntaxCheck", "PropertyCreation", 1, noText, &StartupSettings::htmlCheckPropertyCreation, AtExit::Written},
    {"HtmlSyntaxCheck", "ObjectModel", 0, noText, &StartupSettings::htmlCheckObjectModel, AtExit::Written},
    {"HtmlSyntaxCheck", "ClassicScriptsOnly", 0, noText, &StartupSettings::htmlCheckClassicScriptsOnly,
     AtExit::Written},
};

// Holds the custom colours under the keys "0" to "15", one per element of customColors.
const QString customColorsSection = QStringLiteral("CustomColors");

// An older version wrote the class-view option under a misspelt key; when that key is present it wins.
constexpr int misspeltKeyAbsent = 4096;

// The field a table entry names, in the settings or in the preferences.
template<typename Member, typename Settings, typename Prefs>
auto &target(Member member, Settings &settings, Prefs &preferences)
{
    // A pointer to a Preferences member is invocable with a Preferences object, so the Preferences
    // entries reach the preferences and every other entry the settings. The branch is chosen at
    // compile time for each variant alternative.
    if constexpr (std::is_invocable_v<Member, Prefs &>)
        return preferences.*member;
    else
        return settings.*member;
}

void read(const Key &key, const Profile &profile, StartupSettings &settings, Preferences &preferences)
{
    // The table holds Latin-1 C strings, while the profile takes QString keys.
    const QString section = QLatin1StringView(key.section);
    const QString name = QLatin1StringView(key.name);
    std::visit(
        [&](auto member) {
            auto &value = target(member, settings, preferences);
            using Value = std::remove_reference_t<decltype(value)>;
            // The field's type picks the reader: text through readString, a bool as a number
            // compared with zero, an int as it is. Example: with TabSize absent, tabSize gets 2; a
            // stored ShowLineNumbers of 5 gives true.
            if constexpr (std::is_same_v<Value, QString>)
                value = profile.readString(section, name, QLatin1StringView(key.defaultText));
            else if constexpr (std::is_same_v<Value, bool>)
                value = profile.readInt(section, name, key.defaultNumber) != 0;
            else
                value = profile.readInt(section, name, key.defaultNumber);
        },
        key.field);
}

void write(const Key &key, Profile &profile, const StartupSettings &settings, const Preferences &preferences)
{
    const QString section = QLatin1StringView(key.section);
    const QString name = QLatin1StringView(key.name);
    std::visit(
        [&](auto member) {
            const auto &value = target(member, settings, preferences);
            // A bool goes out as 0 or 1 through int(), so reading it back gives the same truth
            // value.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, QString>)
                profile.writeString(section, name, value);
            else
                profile.writeInt(section, name, int(value));
        },
        key.field);
}

// Keeps only the low byte of the stored code and swaps anything below 32 for '$'. Example: 300
// keeps 44 and uses it as is; 10 becomes '$'; 200 is kept but reads as -56 in the signed byte.
std::int8_t badCharacterFrom(int code)
{
    // A control character as replacement would put line breaks or NULs into the text it repairs.
    const auto byte = static_cast<unsigned char>(code);
    return static_cast<std::int8_t>(byte < 32 ? '$' : byte);
}

} // namespace

void StartupSettings::load(const Profile &profile, Preferences &preferences)
{
    // The table is read first, so the rules below see the profile's values and can correct them.
    for (const Key &key : plainKeys)
        read(key, profile, *this, preferences);

    const QString workspace = QStringLiteral("Workspace");
    // Read outside the table because the value needs the byte rule above, not a plain int copy.
    badCharacter = badCharacterFrom(profile.readInt(workspace, QStringLiteral("BadCharacterCode"), '$'));
    // Example: a stored speed of 0 or -3 becomes 1.
    autoExtendedScrollSpeed = std::max(autoExtendedScrollSpeed, 1);
    // 4096 comes back only when the misspelt key is missing or holds exactly 4096. In that case
    // the correctly spelt key is read, with a default of 0.
    javaAddMethodFields = profile.readInt(workspace, QStringLiteral("JavaAddMethodFieldss"), misspeltKeyAbsent);
    if (javaAddMethodFields == misspeltKeyAbsent)
        javaAddMethodFields = profile.readInt(workspace, QStringLiteral("JavaAddMethodFields"), 0);
    // All 16 colours are read, each with a default of 0.
    for (int i = 0; i < int(customColors.size()); ++i)
        customColors[i] = profile.readInt(customColorsSection, QString::number(i), 0);

    // A remembered workspace path that no longer names a file is dropped; an empty path is left as
    // it is.
    if (!reloadWorkspacePath.isEmpty() && !QFileInfo(reloadWorkspacePath).isFile())
        reloadWorkspacePath.clear();
    // Set only after every read above has run, and save checks it.
    m_loaded = true;
}

void StartupSettings::save(Profile &profile, const Preferences &preferences) const
{
    // Before load the fields hold only the built-in defaults, which must not overwrite the user's
    // profile.
    if (!m_loaded)
        return;
    // NotWritten entries, the bad-character code and the Java method-fields value are not written
    // here.
    for (const Key &key : plainKeys)
        if (key.atExit == AtExit::Written)
            write(key, profile, *this, preferences);
    // Every colour is written, zeros included.
    for (int i = 0; i < int(customColors.size()); ++i)
        profile.writeInt(customColorsSection, QString::number(i), customColors[i]);
}

} // namespace tovan
