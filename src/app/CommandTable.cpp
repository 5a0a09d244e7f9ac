/*
 * Files script commands for one owner under numbers from a fixed range, in two maps that must stay
 * in step: one from number to entry and one from name to number. add() keeps exactly one number
 * per name and one name per number, and each change marks the key bindings built from the table as
 * stale. The counter for new numbers only goes up.
 */
#include "CommandTable.h"

namespace tovan {

CommandTable::CommandTable(CommandNumberRange range, QString ownerName)
    : m_range(range), m_ownerName(std::move(ownerName)), m_nextNumber(range.first)
{
}

// The number is picked in this order: the fixed number, then the number the name already has, then
// the next unused number. With range 25000..28999, a first add of "a" gets 25000 and the counter
// moves to 25001. Adding "a" again keeps 25000.
ScriptResult<int> CommandTable::add(const QString &name, ScriptObjectPtr command, std::optional<int> fixedNumber)
{
    int number = 0;
    if (fixedNumber) {
        number = *fixedNumber;
    } else if (const auto known = m_numberByName.constFind(name); known != m_numberByName.cend()) {
        number = *known;
    } else {
        // The counter never goes back, so a number freed when a name is replaced is not handed out
        // again. Once 28999 has been given out, every new name is refused.
        if (m_nextNumber > m_range.last)
            return ScriptError{ScriptError::ObjectErrorCode,
                               QStringLiteral("Error: the command \"%1\" was not registered: %2 already has %3 "
                                              "commands, numbers %4 to %5, and no number is left")
                                   .arg(name, m_ownerName)
                                   .arg(m_range.last - m_range.first + 1)
                                   .arg(m_range.first)
                                   .arg(m_range.last)};
        number = m_nextNumber++;
    }
    // The name had a different number, for example because a fixed number was given. Its old entry
    // is dropped so that the name stays under a single number.
    if (const auto known = m_numberByName.constFind(name); known != m_numberByName.cend() && *known != number)
        m_byNumber.erase(*known);
    // Another name held this number. That name's lookup is removed so it cannot point at the entry
    // that is about to replace it.
    if (const auto previous = m_byNumber.find(number); previous != m_byNumber.end() && previous->second.name != name)
        m_numberByName.remove(previous->second.name);
    m_byNumber[number] = Entry{number, name, std::move(command)};
    m_numberByName.insert(name, number);
    markAcceleratorsDirty();
    return number;
}

const CommandTable::Entry *CommandTable::find(int number) const
{
    const auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? nullptr : &found->second;
}

const CommandTable::Entry *CommandTable::find(const QString &name) const
{
    const auto number = m_numberByName.constFind(name);
    return number == m_numberByName.cend() ? nullptr : find(*number);
}

void CommandTable::release()
{
    // The counter is not reset, so commands added after a release go on after the last number
    // already handed out.
    m_byNumber.clear();
    m_numberByName.clear();
    markAcceleratorsDirty();
}

} // namespace tovan
