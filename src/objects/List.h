#pragma once

#include "objects/Position.h"
#include "platform/ScriptValue.h"
#include "scripting/ScriptClass.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace tovan {

class CXList;
class ValueRecordReader;
class ValueRecordWriter;

// One element of a list. Each element owns the rest of the chain; positions hold elements weakly and learn from
// `list` whether the element is still in a list (null once it was removed).
struct ListNode
{
    explicit ListNode(ScriptValue value) : value(std::move(value)) {}

    ScriptValue value; // guarded by the list's lock
    std::shared_ptr<ListNode> next;
    ListNode *previous = nullptr;
    std::atomic<const CXList *> list = nullptr;
};

// A doubly linked list of values with a name. Elements are reached by positions or by 0-based index; the index of
// the element last reached by index is remembered, so walking a list by rising index is linear overall. Scripts on
// several threads may share a list, so every member locks; no script code runs under the lock.
class CXList final : public ScriptObject
{
public:
    CXList() = default;
    ~CXList() override;

    QString typeName() const override { return QStringLiteral("List"); }
    static const ScriptClass &scriptClass();

    QString name() const;
    void setName(const QString &name);

    std::shared_ptr<CXPosition> getHeadPosition() const;
    std::shared_ptr<CXPosition> getTailPosition() const;
    ScriptValue getNext(const std::shared_ptr<CXPosition> &position) const;
    ScriptValue getPrevious(const std::shared_ptr<CXPosition> &position) const;
    ScriptValue getAt(const std::shared_ptr<CXPosition> &position) const;

    std::shared_ptr<CXPosition> addTail(const ScriptValue &data);
    std::shared_ptr<CXPosition> addHead(const ScriptValue &data);
    // Empty when the position designates no element of this list.
    ScriptValue insertAfter(const std::shared_ptr<CXPosition> &position, const ScriptValue &data);
    ScriptValue insertBefore(const std::shared_ptr<CXPosition> &position, const ScriptValue &data);

    ScriptValue removeAt(const std::shared_ptr<CXPosition> &position);
    ScriptValue removeHead();
    ScriptValue removeTail();
    bool removeAll();

    ScriptValue getHead() const;
    ScriptValue getTail() const;
    qsizetype count() const;
    ScriptValue item(int index) const;
    // Empty for an index at or past the end; a position that designates nothing for a negative index.
    ScriptValue getPosition(int index) const;

    bool swap(const std::shared_ptr<CXPosition> &first, const std::shared_ptr<CXPosition> &second);
    // Appends the values the other list holds at the call, so appending a list to itself doubles it once.
    bool appendList(const std::shared_ptr<CXList> &list);
    // The index of the last element whose default text equals `text`; -1 when none.
    int find(const QString &text, bool caseSensitive) const;
    ScriptResult<bool> sort(const ScriptValue &compareFunction);

    std::vector<ScriptValue> values() const;
    void append(ScriptValue value);

    // The stored form inside map files: name, count, the elements head first.
    static void writeFields(const CXList &list, ValueRecordWriter &writer);
    static void readFields(CXList &list, ValueRecordReader &reader);

private:
    enum class End { Head, Tail };
    enum class Side { Before, After };

    std::shared_ptr<CXPosition> positionAt(ListNode *node) const;
    // The element a position designates in this list, or null. Expects the lock held.
    std::shared_ptr<ListNode> nodeOf(const CXPosition &position) const;
    ListNode *nodeAt(qsizetype index) const;
    ScriptValue step(const std::shared_ptr<CXPosition> &position, bool forward) const;
    std::shared_ptr<CXPosition> add(End end, const ScriptValue &data);
    ScriptValue insert(const std::shared_ptr<CXPosition> &position, Side side, const ScriptValue &data);
    ScriptValue removeEnd(End end);
    // Expects the lock held; returns the element so the caller can let its value go after unlocking.
    std::shared_ptr<ListNode> linkBefore(ListNode *successor, ScriptValue value);
    std::shared_ptr<ListNode> unlink(ListNode *node);
    void changed();

    mutable std::mutex m_mutex;
    QString m_name;
    std::shared_ptr<ListNode> m_head;
    ListNode *m_tail = nullptr;
    qsizetype m_count = 0;
    // The element last reached by index, forgotten on every change of the chain.
    mutable qsizetype m_cachedIndex = -1;
    mutable ListNode *m_cachedNode = nullptr;
    std::atomic<quint64> m_changes = 0;
};

} // namespace tovan
