#pragma once

namespace tovan {

class ObjectRecordRegistry;
class ScriptClassRegistry;

// Makes the collection objects (List, Map, Array, Association, Position, IndexFile) callable from scripts, gives
// map files their iteration members, and registers how collections are stored inside map files. Called once at
// start-up, before the first script runs and the first map file opens.
void registerCollectionClasses(ScriptClassRegistry &scriptClasses, ObjectRecordRegistry &objectRecords);

} // namespace tovan
