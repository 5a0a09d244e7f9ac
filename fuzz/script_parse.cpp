// Parses arbitrary bytes as a `.script` file. The file lies in the Tools folder under the name "fuzz.script", so
// inputs that include themselves exercise the include path and its cycle check as well.
#include "DiscardOutput.h"
#include "scripting/ParseScript.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QTemporaryDir tools;
    if (!tools.isValid())
        std::abort();
    const QString path = tools.filePath("fuzz.script");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();

    DiscardOutput output;
    tovan::ScriptTables tables;
    tovan::CXParseScript result;
    result.parse(path, tables, tovan::ScriptParseContext{tools.path(), output});
    return 0;
}
