#pragma once

#include "platform/ScriptValue.h"

#include <QString>

namespace tovan {

class CommandTable;
class OutputSink;
class ToolsFolders;

// The hot keys the user gave to scripts of the main window, kept in Hotkeys.bin: read when the main window is made
// (each a main-window command named by its script and ":hotkey"), written back at exit, and assigned by the
// workspace panel through assign().
class MainWindowHotkeys
{
public:
    MainWindowHotkeys(CommandTable &mainCommands, QString filePath, OutputSink &output);

    // Records whose script is gone or whose key text is empty are dropped; a damaged file is reported once, the
    // records before the damage kept, and the file kept aside before exit writes it anew.
    void read();
    bool write() const;
    // Gives the script's hot-key command (made when missing) the key; the command's number, or the error.
    ScriptResult<int> assign(const QString &scriptPath, const QString &keyText, bool async);

private:
    CommandTable &m_commands;
    QString m_path;
    OutputSink &m_output;
    bool m_damaged = false;
};

} // namespace tovan
