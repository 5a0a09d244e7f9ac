#pragma once

#include "platform/ScriptValue.h"
#include "scripting/ScriptClass.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tovan {

class ValueRecordReader;
class ValueRecordWriter;

// A sequence of value slots indexed from 0; a slot never set reads as empty. Scripts on several threads may share
// an array, so every member locks; no script code runs under the lock.
class CXArray final : public ScriptObject
{
public:
    // Indexes and sizes beyond this are refused rather than allocated.
    static constexpr int MaximumSize = 1 << 24;

    CXArray() = default;
    explicit CXArray(std::vector<ScriptValue> values) : m_values(std::move(values)) {}

    QString typeName() const override { return QStringLiteral("Array"); }
    static const ScriptClass &scriptClass();

    ScriptValue getAt(int index) const;
    // Grows the array to index + 1 slots when needed.
    ScriptResult<ScriptValue> setAt(int index, const ScriptValue &value);
    int append(const ScriptValue &value);
    void removeAll();
    int size() const;
    ScriptResult<ScriptValue> setSize(int size);
    ScriptResult<bool> sort(const ScriptValue &compareFunction);

    std::vector<ScriptValue> values() const;

    // The stored form inside map files: the version 1, the count, each element.
    static void writeFields(const CXArray &array, ValueRecordWriter &writer);
    static void readFields(CXArray &array, ValueRecordReader &reader);

private:
    void changed() { m_changes.fetch_add(1); }

    mutable std::mutex m_mutex;
    std::vector<ScriptValue> m_values;
    std::atomic<quint64> m_changes = 0;
};

} // namespace tovan
