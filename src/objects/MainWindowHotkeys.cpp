/*
 * Loads the user's stored hot keys into the main-window command table and saves them again. read()
 * passes each usable record to assign(), which finds or files the command named by the script path
 * plus ":hotkey" and marks it as a stored hot key. write() later gathers only the commands so
 * marked that have both a path and a key. The damaged flag taken from the file on reading is
 * handed back to the file writer.
 */
#include "MainWindowHotkeys.h"

#include "app/CommandTable.h"
#include "app/HotkeysFile.h"
#include "app/VirtualKeys.h"
#include "objects/Command.h"
#include "platform/OutputSink.h"

#include <QFileInfo>

namespace tovan {

MainWindowHotkeys::MainWindowHotkeys(CommandTable &mainCommands, QString filePath, OutputSink &output)
    : m_commands(mainCommands), m_path(std::move(filePath)), m_output(output)
{
}

void MainWindowHotkeys::read()
{
    QString warning;
    const HotkeysFile::Contents contents = HotkeysFile::read(m_path, &warning);
    m_damaged = contents.damaged;
    if (!warning.isEmpty())
        m_output.output(warning);
    // A record whose script is no longer a file on disk is skipped, and any error assign() returns
    // is ignored here.
    for (const HotkeysFile::Record &record : contents.records)
        if (!record.keyText.isEmpty() && QFileInfo(record.scriptPath).isFile())
            assign(record.scriptPath, record.keyText, record.async);
}

ScriptResult<int> MainWindowHotkeys::assign(const QString &scriptPath, const QString &keyText, bool async)
{
    // The name ties one command to one script path, so assigning a key again to the same script
    // reuses that command instead of filing another.
    const QString name = scriptPath + QStringLiteral(":hotkey");
    const CommandTable::Entry *entry = m_commands.find(name);
    // An entry of this name that is not a CXCommand counts as missing, and a new command is filed
    // under the same name.
    auto command = entry ? std::dynamic_pointer_cast<CXCommand>(entry->command) : nullptr;
    if (!command) {
        command = std::make_shared<CXCommand>(name, scriptPath);
        if (const ScriptResult<int> filed = CXCommand::file(command, m_commands); filed.isError())
            return filed;
    }
    command->setAccelerator(keyText);
    command->setRunAsync(async);
    command->markStoredHotkey();
    return command->number();
}

bool MainWindowHotkeys::write() const
{
    QList<HotkeysFile::Record> records;
    for (const auto &[number, entry] : m_commands.entries()) {
        const auto command = std::dynamic_pointer_cast<CXCommand>(entry.command);
        if (!command || !command->isStoredHotkey() || command->path().isEmpty() || command->key().isEmpty())
            continue;
        records.append({command->path(), command->getAccelerator(), command->key().modifiers,
                        VirtualKeys::codeOf(command->key().keyCode), command->runAsync()});
    }
    QString error;
    if (HotkeysFile::write(m_path, records, m_damaged, &error))
        return true;
    m_output.output(QStringLiteral("Warning: cannot write the hot keys file \"%1\": %2").arg(m_path, error));
    return false;
}

} // namespace tovan
