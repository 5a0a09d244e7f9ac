#pragma once

#include "platform/ScriptValue.h"
#include "scripting/ScriptClass.h"

#include <QString>

#include <memory>

namespace tovan {

class BrowserPackages;
class ObjectRecordRegistry;
class OutputSink;
class ProjectSession;
class ScriptEnvironment;

// The script-visible open project; every member acts on the project open at the call and answers empty or false
// when none is.
class CXProject final : public ScriptObject
{
public:
    explicit CXProject(ProjectSession &session) : m_session(session) {}
    QString typeName() const override { return QStringLiteral("Project"); }
    ProjectSession &session() const { return m_session; }

private:
    ProjectSession &m_session;
};

// The packages the package view shows besides the project's.
class CXBrowser final : public ScriptObject
{
public:
    explicit CXBrowser(BrowserPackages &packages) : m_packages(packages) {}
    QString typeName() const override { return QStringLiteral("Browser"); }
    BrowserPackages &packages() const { return m_packages; }

private:
    BrowserPackages &m_packages;
};

// The member tables of Project, Package and Browser. Properties keep only values a project file can store:
// an array or an object of a class that is not stored is refused with a "Warning: " line.
class ProjectScriptClasses
{
public:
    ProjectScriptClasses(const ObjectRecordRegistry &records, OutputSink &output);
    ProjectScriptClasses(const ProjectScriptClasses &) = delete;
    ProjectScriptClasses &operator=(const ProjectScriptClasses &) = delete;

    // Registers the three tables; this object must outlive the environment's scripts.
    void registerWith(ScriptEnvironment &environment) const;

private:
    ScriptClass m_project;
    ScriptClass m_package;
    ScriptClass m_browser;
};

} // namespace tovan
