#pragma once

#include "app/MapFile.h"
#include "platform/ScriptValue.h"
#include "scripting/ScriptClass.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>
#include <variant>

namespace tovan {

class CXList;
struct ListNode;

// What a keyed collection (a map, an index file) tells its positions: how many entries it has and a generation that
// changes whenever an entry is added or removed. Positions hold it weakly, so a position outlives its collection
// without keeping it alive and without reaching freed memory.
struct EntryTracker
{
    std::atomic<qsizetype> count = 0;
    std::atomic<quint64> generation = 0;

    void changed(qsizetype newCount)
    {
        count.store(newCount);
        generation.fetch_add(1);
    }
};

// Where a position stands. A list position names its element; the element knows whether it is still in a list.
struct ListPlace
{
    std::weak_ptr<ListNode> node;
};
// A keyed collection's position: an entry index (BeforeFirst before the first entry), valid only while the
// collection's entries stay as they were when the position moved there.
struct KeyedPlace
{
    static constexpr qsizetype BeforeFirst = -1;
    std::weak_ptr<const EntryTracker> owner;
    qsizetype index = BeforeFirst;
    quint64 generation = 0;
};
// A map file keeps its own iteration state; whether it designates an entry is noted each time it moves.
struct MapFilePlace
{
    MapFilePosition position;
    bool designates = false;
};
using PositionPlace = std::variant<std::monostate, ListPlace, KeyedPlace, MapFilePlace>;

// An iterator handed to scripts. It keeps neither its collection nor its element alive; every collection checks that
// a position is its own and still designates something before using it. Positions may be shared between threads,
// so the place is read and written under the position's own lock.
class CXPosition final : public ScriptObject
{
public:
    CXPosition() = default;
    explicit CXPosition(PositionPlace place) : m_place(std::move(place)) {}

    QString typeName() const override { return QStringLiteral("Position"); }
    static const ScriptClass &scriptClass();

    bool valid() const;
    std::shared_ptr<CXPosition> clone() const;

    PositionPlace place() const;
    void setPlace(PositionPlace place);

private:
    mutable std::mutex m_mutex;
    PositionPlace m_place;
};

// The keyed place a position holds for the collection whose tracker is `owner`; nothing for another collection's.
std::optional<KeyedPlace> keyedPlaceIn(const CXPosition &position, const std::shared_ptr<const EntryTracker> &owner);

} // namespace tovan
