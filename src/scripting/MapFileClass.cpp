/*
 * Describes the members that scripts can reach on a map file: name can be read and written,
 * fileName and count are read-only, and the rest are methods bound to MapFile member functions,
 * with their parameter kinds listed after them.
 */
#include "MapFileClass.h"

namespace tovan {

const ScriptClass &mapFileScriptClass()
{
    using namespace param;
    // A function-local static is built once, on the first call, and C++ guards that first
    // initialization against concurrent callers; every later call returns the same object, so
    // references to it stay valid until program exit.
    static const ScriptClass mapFileClass({
        readWrite<MapFile>(QStringLiteral("name"), QStringLiteral("MapFile.name"), &MapFile::name, &MapFile::setName,
                           RequiredString{}),
        readOnly<MapFile>(QStringLiteral("fileName"), &MapFile::fileName),
        readOnly<MapFile>(QStringLiteral("count"), &MapFile::count),
        method<MapFile>(QStringLiteral("add"), QStringLiteral("MapFile.add()"), &MapFile::add, RequiredString{}, Value{}),
        method<MapFile>(QStringLiteral("setValue"), QStringLiteral("MapFile.setValue()"), &MapFile::setValue,
                        RequiredString{}, Value{}),
        method<MapFile>(QStringLiteral("define"), QStringLiteral("MapFile.define()"), &MapFile::define,
                        RequiredString{}, Value{}),
        method<MapFile>(QStringLiteral("remove"), QStringLiteral("MapFile.remove()"), &MapFile::remove,
                        RequiredString{}),
        method<MapFile>(QStringLiteral("removeAll"), QStringLiteral("MapFile.removeAll()"), &MapFile::removeAll),
        method<MapFile>(QStringLiteral("lookup"), QStringLiteral("MapFile.lookup()"), &MapFile::lookup,
                        RequiredString{}, Value{}),
        method<MapFile>(QStringLiteral("forceUpdate"), QStringLiteral("MapFile.forceUpdate()"), &MapFile::forceUpdate),
    });
    return mapFileClass;
}

} // namespace tovan
