/*
 * Runs the Preferences command. A Tools script gets the first chance, and the built-in dialog is
 * the fallback. Each path ends in apply, which pushes the line-number and folding settings to the
 * document manager and then emits changed.
 */
#include "PreferencesCommand.h"

#include "app/Preferences.h"
#include "app/PreferencesMap.h"
#include "scripting/ScriptHandlerCache.h"
#include "shell/DocumentManager.h"
#include "shell/PreferencesDialog.h"

#include <QFileInfo>
#include <QMenu>

namespace tovan {

PreferencesCommand::PreferencesCommand(Parts parts, QObject *parent) : QObject(parent), m_parts(std::move(parts)) {}

void PreferencesCommand::addTo(QMenu &menu)
{
    menu.addAction(QStringLiteral("&Preferences..."), this, &PreferencesCommand::run);
}

void PreferencesCommand::run()
{
    const QString script = m_parts.toolsPath + QStringLiteral("/EventHandlers/Preferences/onPreferences.script");
    if (QFileInfo(script).isFile()) {
        const HandlerResult handled = m_parts.handlers.onEvent(script, {});
        // A failed run, or any result but true, falls through to the dialog, as does a missing
        // script file.
        if (handled.succeeded && handled.value.toBool().value_or(false)) {
            readMap();
            return;
        }
    }
    PreferencesDialog dialog(m_parts.preferences, m_parts.dialogParent ? m_parts.dialogParent() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen values are stored before they are recorded, so the map and apply both read the
    // same struct.
    m_parts.preferences = dialog.chosen();
    recordPreferences(m_parts.mapFiles, m_parts.preferences);
    apply();
}

void PreferencesCommand::readMap()
{
    synchronisePreferences(m_parts.mapFiles, m_parts.preferences);
    apply();
}

void PreferencesCommand::apply()
{
    m_parts.documents.setShowLineNumbers(m_parts.preferences.showLineNumbers);
    m_parts.documents.setCodeFolding(m_parts.preferences.codeFolding);
    emit changed();
}

} // namespace tovan
