/*
 * Implements the script-visible Array over a vector of values guarded by a mutex. Every member
 * that alters the vector calls changed() to bump an atomic counter. sort reads that counter to
 * notice edits made while the script's comparison function ran without the lock. Values that leave
 * the array are moved into locals declared before the lock guard, so they are destroyed only after
 * the lock is released. writeFields and readFields store and restore the elements for map files.
 */
#include "Array.h"

#include "app/MapFile.h"
#include "objects/CollectionSort.h"

namespace tovan {

namespace {

constexpr qint32 StoredVersion = 1;

// The error each refused index or size returns, naming the member the script called.
ScriptError invalidParameter(const char *callName)
{
    return {ScriptError::ObjectErrorCode,
            QStringLiteral("Invalid parameter 1 in call to ") + QString::fromLatin1(callName)};
}

} // namespace

ScriptValue CXArray::getAt(int index) const
{
    std::lock_guard lock(m_mutex);
    // A negative index or one past the end reads as an empty value rather than failing.
    return index >= 0 && std::size_t(index) < m_values.size() ? m_values[std::size_t(index)] : ScriptValue();
}

ScriptResult<ScriptValue> CXArray::setAt(int index, const ScriptValue &value)
{
    // The largest accepted index is MaximumSize - 1, so setAt can never make the array longer than
    // MaximumSize slots.
    if (index < 0 || index >= MaximumSize)
        return invalidParameter("Array.setAt()");
    // The copy is made before locking; after the swap it holds the old element, which is destroyed
    // once the guard has unlocked.
    ScriptValue replaced = value;
    std::lock_guard lock(m_mutex);
    if (std::size_t(index) >= m_values.size())
        m_values.resize(std::size_t(index) + 1);
    std::swap(m_values[std::size_t(index)], replaced);
    changed();
    return ScriptValue();
}

int CXArray::append(const ScriptValue &value)
{
    std::lock_guard lock(m_mutex);
    m_values.push_back(value);
    changed();
    // The new element's index: appending to a 3-element array returns 3.
    return int(m_values.size()) - 1;
}

void CXArray::removeAll()
{
    // Declared before the guard, so the old elements are destroyed after the unlock.
    std::vector<ScriptValue> released;
    std::lock_guard lock(m_mutex);
    released.swap(m_values);
    changed();
}

int CXArray::size() const
{
    std::lock_guard lock(m_mutex);
    return int(m_values.size());
}

ScriptResult<ScriptValue> CXArray::setSize(int size)
{
    if (size < 0 || size > MaximumSize)
        return invalidParameter("Array.size");
    std::vector<ScriptValue> released;
    std::lock_guard lock(m_mutex);
    if (std::size_t(size) < m_values.size())
        released.assign(std::make_move_iterator(m_values.begin() + size), std::make_move_iterator(m_values.end()));
    m_values.resize(std::size_t(size));
    changed();
    return ScriptValue();
}

std::vector<ScriptValue> CXArray::values() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

ScriptResult<bool> CXArray::sort(const ScriptValue &compareFunction)
{
    std::vector<ScriptValue> values;
    quint64 changesBefore = 0;
    {
        std::lock_guard lock(m_mutex);
        // A snapshot and the change count it matches; the comparison function only ever sees the
        // copy.
        values = m_values;
        changesBefore = m_changes.load();
    }
    // The comparison function runs without the lock; the array takes the new order only when nothing changed it.
    const QString changedMessage = QStringLiteral("The array was changed while it was being sorted");
    const auto changedMeanwhile = [&] { return m_changes.load() != changesBefore; };
    // The result is a permutation of snapshot indexes, or the error the comparison or the change
    // check produced.
    const ScriptResult<std::vector<qsizetype>> order =
        sortedOrder(values, ElementComparison(compareFunction), changedMeanwhile, changedMessage);
    if (order.isError())
        return order.error();

    std::vector<ScriptValue> sorted;
    sorted.reserve(values.size());
    for (qsizetype index : order.value())
        sorted.push_back(std::move(values[std::size_t(index)]));
    std::lock_guard lock(m_mutex);
    // Checked again under the lock, which catches a change made after sortedOrder returned but
    // before the lock was taken.
    if (changedMeanwhile())
        return ScriptError{ScriptError::ObjectErrorCode, changedMessage};
    m_values.swap(sorted);
    // Sorting counts as a change as well, so a sort running at the same time on another thread
    // fails rather than overwriting this order.
    changed();
    return true;
}

void CXArray::writeFields(const CXArray &array, ValueRecordWriter &writer)
{
    // Written from a copy: writing a value may reach this array again through another object.
    const std::vector<ScriptValue> values = array.values();
    writer.writeInt32(StoredVersion);
    writer.writeInt32(qint32(values.size()));
    for (const ScriptValue &value : values)
        writer.writeValue(value);
}

void CXArray::readFields(CXArray &array, ValueRecordReader &reader)
{
    // Read to move past the field; its value is not checked.
    reader.readInt32(); // the version, 1 in every file so far
    // Each value record takes at least two bytes, so a count the bytes cannot hold is refused before any loop.
    const quint32 count = reader.records().readCount(2);
    // Reading stops at the first failure, and a value whose read failed is never appended.
    for (quint32 read = 0; read < count && !reader.failed(); ++read) {
        const ScriptValue value = reader.readValue();
        if (!reader.failed())
            array.append(value);
    }
}

const ScriptClass &CXArray::scriptClass()
{
    using namespace param;
    static const ScriptClass arrayClass({
        readWrite<CXArray>(QStringLiteral("size"), QStringLiteral("Array.size"), &CXArray::size, &CXArray::setSize,
                           RequiredInt{}),
        method<CXArray>(QStringLiteral("getAt"), QStringLiteral("Array.getAt()"), &CXArray::getAt, RequiredInt{}),
        method<CXArray>(QStringLiteral("setAt"), QStringLiteral("Array.setAt()"), &CXArray::setAt, RequiredInt{},
                        Value{}),
        method<CXArray>(QStringLiteral("append"), QStringLiteral("Array.append()"), &CXArray::append, Value{}),
        method<CXArray>(QStringLiteral("removeAll"), QStringLiteral("Array.removeAll()"), &CXArray::removeAll),
        method<CXArray>(QStringLiteral("sort"), QStringLiteral("Array.sort()"), &CXArray::sort, Value{}),
    });
    return arrayClass;
}

} // namespace tovan
