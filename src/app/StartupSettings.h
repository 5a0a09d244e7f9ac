#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace tovan {

class Profile;
struct Preferences;

// The settings read from the profile at start-up, the process-wide current values the rest of the IDE uses.
// Six profile booleans are also preferences and live in `Preferences`. Only some keys are written back at exit;
// and nothing is, unless every key was really read, so a start-up that fails half way never replaces the user's
// settings with defaults.
class StartupSettings
{
public:
    // TabInfo
    int tabSize = 2;
    int indentOpenBrace = 0;
    int indentCloseBrace = 0;
    int autoIndentOption = 1;
    int tabSpaceOption = 1;
    int indentComment = 1;
    int convertEntireLine = 0;

    bool styleOn = true;
    int overlayCharOffset = 80;
    QString reloadWorkspacePath;
    bool showProjectPanel = true;
    bool showOutputPanel = true;
    int openConversion = 0;
    int saveConversion = 0;
    // Replaces invalid characters when a file is read; one signed byte, never a control character.
    std::int8_t badCharacter = '$';
    QString currentUserDirectoryPath;
    QString workingDirectoryPath;
    int runCount = 0; // starts of the IDE, this one included once start-up has counted it
    int autoExtendedScrollSpeed = 1;
    int readOnlyUpdateInterval = 5000;
    int updateInterval = 0;
    QString classViewToolbarIndex = QStringLiteral("0");
    int javaAddMethodClasses = 0;
    int javaAddMethodFields = 0;
    int javaAddClassFields = 1;
    bool showLocalDocsTab = true;
    bool showLocalLibraryTab = true;
    bool showLocalWorkspaceTab = true;
    bool showLocalToolsTab = true;
    bool showLocalLayoutTab = false;
    int maxCaptionAbbreviatedNameLength = 48;
    std::array<int, 16> customColors = {};
    QString locale;
    QString htmlBrowser; // the browser program pages open in; empty: the desktop's handler
    // How long a script may keep the user-interface thread from its events before it is stopped; 0: no limit.
    int synchronousScriptSeconds = 10;

    // HtmlSyntaxCheck: the boxes of the checker's Configure dialog. Only the object-model listing and the choice
    // of the classic script reader alone change a check; the others are kept for the dialog.
    bool htmlCheckFunctionCalls = true;
    bool htmlCheckExplicitVariableCreation = false;
    bool htmlCheckImplicitVariableCreation = true;
    bool htmlCheckVariableRedefinition = true;
    bool htmlCheckPropertyCreation = true;
    bool htmlCheckObjectModel = false;
    bool htmlCheckClassicScriptsOnly = false;

    // Reads every start-up key in the profile's order and applies the rules that keep values usable; from then on
    // the settings count as loaded.
    void load(const Profile &profile, Preferences &preferences);
    bool isLoaded() const { return m_loaded; }

    // Writes the keys kept across sessions; does nothing unless the settings were loaded.
    void save(Profile &profile, const Preferences &preferences) const;

private:
    bool m_loaded = false;
};

} // namespace tovan
