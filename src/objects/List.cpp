/*
 * Implements a doubly linked list of script values with Position cursors. Each element is owned by
 * its predecessor's next pointer, or by the head for the first one. It points back through a raw
 * previous pointer and records its list in an atomic field. A Position holds only a weak
 * reference, and nodeOf accepts it only while the element exists and still records this list, so
 * removed elements and other lists' elements are refused. One mutex guards the links, the count
 * and the index cache, and removed elements are freed after it is released. m_changes advances on
 * every change, swaps included, so that sort can tell whether the list changed while its
 * comparison ran unlocked.
 */
#include "List.h"

#include "app/MapFile.h"
#include "objects/CollectionSort.h"

namespace tovan {

CXList::~CXList()
{
    // Frees the elements one at a time through removeAll rather than letting the head's destructor
    // recurse down the chain.
    removeAll();
}

QString CXList::name() const
{
    std::lock_guard lock(m_mutex);
    return m_name;
}

void CXList::setName(const QString &name)
{
    std::lock_guard lock(m_mutex);
    m_name = name;
}

void CXList::changed()
{
    // Any insertion or removal can shift indices, so the remembered index and element are dropped;
    // swap moves no element and does not call this.
    m_cachedIndex = -1;
    m_cachedNode = nullptr;
    m_changes.fetch_add(1);
}

std::shared_ptr<CXPosition> CXList::positionAt(ListNode *node) const
{
    if (!node)
        return std::make_shared<CXPosition>();
    // The element is owned by its predecessor (or the head), which is how a weak reference to it is made.
    const std::shared_ptr<ListNode> &owner = node->previous ? node->previous->next : m_head;
    return std::make_shared<CXPosition>(ListPlace{owner});
}

std::shared_ptr<ListNode> CXList::nodeOf(const CXPosition &position) const
{
    const PositionPlace place = position.place();
    const auto *listPlace = std::get_if<ListPlace>(&place);
    if (!listPlace)
        return nullptr;
    std::shared_ptr<ListNode> node = listPlace->node.lock();
    // Unlinking and removeAll reset an element's list to null, so a stale Position fails here even
    // while sort's snapshot still keeps the element alive.
    return node && node->list.load() == this ? node : nullptr;
}

ListNode *CXList::nodeAt(qsizetype index) const
{
    // Callers hold m_mutex, which also guards the cache written below despite the const.
    if (index < 0 || index >= m_count)
        return nullptr;
    ListNode *node = m_head.get();
    qsizetype at = 0;
    // Start from the remembered element when it is on the way; walking back from the tail when that is shorter.
    if (m_cachedNode && m_cachedIndex <= index) {
        node = m_cachedNode;
        at = m_cachedIndex;
    } else if (index > m_count / 2) {
        node = m_tail;
        at = m_count - 1;
    }
    for (; at < index; ++at)
        node = node->next.get();
    for (; at > index; --at)
        node = node->previous;
    // The element found becomes the start for the next lookup, so item(0), item(1) and onward walk
    // the list only once in all.
    m_cachedIndex = index;
    m_cachedNode = node;
    return node;
}

std::shared_ptr<CXPosition> CXList::getHeadPosition() const
{
    std::lock_guard lock(m_mutex);
    return positionAt(m_head.get());
}

std::shared_ptr<CXPosition> CXList::getTailPosition() const
{
    std::lock_guard lock(m_mutex);
    return positionAt(m_tail);
}

ScriptValue CXList::step(const std::shared_ptr<CXPosition> &position, bool forward) const
{
    ScriptValue value;
    PositionPlace moved;
    {
        std::lock_guard lock(m_mutex);
        const std::shared_ptr<ListNode> node = nodeOf(*position);
        if (!node)
            return {};
        value = node->value;
        ListNode *neighbour = forward ? node->next.get() : node->previous;
        // A weak reference to the neighbour has to come from the pointer that owns it. Going
        // forward that is node->next; going back it is the neighbour's predecessor's next, or the
        // head. With no neighbour, moved stays a default PositionPlace.
        if (neighbour)
            moved = ListPlace{forward ? node->next : (neighbour->previous ? neighbour->previous->next : m_head)};
    }
    // The position is moved only after the lock is released; a Position that names nothing in this
    // list returned early and was left as it was.
    position->setPlace(std::move(moved));
    return value;
}

ScriptValue CXList::getNext(const std::shared_ptr<CXPosition> &position) const
{
    return step(position, true);
}

ScriptValue CXList::getPrevious(const std::shared_ptr<CXPosition> &position) const
{
    return step(position, false);
}

ScriptValue CXList::getAt(const std::shared_ptr<CXPosition> &position) const
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<ListNode> node = nodeOf(*position);
    return node ? node->value : ScriptValue();
}

std::shared_ptr<ListNode> CXList::linkBefore(ListNode *successor, ScriptValue value)
{
    // Links the new element before successor, or at the tail when successor is null; callers hold
    // the lock and pass an element of this list.
    auto node = std::make_shared<ListNode>(std::move(value));
    node->list.store(this);
    ListNode *predecessor = successor ? successor->previous : m_tail;
    // Example with A,B and successor B: predecessor is A and link is A->next. The new element
    // takes B from that link, B->previous points to it, and it becomes A->next. On an empty list
    // link is m_head, and the element becomes the tail as well.
    std::shared_ptr<ListNode> &link = predecessor ? predecessor->next : m_head;
    node->next = std::move(link);
    node->previous = predecessor;
    if (node->next)
        node->next->previous = node.get();
    else
        m_tail = node.get();
    link = node;
    ++m_count;
    changed();
    return node;
}

std::shared_ptr<ListNode> CXList::unlink(ListNode *node)
{
    // The owning link is rewired past the element. previous and list are then cleared, so every
    // Position to it fails nodeOf, and the returned pointer lets callers free the element after
    // unlocking.
    std::shared_ptr<ListNode> &link = node->previous ? node->previous->next : m_head;
    std::shared_ptr<ListNode> removed = std::move(link);
    link = std::move(removed->next);
    if (link)
        link->previous = removed->previous;
    else
        m_tail = removed->previous;
    removed->previous = nullptr;
    removed->list.store(nullptr);
    --m_count;
    changed();
    return removed;
}

std::shared_ptr<CXPosition> CXList::add(End end, const ScriptValue &data)
{
    std::lock_guard lock(m_mutex);
    // Head links before the current head, which on an empty list is null and so also sets the
    // tail; Tail links before null.
    const std::shared_ptr<ListNode> node = linkBefore(end == End::Head ? m_head.get() : nullptr, data);
    return std::make_shared<CXPosition>(ListPlace{node});
}

void CXList::append(ScriptValue value)
{
    std::lock_guard lock(m_mutex);
    // Unlike addTail, no Position is made; readFields appends through this.
    linkBefore(nullptr, std::move(value));
}

std::shared_ptr<CXPosition> CXList::addTail(const ScriptValue &data)
{
    return add(End::Tail, data);
}

std::shared_ptr<CXPosition> CXList::addHead(const ScriptValue &data)
{
    return add(End::Head, data);
}

ScriptValue CXList::insert(const std::shared_ptr<CXPosition> &position, Side side, const ScriptValue &data)
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<ListNode> node = nodeOf(*position);
    if (!node)
        return {};
    // After links before the next element, so after the tail it links before null and becomes the
    // new tail. A Position that names nothing in this list gets an empty answer and inserts
    // nothing.
    const std::shared_ptr<ListNode> inserted = linkBefore(side == Side::Before ? node.get() : node->next.get(), data);
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXPosition>(ListPlace{inserted})));
}

ScriptValue CXList::insertAfter(const std::shared_ptr<CXPosition> &position, const ScriptValue &data)
{
    return insert(position, Side::After, data);
}

ScriptValue CXList::insertBefore(const std::shared_ptr<CXPosition> &position, const ScriptValue &data)
{
    return insert(position, Side::Before, data);
}

ScriptValue CXList::removeAt(const std::shared_ptr<CXPosition> &position)
{
    std::shared_ptr<ListNode> removed;
    {
        std::lock_guard lock(m_mutex);
        const std::shared_ptr<ListNode> node = nodeOf(*position);
        if (!node)
            return {};
        removed = unlink(node.get());
    }
    // The value is moved out after the lock is released, and the element is freed when removed
    // goes out of scope.
    return std::move(removed->value);
}

ScriptValue CXList::removeEnd(End end)
{
    std::shared_ptr<ListNode> removed;
    {
        std::lock_guard lock(m_mutex);
        ListNode *node = end == End::Head ? m_head.get() : m_tail;
        // An empty list answers an empty value and changes nothing.
        if (!node)
            return {};
        removed = unlink(node);
    }
    return std::move(removed->value);
}

ScriptValue CXList::removeHead()
{
    return removeEnd(End::Head);
}

ScriptValue CXList::removeTail()
{
    return removeEnd(End::Tail);
}

bool CXList::removeAll()
{
    std::shared_ptr<ListNode> chain;
    {
        std::lock_guard lock(m_mutex);
        // Every element is marked detached before the chain is taken, so Positions kept by scripts
        // no longer resolve; the answer is always true.
        for (ListNode *node = m_head.get(); node; node = node->next.get())
            node->list.store(nullptr);
        chain = std::move(m_head);
        m_tail = nullptr;
        m_count = 0;
        changed();
    }
    // One element at a time: letting the head go would release the chain recursively, one frame per element.
    while (chain)
        chain = std::move(chain->next);
    return true;
}

ScriptValue CXList::getHead() const
{
    std::lock_guard lock(m_mutex);
    return m_head ? m_head->value : ScriptValue();
}

ScriptValue CXList::getTail() const
{
    std::lock_guard lock(m_mutex);
    return m_tail ? m_tail->value : ScriptValue();
}

qsizetype CXList::count() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

ScriptValue CXList::item(int index) const
{
    std::lock_guard lock(m_mutex);
    const ListNode *node = nodeAt(index);
    return node ? node->value : ScriptValue();
}

ScriptValue CXList::getPosition(int index) const
{
    std::lock_guard lock(m_mutex);
    // An index past the end answers an empty value. A negative one passes this test, nodeAt
    // answers null for it, and the result is a Position that designates nothing.
    if (index >= m_count)
        return {};
    return ScriptValue(ScriptObjectPtr(positionAt(nodeAt(index))));
}

bool CXList::swap(const std::shared_ptr<CXPosition> &first, const std::shared_ptr<CXPosition> &second)
{
    std::lock_guard lock(m_mutex);
    const std::shared_ptr<ListNode> a = nodeOf(*first);
    const std::shared_ptr<ListNode> b = nodeOf(*second);
    if (!a || !b)
        return false;
    // Only the values trade places, so each Position now designates the other value. No element
    // moves, so the cache stays, but m_changes still advances so that a sort in progress refuses
    // its result.
    std::swap(a->value, b->value);
    m_changes.fetch_add(1);
    return true;
}

std::vector<ScriptValue> CXList::values() const
{
    std::lock_guard lock(m_mutex);
    std::vector<ScriptValue> values;
    values.reserve(std::size_t(m_count));
    for (const ListNode *node = m_head.get(); node; node = node->next.get())
        values.push_back(node->value);
    return values;
}

bool CXList::appendList(const std::shared_ptr<CXList> &list)
{
    // Copied first: the other list may be this one, or be changed meanwhile on another thread.
    const std::vector<ScriptValue> appended = list->values();
    std::lock_guard lock(m_mutex);
    for (const ScriptValue &value : appended)
        linkBefore(nullptr, value);
    return true;
}

int CXList::find(const QString &text, bool caseSensitive) const
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::lock_guard lock(m_mutex);
    int index = int(m_count) - 1;
    // The search runs from the tail, so the last match wins: for "a","b","a", find("a") answers 2.
    // Each value is compared through defaultText, and no match answers -1.
    for (const ListNode *node = m_tail; node; node = node->previous, --index)
        if (QString::compare(defaultText(node->value), text, sensitivity) == 0)
            return index;
    return -1;
}

ScriptResult<bool> CXList::sort(const ScriptValue &compareFunction)
{
    std::vector<std::shared_ptr<ListNode>> nodes;
    std::vector<ScriptValue> values;
    quint64 changesBefore = 0;
    {
        std::lock_guard lock(m_mutex);
        nodes.reserve(std::size_t(m_count));
        values.reserve(std::size_t(m_count));
        for (ListNode *node = m_head.get(); node; node = node->next.get()) {
            // Each element's owning pointer is copied, so the elements outlive the link resets
            // below; nodes[i] and values[i] describe the same element.
            nodes.push_back(node->previous ? node->previous->next : m_head);
            values.push_back(node->value);
        }
        changesBefore = m_changes.load();
    }
    // The comparison function runs without the lock; the list takes the new order only when nothing changed it.
    const QString changedMessage = QStringLiteral("The list was changed while it was being sorted");
    const auto changedMeanwhile = [&] { return m_changes.load() != changesBefore; };
    // sortedOrder also gets the change test and the message, so it too can stop with that error.
    // Its order lists snapshot indices from first to last.
    const ScriptResult<std::vector<qsizetype>> order =
        sortedOrder(values, ElementComparison(compareFunction), changedMeanwhile, changedMessage);
    if (order.isError())
        return order.error();

    std::lock_guard lock(m_mutex);
    // No change since the snapshot means nothing was linked, unlinked or swapped, so nodes still
    // holds exactly this list's elements.
    if (changedMeanwhile())
        return ScriptError{ScriptError::ObjectErrorCode, changedMessage};
    // Relinks the same elements, so positions keep designating the values they did.
    for (const std::shared_ptr<ListNode> &node : nodes)
        node->next.reset();
    m_head.reset();
    m_tail = nullptr;
    std::shared_ptr<ListNode> *link = &m_head;
    for (qsizetype index : order.value()) {
        const std::shared_ptr<ListNode> &node = nodes[std::size_t(index)];
        node->previous = m_tail;
        *link = node;
        link = &node->next;
        m_tail = node.get();
    }
    // Indices have moved, so the cache is dropped and m_changes advances.
    changed();
    return true;
}

void CXList::writeFields(const CXList &list, ValueRecordWriter &writer)
{
    // Written from a copy: writing a value may reach this list again through another object.
    const std::vector<ScriptValue> values = list.values();
    // Writes the name, a 32-bit count, then each value; readFields reads them back in that same
    // order.
    writer.writeText(list.name());
    writer.writeInt32(qint32(values.size()));
    for (const ScriptValue &value : values)
        writer.writeValue(value);
}

void CXList::readFields(CXList &list, ValueRecordReader &reader)
{
    list.setName(reader.readText());
    // Each value record takes at least two bytes, so a count the bytes cannot hold is refused before any loop.
    const quint32 count = reader.records().readCount(2);
    for (quint32 read = 0; read < count && !reader.failed(); ++read) {
        ScriptValue value = reader.readValue();
        // A failed read ends the loop, and the values appended before it stay in the list.
        if (!reader.failed())
            list.append(std::move(value));
    }
}

const ScriptClass &CXList::scriptClass()
{
    using namespace param;
    // One descriptor serves every parameter that takes a Position.
    const RequiredObject<CXPosition> aPosition{QStringLiteral("Position")};
    // count is offered both as a read-only property and as getCount. find compares
    // case-sensitively unless the script passes false.
    static const ScriptClass listClass({
        readWrite<CXList>(QStringLiteral("name"), QStringLiteral("List.name"), &CXList::name, &CXList::setName,
                          RequiredString{}),
        readOnly<CXList>(QStringLiteral("count"), &CXList::count),
        method<CXList>(QStringLiteral("getCount"), QStringLiteral("List.getCount()"), &CXList::count),
        method<CXList>(QStringLiteral("getHeadPosition"), QStringLiteral("List.getHeadPosition()"),
                       &CXList::getHeadPosition),
        method<CXList>(QStringLiteral("getTailPosition"), QStringLiteral("List.getTailPosition()"),
                       &CXList::getTailPosition),
        method<CXList>(QStringLiteral("getNext"), QStringLiteral("List.getNext()"), &CXList::getNext, aPosition),
        method<CXList>(QStringLiteral("getPrevious"), QStringLiteral("List.getPrevious()"), &CXList::getPrevious,
                       aPosition),
        method<CXList>(QStringLiteral("getAt"), QStringLiteral("List.getAt()"), &CXList::getAt, aPosition),
        method<CXList>(QStringLiteral("addTail"), QStringLiteral("List.addTail()"), &CXList::addTail, Value{}),
        method<CXList>(QStringLiteral("addHead"), QStringLiteral("List.addHead()"), &CXList::addHead, Value{}),
        method<CXList>(QStringLiteral("insertAfter"), QStringLiteral("List.insertAfter()"), &CXList::insertAfter,
                       aPosition, Value{}),
        method<CXList>(QStringLiteral("insertBefore"), QStringLiteral("List.insertBefore()"), &CXList::insertBefore,
                       aPosition, Value{}),
        method<CXList>(QStringLiteral("removeAt"), QStringLiteral("List.remove()"), &CXList::removeAt, aPosition),
        method<CXList>(QStringLiteral("removeHead"), QStringLiteral("List.removeHead()"), &CXList::removeHead),
        method<CXList>(QStringLiteral("removeTail"), QStringLiteral("List.removeTail()"), &CXList::removeTail),
        method<CXList>(QStringLiteral("removeAll"), QStringLiteral("List.removeAll()"), &CXList::removeAll),
        method<CXList>(QStringLiteral("getHead"), QStringLiteral("List.getHead()"), &CXList::getHead),
        method<CXList>(QStringLiteral("getTail"), QStringLiteral("List.getTail()"), &CXList::getTail),
        method<CXList>(QStringLiteral("item"), QStringLiteral("List.item()"), &CXList::item, RequiredInt{}),
        method<CXList>(QStringLiteral("getPosition"), QStringLiteral("List.getPosition()"), &CXList::getPosition,
                       RequiredInt{}),
        method<CXList>(QStringLiteral("swap"), QStringLiteral("List.swap()"), &CXList::swap, aPosition, aPosition),
        method<CXList>(QStringLiteral("appendList"), QStringLiteral("List.appendList()"), &CXList::appendList,
                       RequiredObject<CXList>{QStringLiteral("List")}),
        method<CXList>(QStringLiteral("find"), QStringLiteral("List.find()"), &CXList::find, RequiredString{},
                       OptionalBool{true}),
        method<CXList>(QStringLiteral("sort"), QStringLiteral("List.sort()"), &CXList::sort, Value{}),
    });
    return listClass;
}

} // namespace tovan
