#pragma once

#include "platform/ScriptValue.h"

#include <QString>
#include <optional>

namespace tovan {

// The scripts that document types and the file dialogs call. The scripting layer implements this and hands it to
// the document manager at start-up; each default is what a missing script means.
class DocumentTypeScripts
{
public:
    enum class CreationOutcome {
        NotRun,  // no such script, or it failed to load or run: File New goes on
        GoOn,    // the script returned false
        Handled, // the script made the document itself: File New ends
    };

    virtual ~DocumentTypeScripts() = default;

    // A type's File New creation script (OnEvent, no arguments).
    virtual CreationOutcome runCreationScript(const QString &scriptPath) { return CreationOutcome::NotRun; }
    // The Directory folder's onDefaultDirectory (OnEvent with the reason and a file name or extension): its text
    // result, if it gave one.
    virtual std::optional<QString> defaultDirectory(const QString &reason, const QString &text) { return {}; }
    // The same script told which file was opened or chosen (OnNotify).
    virtual void directoryUsed(const QString &path) {}
    // File Associations: the Preferences folder's onShowFileTypes.
    virtual void showFileTypes() {}

    // How a creation script's result decides: false goes on; true, or anything that is no boolean, ends File New.
    static CreationOutcome outcomeOf(const ScriptValue &result)
    {
        const std::optional<bool> handled = result.toBool();
        return handled && !*handled ? CreationOutcome::GoOn : CreationOutcome::Handled;
    }
};

} // namespace tovan
