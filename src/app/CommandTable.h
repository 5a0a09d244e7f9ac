#pragma once

#include "platform/ScriptValue.h"

#include <QHash>
#include <QString>

#include <map>
#include <memory>

namespace tovan {

// The command numbers one owner hands out to script commands; every number of the range reaches the owner.
struct CommandNumberRange
{
    int first;
    int last;
    bool contains(int number) const { return number >= first && number <= last; }
};

// Document types number their commands here; the window list takes the numbers above.
inline constexpr CommandNumberRange typeCommandNumbers{25000, 28999};
// The main window's own script commands.
inline constexpr CommandNumberRange mainWindowCommandNumbers{20000, 24999};

// The script commands attached to one owner (a document type or the main window), filed by number and by name,
// with the dirty flag of the key bindings built from them. A command without a number gets the next free one of
// the range; once the range is used up a registration is refused, so a number never leaves the range that is
// dispatched to the owner.
class CommandTable
{
public:
    struct Entry
    {
        int number = 0;
        QString name;
        ScriptObjectPtr command;
    };

    // `ownerName` names the owner in the refusal message.
    CommandTable(CommandNumberRange range, QString ownerName);

    const CommandNumberRange &range() const { return m_range; }

    // Files a command; `fixedNumber` is a built-in command's own number, kept as it is. Returns the number, or the
    // refusal when the range has no number left. A name registered again replaces the earlier command.
    ScriptResult<int> add(const QString &name, ScriptObjectPtr command, std::optional<int> fixedNumber = {});
    const Entry *find(int number) const;
    const Entry *find(const QString &name) const;
    // Whether a command number that reaches an editor window is this table's to run.
    bool dispatches(int number) const { return m_range.contains(number) && find(number); }
    int count() const { return int(m_byNumber.size()); }
    const std::map<int, Entry> &entries() const { return m_byNumber; }

    // The key bindings must be rebuilt before their next use.
    bool acceleratorsDirty() const { return *m_acceleratorsDirty; }
    void markAcceleratorsDirty() { *m_acceleratorsDirty = true; }
    void acceleratorsRebuilt() { *m_acceleratorsDirty = false; }
    // A filed command whose key changes sets this; a command may outlive its table, so it holds it weakly.
    std::weak_ptr<bool> acceleratorsDirtyFlag() const { return m_acceleratorsDirty; }

    // Lets go of every command (exit, before the script engines close).
    void release();

private:
    CommandNumberRange m_range;
    QString m_ownerName;
    int m_nextNumber;
    std::map<int, Entry> m_byNumber;
    QHash<QString, int> m_numberByName;
    std::shared_ptr<bool> m_acceleratorsDirty = std::make_shared<bool>(true);
};

} // namespace tovan
