#pragma once

#include "platform/ScriptValue.h"

#include <QString>
#include <functional>

namespace tovan {

class HostDialogs;
class HostServices;
class JavaProjectPackages;
class ScriptClass;
class ScriptEnvironment;

// What the Java utilities reach beyond the files they read.
struct JavaUtilitiesContext
{
    ScriptEnvironment &environment;
    HostServices *services = nullptr;            // opening editors; none without a window
    HostDialogs *dialogs = nullptr;              // the New Java File and sub-package dialogs
    const JavaProjectPackages *projects = nullptr; // the open project's packages; none until projects exist
    std::function<QString()> newFileDirectory;   // where a new Java file without package goes
};

// The script-visible `Java`, shared by every script: class and package names of class and source files, class-path
// roots, finding and opening a class's source, the Java structure of a document as a Token tree, and the New Java
// File and sub-package dialogs. It keeps no state of its own. File arguments take a File object or a path, "\"
// read as "/".
class CXJavaUtilities final : public ScriptObject
{
public:
    explicit CXJavaUtilities(JavaUtilitiesContext context);

    QString typeName() const override { return QStringLiteral("JavaUtilities"); }
    static const ScriptClass &scriptClass();
    // The class and the Token objects it hands out.
    static void registerClasses(ScriptEnvironment &environment);

    // Empty for a path that names nothing, or neither a ".class" nor a ".java" file (case-sensitive).
    ScriptValue getClassName(const QString &path) const;
    QString getPackageName(const QString &path) const;
    QString getClassPath(const QString &path) const;
    ScriptValue getClassSourcePath(const QString &className, const QString &sdkSourcePath,
                                   const ScriptValue &customSourcePaths) const;
    ScriptValue openClassSource(const QString &className, const QString &sdkSourcePath,
                                const ScriptValue &customSourcePaths, bool show) const;
    ScriptValue parse(const ScriptValue &editor, bool outputProgress) const;
    ScriptResult<ScriptValue> createJavaFile(const ScriptValue &createFunction) const;
    // The sub-package dialog (also Host.chooseNewSubpackage): the folder made, or none.
    ScriptValue createJavaPackage() const;

private:
    JavaUtilitiesContext m_context;
};

} // namespace tovan
