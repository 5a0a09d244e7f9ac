/*
 * Builds the script member tables for Project, Package and Browser and registers them with a
 * script environment. Project members look up the currently open workspace document on every call
 * and answer none when there is none. Package members act on the package object itself, and
 * Browser members act on the shared browser package set. Every method and each Project property is
 * marked to run on the user-interface thread; Package fields and autoInclude are not. setProperty
 * on a project or package first passes through PropertyCheck. File arguments accept either a File
 * object or a path string.
 */
#include "Project.h"

#include "app/MapFile.h"
#include "objects/File.h"
#include "objects/List.h"
#include "java/JavaClassPath.h"
#include "objects/Map.h"
#include "platform/OutputSink.h"
#include "scripting/ScriptEnvironment.h"
#include "workspace/BrowserPackages.h"
#include "workspace/ProjectPaths.h"
#include "workspace/ProjectSession.h"

namespace tovan {

namespace {

using namespace param;

// Wraps each path in a new File object, keeping the order; an empty path list gives an empty
// CXList.
ScriptValue fileListOf(const QStringList &paths)
{
    auto list = std::make_shared<CXList>();
    for (const QString &path : paths)
        list->append(ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(path))));
    return ScriptValue(ScriptObjectPtr(list));
}

// Each package object is appended as it is, in the given order.
ScriptValue packageListOf(const std::vector<std::shared_ptr<CXPackage>> &packages)
{
    auto list = std::make_shared<CXList>();
    for (const std::shared_ptr<CXPackage> &package : packages)
        list->append(ScriptValue(ScriptObjectPtr(package)));
    return ScriptValue(ScriptObjectPtr(list));
}

// Copies every property into a new script map, key by key; getProperty uses this when called
// without a name.
ScriptValue mapOf(const PropertyMap &properties)
{
    auto map = std::make_shared<CXMap>();
    for (auto entry = properties.cbegin(); entry != properties.cend(); ++entry)
        map->setValue(entry.key(), entry.value());
    return ScriptValue(ScriptObjectPtr(map));
}

// A File object or a non-empty path; none for anything else.
std::optional<QString> filePathOf(const ScriptValue &value)
{
    // A File object wins even when its path is empty. Only a string is normalised, and an empty
    // string counts as no path at all.
    if (auto file = std::dynamic_pointer_cast<CXFile>(value.object()))
        return file->path();
    if (value.kind() == ScriptValue::Kind::String && !value.stringPayload().isEmpty())
        return projectpaths::normalised(value.stringPayload());
    return std::nullopt;
}

// Any other argument yields an empty path, and the called member decides what that means.
QString pathArgument(const ScriptValue &value)
{
    return filePathOf(value).value_or(QString());
}

// Reports refusals to the output sink. It holds references, so the registry and the sink must
// outlive every table that captured a copy of it.
class PropertyCheck
{
public:
    PropertyCheck(const ObjectRecordRegistry &records, OutputSink &output) : m_records(records), m_output(output) {}

    // Whether a project file can keep the value; a refusal is reported.
    bool storable(const QString &call, const QString &name, const ScriptValue &value) const
    {
        const ScriptObjectPtr object = value.object();
        // Non-objects, null objects and objects the registry has a record for all pass. Only an
        // object with no record is reported and refused.
        if (!value.isObject() || !object || m_records.forObject(*object))
            return true;
        m_output.output(QStringLiteral("Warning: ") + call + QStringLiteral(" cannot keep the value of \"") + name
                        + QStringLiteral("\": a ") + object->typeName()
                        + QStringLiteral(" cannot be stored in a project file; nothing was set"));
        return false;
    }

private:
    const ObjectRecordRegistry &m_records;
    OutputSink &m_output;
};

// Builds the Project table; `check` is captured by value in both setProperty members.
std::vector<ScriptMember> projectMembers(PropertyCheck check)
{
    using P = CXProject;
    // For example, call("addPackage") gives "Project.addPackage()", the name the member reports
    // under.
    const auto call = [](const char *name) {
        return QStringLiteral("Project.") + QLatin1StringView(name) + QStringLiteral("()");
    };
    // Each member acts on the open project; without one it answers `none`.
    const auto member = [&](const char *name, auto fn, auto... params) {
        // The wrapper looks up the open project on every call, so one Project object follows
        // whichever project is open. With none open, fn is not run and the answer is none.
        return method<P>(QLatin1StringView(name), call(name),
                         [fn](P &self, auto... values) -> ScriptValue {
                             CWorkspaceDoc *project = self.session().current();
                             return project ? ScriptValue(fn(*project, values...)) : ScriptValue();
                         },
                         params...)
            .onUiThread();
    };
    const auto property = [&](const char *name, auto fn) {
        // Properties follow the same rule as methods: they read the project open at the time of
        // the read, and answer none without one.
        ScriptMember m = readOnly<P>(QLatin1StringView(name), [fn](P &self) -> ScriptValue {
            CWorkspaceDoc *project = self.session().current();
            return project ? ScriptValue(fn(*project)) : ScriptValue();
        });
        return std::move(m).onUiThread();
    };
    const RequiredObject<CXPackage> package{QStringLiteral("Package")};
    return {
        property("name", [](CWorkspaceDoc &p) { return p.title(); }),
        property("projectPath", [](CWorkspaceDoc &p) { return p.path(); }),
        property("readOnly", [](CWorkspaceDoc &p) { return p.isReadOnly(); }),
        member("getPackageList", [](CWorkspaceDoc &p) { return packageListOf(p.packages()); }),
        member("setPackageList", [](CWorkspaceDoc &p, const std::shared_ptr<CXList> &list) {
            // Values that are not packages are skipped. For example, a list [pkgA, 5, pkgB] hands
            // over two packages; setPackages' result is the answer.
            std::vector<std::shared_ptr<CXPackage>> packages;
            for (const ScriptValue &value : list->values())
                if (auto item = std::dynamic_pointer_cast<CXPackage>(value.object()))
                    packages.push_back(item);
            return p.setPackages(std::move(packages));
        }, RequiredObject<CXList>{QStringLiteral("List")}),
        member("addPackage", [](CWorkspaceDoc &p, const std::shared_ptr<CXPackage> &item) {
            return p.addPackage(item);
        }, package),
        member("removePackage", [](CWorkspaceDoc &p, const std::shared_ptr<CXPackage> &item) {
            return p.removePackage(item);
        }, package),
        member("getPackage", [](CWorkspaceDoc &p, const ScriptValue &file) {
            // When no package holds the file, the answer is none rather than a null object.
            const std::shared_ptr<CXPackage> found = p.packageOf(pathArgument(file));
            return found ? ScriptValue(ScriptObjectPtr(found)) : ScriptValue();
        }, Value{}),
        member("getDestinationPathFor", [](CWorkspaceDoc &p, const ScriptValue &file) {
            // An empty destination file is answered as none.
            const QString built = p.destinationFileOf(pathArgument(file));
            return built.isEmpty() ? ScriptValue() : ScriptValue(built);
        }, Value{}),
        member("setProperty", [check](CWorkspaceDoc &p, const QString &name, const ScriptValue &value) {
            // The check runs first. When it refuses, && stops, the property is left untouched and
            // the answer is false.
            return check.storable(QStringLiteral("Project.setProperty()"), name, value) && p.setProperty(name, value);
        }, OptionalString{}, Value{}),
        member("getProperty", [](CWorkspaceDoc &p, const QString &name, const ScriptValue &defaultValue) {
            // An empty or omitted name returns all properties as a map, and defaultValue is then
            // unused.
            return name.isEmpty() ? mapOf(p.properties()) : p.property(name, defaultValue);
        }, OptionalString{}, Value{}),
        member("removeProperty", [](CWorkspaceDoc &p, const QString &name) { return p.removeProperty(name); },
               OptionalString{}),
        member("forceUpdate", [](CWorkspaceDoc &p) {
            // Only marks the project modified; the answer is always none.
            p.markModified();
            return ScriptValue();
        }),
    };
}

// Builds the Package table; `output` receives the bad-argument errors from includeFile and
// excludeFile.
std::vector<ScriptMember> packageMembers(PropertyCheck check, OutputSink &output)
{
    using K = CXPackage;
    const auto call = [](const char *name) {
        return QStringLiteral("Package.") + QLatin1StringView(name) + QStringLiteral("()");
    };
    const auto member = [&](const char *name, auto fn, auto... params) {
        // Package methods act on the package itself, so no open project is needed.
        return method<K>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    // Read-only fields built here carry no user-interface thread marker.
    const auto field = [](const char *name, auto fn) { return readOnly<K>(QLatin1StringView(name), fn); };
    // includeFile and excludeFile take a File object or a path, and say so when given anything else.
    const auto fileChange = [&](const char *name, bool (K::*change)(const QString &)) {
        // The error text is built once, when the table is built, not on each call.
        const QString message = QStringLiteral("Error: Expecting either a valid file or valid path in call to ")
            + call(name);
        // `output` refers to the sink given to ProjectScriptClasses, which must outlive this
        // table.
        return member(name, [change, message, &output](K &self, const ScriptValue &file) {
            const std::optional<QString> path = filePathOf(file);
            // An argument that is neither a File nor a non-empty string prints the error and
            // answers false, leaving the package unchanged.
            if (!path) {
                output.output(message);
                return false;
            }
            // Calls includeFile or excludeFile through the member pointer with the File's path or
            // the normalised string.
            return (self.*change)(*path);
        }, Value{});
    };
    return {
        field("name", [](K &k) { return k.name(); }),
        field("packageType", [](K &k) { return k.packageType(); }),
        field("sourcePath", [](K &k) { return k.sourcePath(); }),
        field("destinationPath", [](K &k) { return k.destinationPath(); }),
        field("destinationNotSource", [](K &k) { return k.destinationNotSource(); }),
        field("includeInBuild", [](K &k) { return k.includeInBuild(); }),
        field("includeSubdirectories", [](K &k) { return k.includeSubdirectories(); }),
        readWrite<K>(QStringLiteral("autoInclude"), call("autoInclude"), [](K &k) { return k.autoInclude(); },
                     [](K &k, bool on) { k.setAutoInclude(on); }, OptionalBool{true}),
        member("getJavaClassPath", [](K &k) { return k.destinationPath(); }),
        member("getJavaSourceClassPath", [](K &k) { return k.sourceRoot(); }),
        member("getSourceFileType", [](K &k) { return k.sourceFileType(); }),
        member("getDestinationFileType", [](K &k) { return k.destinationType(); }),
        member("getFileList", [](K &k, bool excluded) { return fileListOf(k.fileList(excluded)); },
               OptionalBool{false}),
        member("getBuildFileList", [](K &k, bool outOfDate) { return fileListOf(k.buildFileList(outOfDate)); },
               OptionalBool{false}),
        member("getDestinationFileList", [](K &k) {
            // Maps each included file (fileList(false)) to its destination file, keeping their
            // order.
            QStringList built;
            for (const QString &path : k.fileList(false))
                built.append(k.destinationFile(path));
            return fileListOf(built);
        }),
        member("getDestinationFile", [](K &k, const ScriptValue &file) {
            // Always answers a File object. An unrecognised argument reaches destinationFile as an
            // empty path.
            return ScriptValue(ScriptObjectPtr(std::make_shared<CXFile>(k.destinationFile(pathArgument(file)))));
        }, Value{}),
        member("getDestinationPath", [](K &k, const ScriptValue &file) {
            return k.destinationPathFor(pathArgument(file));
        }, Value{}),
        member("sourceHasPackageStatement", [](K &, const ScriptValue &file) {
            // The package is not consulted; the answer depends only on whether javaPackageOfFile
            // finds a package name in the file.
            return !javaPackageOfFile(pathArgument(file)).isEmpty();
        }, Value{}),
        fileChange("includeFile", &K::includeFile),
        fileChange("excludeFile", &K::excludeFile),
        member("isEqualTo", [](K &k, const ScriptValue &other) {
            // Anything that is not a Package, including none, compares unequal.
            auto package = std::dynamic_pointer_cast<CXPackage>(other.object());
            return package && k.isEqualTo(*package);
        }, Value{}),
        member("setProperty", [check](K &k, const QString &name, const ScriptValue &value) {
            return check.storable(QStringLiteral("Package.setProperty()"), name, value) && k.setProperty(name, value);
        }, OptionalString{}, Value{}),
        member("getProperty", [](K &k, const QString &name, const ScriptValue &defaultValue) {
            // With no name, the whole property map from the package's fields is returned.
            return name.isEmpty() ? mapOf(k.fields().properties) : k.property(name, defaultValue);
        }, OptionalString{}, Value{}),
        member("removeProperty", [](K &k, const QString &name) { return k.removeProperty(name); }, OptionalString{}),
        member("forceUpdate", [](K &k) { k.forceUpdate(); }),
    };
}

// Browser members all act on the one BrowserPackages set the object refers to, not on the open
// project.
std::vector<ScriptMember> browserMembers()
{
    using B = CXBrowser;
    const auto call = [](const char *name) {
        return QStringLiteral("Browser.") + QLatin1StringView(name) + QStringLiteral("()");
    };
    const RequiredObject<CXPackage> package{QStringLiteral("Package")};
    return {
        method<B>(QStringLiteral("addPackage"), call("addPackage"),
                  [](B &b, const std::shared_ptr<CXPackage> &item) { return b.packages().add(item); }, package)
            .onUiThread(),
        method<B>(QStringLiteral("removePackage"), call("removePackage"),
                  [](B &b, const std::shared_ptr<CXPackage> &item) { return b.packages().remove(item); }, package)
            .onUiThread(),
        method<B>(QStringLiteral("getPackageList"), call("getPackageList"),
                  [](B &b) { return packageListOf(b.packages().packages()); })
            .onUiThread(),
    };
}

} // namespace

// Each table gets its own PropertyCheck copy over the same registry and sink; the Browser table
// stores no properties and takes none.
ProjectScriptClasses::ProjectScriptClasses(const ObjectRecordRegistry &records, OutputSink &output)
    : m_project(projectMembers(PropertyCheck(records, output))),
      m_package(packageMembers(PropertyCheck(records, output), output)),
      m_browser(browserMembers())
{
}

void ProjectScriptClasses::registerWith(ScriptEnvironment &environment) const
{
    environment.classes().add<CXProject>(m_project);
    environment.classes().add<CXPackage>(m_package);
    environment.classes().add<CXBrowser>(m_browser);
}

} // namespace tovan
