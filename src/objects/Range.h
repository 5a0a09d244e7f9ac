#pragma once

#include "editor/TextPosition.h"
#include "platform/ScriptValue.h"

#include <atomic>

namespace tovan {

class ScriptClass;
class ValueRecordReader;
class ValueRecordWriter;

// A pair of text positions as scripts see them: line indexes and UTF-16 character indexes. Nothing orders or
// checks the four fields; every member that takes a Range clamps what it uses. Scripts on several threads may
// share one, so each field is atomic.
class CXRange final : public ScriptObject
{
public:
    CXRange() = default;
    explicit CXRange(const TextRange &range);

    QString typeName() const override { return QStringLiteral("Range"); }
    static const ScriptClass &scriptClass();

    static ScriptValue make(const TextRange &range);

    TextRange range() const;
    void setRange(const TextRange &range);
    bool isEmpty() const { return range().start == range().end; }
    // -1 when this range ends before the other starts, 1 when the other ends before this one starts, else 0.
    int compare(const CXRange &other) const;

    // The stored form inside map files: start line, start character, end line, end character.
    static void writeFields(const CXRange &range, ValueRecordWriter &writer);
    static void readFields(CXRange &range, ValueRecordReader &reader);

private:
    std::atomic<int> m_startLine = 0;
    std::atomic<int> m_startCharacter = 0;
    std::atomic<int> m_endLine = 0;
    std::atomic<int> m_endCharacter = 0;
};

} // namespace tovan
