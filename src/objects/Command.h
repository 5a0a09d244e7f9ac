#pragma once

#include "app/KeyText.h"
#include "platform/ScriptValue.h"

#include <QString>

#include <memory>
#include <optional>

namespace tovan {

class CommandTable;
class ScriptClass;

// A script command (`Command`): the script it runs, its status-bar description and tool tip, whether it runs as an
// asynchronous run, the value handed to its DoCommand, and its key. A command table numbers it and the shell
// dispatches the number and the key to it. Script members run on the user-interface thread, where the shell reads
// the fields too.
class CXCommand final : public ScriptObject
{
public:
    CXCommand(QString name, QString path, QString description = {}, QString toolTip = {}, bool runAsync = false,
              ScriptValue cookie = {});

    QString typeName() const override { return QStringLiteral("Command"); }
    static const ScriptClass &scriptClass();

    // Files the command in a table under its name: it takes the table's next number, or `builtInNumber` for a
    // command that only stands for a built-in one, and tells the table when its key changes from then on.
    static ScriptResult<int> file(const std::shared_ptr<CXCommand> &command, CommandTable &table,
                                  std::optional<int> builtInNumber = {});

    const QString &name() const { return m_name; }
    const QString &path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }
    const QString &description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    const QString &toolTip() const { return m_toolTip; }
    void setToolTip(const QString &toolTip) { m_toolTip = toolTip; }
    bool runAsync() const { return m_runAsync; }
    void setRunAsync(bool runAsync) { m_runAsync = runAsync; }
    const ScriptValue &cookie() const { return m_cookie; }
    void setCookie(const ScriptValue &cookie) { m_cookie = cookie; }
    int number() const { return m_number; }
    // Running it is left to the built-in command of its number.
    bool isBuiltIn() const { return m_builtIn; }
    // Written to Hotkeys.bin at exit.
    bool isStoredHotkey() const { return m_storedHotkey; }
    void markStoredHotkey() { m_storedHotkey = true; }

    const KeyText &key() const { return m_key; }
    // Whether a key was kept; an unusable text leaves the command without key.
    bool setAccelerator(const QString &keyText);
    QString getAccelerator() const { return m_key.text; }

private:
    QString m_name;
    QString m_path;
    QString m_description;
    QString m_toolTip;
    bool m_runAsync;
    ScriptValue m_cookie;
    KeyText m_key;
    int m_number = 0;
    bool m_builtIn = false;
    bool m_storedHotkey = false;
    std::weak_ptr<bool> m_tableKeysDirty;
};

} // namespace tovan
