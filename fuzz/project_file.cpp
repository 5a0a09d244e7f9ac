// Reads arbitrary bytes as a project file, writes what was read and reads that back. Reading must never crash, hang
// or trust a length, count or class index it cannot check; what was read must be written so that it reads back whole
// and writes again byte for byte.
#include "app/MapFile.h"
#include "objects/Collections.h"
#include "scripting/ScriptClass.h"
#include "workspace/ProjectFile.h"

#include <cstdint>
#include <cstdlib>

using namespace tovan;

namespace {

const ObjectRecordRegistry &objectRecords()
{
    static const ObjectRecordRegistry registry = [] {
        ObjectRecordRegistry made;
        ScriptClassRegistry scriptClasses;
        registerCollectionClasses(scriptClasses, made);
        projectfile::registerPackageClass(made);
        return made;
    }();
    return registry;
}

// Packages read from hostile bytes may hold themselves through their properties: let go of those after each input.
void release(ProjectContent &content)
{
    for (const std::shared_ptr<CXPackage> &package : content.packages) {
        CXPackage::Fields fields = package->fields();
        fields.properties.clear();
        package->setFields(std::move(fields));
    }
    content.properties.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString base = QStringLiteral("/fuzz/project");
    projectfile::ReadResult read = projectfile::read(
        QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)), base, objectRecords());
    if (!read.content) {
        if (read.damageOffset < 0 || read.damageOffset > qsizetype(size))
            std::abort();
        return 0;
    }
    const QByteArray written = projectfile::write(*read.content, base, objectRecords());
    projectfile::ReadResult reread = projectfile::read(written, base, objectRecords());
    const bool same = reread.content && reread.content->packages.size() == read.content->packages.size()
        && projectfile::write(*reread.content, base, objectRecords()) == written;
    release(*read.content);
    if (reread.content)
        release(*reread.content);
    if (!same)
        std::abort();
    return 0;
}
