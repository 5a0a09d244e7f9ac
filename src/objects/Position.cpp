/*
 * Answers whether a script position still designates something, copies positions, and lets a keyed
 * collection read only its own place from a position. Every reader first takes a snapshot through
 * place(). The mutex is therefore held only while the variant is copied, never while a weak owner
 * is locked, compared or checked.
 */
#include "Position.h"

#include "objects/List.h"
#include "platform/Overloaded.h"

namespace tovan {

bool CXPosition::valid() const
{
    // Each alternative judges validity its own way. An empty place never designates anything. A
    // list place needs its node alive and still linked into a list. A map-file place trusts the
    // flag set when it last moved.
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [](const ListPlace &place) {
                              const std::shared_ptr<ListNode> node = place.node.lock();
                              return node && node->list.load() != nullptr;
                          },
                          [](const KeyedPlace &place) {
                              const std::shared_ptr<const EntryTracker> owner = place.owner.lock();
                              if (!owner)
                                  return false;
                              // BeforeFirst stands before the first entry, so it is valid whenever
                              // the collection has any entries, whatever the generation; with a
                              // count of 0 it is invalid.
                              if (place.index == KeyedPlace::BeforeFirst)
                                  return owner->count.load() > 0;
                              // Every add or remove bumps the tracker's generation. A position
                              // taken at generation 3 is therefore invalid at generation 4, even
                              // if its index is still below the count.
                              return place.generation == owner->generation.load() && place.index < owner->count.load();
                          },
                          [](const MapFilePlace &place) { return place.designates; },
                      },
                      place());
}

std::shared_ptr<CXPosition> CXPosition::clone() const
{
    // The copy gets its own mutex and a snapshot of the place, so moving either position
    // afterwards leaves the other where it was.
    return std::make_shared<CXPosition>(place());
}

PositionPlace CXPosition::place() const
{
    std::lock_guard lock(m_mutex);
    return m_place;
}

void CXPosition::setPlace(PositionPlace place)
{
    std::lock_guard lock(m_mutex);
    m_place = std::move(place);
}

std::optional<KeyedPlace> keyedPlaceIn(const CXPosition &position, const std::shared_ptr<const EntryTracker> &owner)
{
    const PositionPlace place = position.place();
    const auto *keyed = std::get_if<KeyedPlace>(&place);
    // Comparing the locked owner with `owner` rejects another collection's position. When `owner`
    // is live, it also rejects a position whose collection is gone, because lock() then yields
    // null.
    if (!keyed || keyed->owner.lock() != owner)
        return std::nullopt;
    return *keyed;
}

const ScriptClass &CXPosition::scriptClass()
{
    static const ScriptClass positionClass({
        readOnly<CXPosition>(QStringLiteral("valid"), &CXPosition::valid),
        method<CXPosition>(QStringLiteral("clone"), QStringLiteral("Position.clone()"), &CXPosition::clone),
    });
    return positionClass;
}

} // namespace tovan
