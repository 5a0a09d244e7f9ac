/*
 * Registers the collection classes with the script class registry and with the record registry
 * used for map files. It also builds the map file's script class with iteration through positions.
 * mapFileWithPositions copies the plain map-file members and adds getHeadPosition and getNext.
 * These keep the iteration state in a CXPosition held by the script, so each getNext call moves
 * that position on and returns an Association of the entry it stepped over.
 */
#include "Collections.h"

#include "app/MapFile.h"
#include "objects/Array.h"
#include "objects/Association.h"
#include "objects/IndexFile.h"
#include "objects/List.h"
#include "objects/Map.h"
#include "objects/Position.h"
#include "objects/Range.h"
#include "objects/Token.h"
#include "scripting/MapFileClass.h"

namespace tovan {

namespace {

std::shared_ptr<CXPosition> mapFileHeadPosition(MapFile &mapFile)
{
    // The flag says whether the position designates an entry, so an empty map file gives a head
    // position that designates none.
    return std::make_shared<CXPosition>(MapFilePlace{mapFile.getHeadPosition(), mapFile.count() > 0});
}

ScriptValue mapFileNext(MapFile &mapFile, const std::shared_ptr<CXPosition> &position)
{
    // A position that belongs to another kind of collection yields an empty value, not an error.
    const PositionPlace place = position->place();
    const auto *mapFilePlace = std::get_if<MapFilePlace>(&place);
    if (!mapFilePlace)
        return {};
    // A copy is advanced, so a getNext that finds no entry leaves the script's position where it
    // was.
    MapFilePosition moved = mapFilePlace->position;
    const std::optional<MapFile::Entry> entry = mapFile.getNext(moved);
    if (!entry)
        return {};
    // The moved position is stored along with whether it still designates an entry, so a script
    // loop can tell when it has passed the last entry.
    position->setPlace(MapFilePlace{moved, mapFile.designatesEntry(moved)});
    // The entry's key is wrapped as a value, and its value is handed to the association as it is.
    return ScriptValue(ScriptObjectPtr(std::make_shared<CXAssociation>(ScriptValue(entry->key), entry->value)));
}

// The map file's own members, and the iteration through positions that needs the collection objects.
const ScriptClass &mapFileWithPositions()
{
    // Built on the first call; every later call returns the same class.
    static const ScriptClass mapFileClass = [] {
        const ScriptClass &plain = mapFileScriptClass();
        std::vector<ScriptMember> members;
        // Member 0 is `type`, which every class gets anew.
        for (int index = 1; index < plain.memberCount(); ++index)
            members.push_back(plain.member(index));
        members.push_back(method<MapFile>(QStringLiteral("getHeadPosition"), QStringLiteral("MapFile.getHeadPosition()"),
                                          mapFileHeadPosition));
        members.push_back(method<MapFile>(QStringLiteral("getNext"), QStringLiteral("MapFile.getNext"), mapFileNext,
                                          param::RequiredObject<CXPosition>{QStringLiteral("Position")}));
        return ScriptClass(std::move(members));
    }();
    return mapFileClass;
}

// Positions are written and read with no fields at all.
void writePosition(const CXPosition &, ValueRecordWriter &) {}
void readPosition(CXPosition &, ValueRecordReader &) {}

} // namespace

void registerCollectionClasses(ScriptClassRegistry &scriptClasses, ObjectRecordRegistry &objectRecords)
{
    scriptClasses.add<CXList>(CXList::scriptClass());
    scriptClasses.add<CXMap>(CXMap::scriptClass());
    scriptClasses.add<CXArray>(CXArray::scriptClass());
    scriptClasses.add<CXAssociation>(CXAssociation::scriptClass());
    scriptClasses.add<CXPosition>(CXPosition::scriptClass());
    scriptClasses.add<CXIndexFile>(CXIndexFile::scriptClass());
    scriptClasses.add<MapFile>(mapFileWithPositions());

    // The last argument empties an object, as releaseHeldValues does for an association whose map
    // file read failed. Tokens and ranges register none.
    objectRecords.registerClass<CXList>(QStringLiteral("CXList"), CXList::writeFields, CXList::readFields,
                                        [](CXList &list) { list.removeAll(); });
    objectRecords.registerClass<CXMap>(QStringLiteral("CXMap"), CXMap::writeFields, CXMap::readFields,
                                       [](CXMap &map) { map.removeAll(); });
    objectRecords.registerClass<CXArray>(QStringLiteral("CXArray"), CXArray::writeFields, CXArray::readFields,
                                         [](CXArray &array) { array.removeAll(); });
    objectRecords.registerClass<CXAssociation>(QStringLiteral("CXAssociation"), CXAssociation::writeFields,
                                               CXAssociation::readFields, &CXAssociation::releaseHeldValues);
    objectRecords.registerClass<CXToken>(QStringLiteral("CXToken"), CXToken::writeFields, CXToken::readFields);
    objectRecords.registerClass<CXRange>(QStringLiteral("CXRange"), CXRange::writeFields, CXRange::readFields);
    // A stored position has no fields and reads back designating nothing.
    objectRecords.registerClass<CXPosition>(QStringLiteral("CXPosition"), writePosition, readPosition);
}

} // namespace tovan
