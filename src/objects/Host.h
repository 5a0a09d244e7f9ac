#pragma once

#include "app/ToolsFolders.h"
#include "objects/HostDialogs.h"
#include "platform/ScriptValue.h"

#include <QString>

#include <memory>
#include <optional>

namespace tovan {

class CXFindFile;
class CXPackage;
class CXList;
class CXScript;
class EditorHandle;
class HostDialogs;
class HostServices;
class HostUiObjects;
class MapFileService;
class OpenIndexFiles;
class OutputPanelControl;
class ProjectSession;
class ScriptClass;
class ScriptEnvironment;
class ValueMap;

// What every Host of the process shares. Without services or dialogs (tools, tests) the members that need them
// answer empty.
struct HostContext
{
    ScriptEnvironment &environment;
    std::shared_ptr<ValueMap> globals; // the process-wide named values
    MapFileService *mapFiles = nullptr;
    OpenIndexFiles *indexFiles = nullptr;
    HostServices *services = nullptr;
    HostDialogs *dialogs = nullptr;
    OutputPanelControl *outputPanel = nullptr;
    HostUiObjects *ui = nullptr; // menus, toolbars and progress windows
    ProjectSession *projects = nullptr; // the open project; none where projects are not kept
};

// The root of the script object model, one per script instance: the script's parameters and data blocks, the
// shared globals and map files, the user's dialogs, the editors, files and programs, and the factories of the
// other objects.
class CXHost final : public ScriptObject
{
public:
    CXHost(CXScript &owner, const HostContext &context);

    QString typeName() const override { return QStringLiteral("Host"); }
    static const ScriptClass &scriptClass();
    // Registers Host and the objects its members hand out.
    static void registerClasses(ScriptEnvironment &environment);

    // Identity and values.
    ScriptValue getParameter(const QString &name) const;
    ScriptValue getData(const QString &name) const;
    bool setGlobal(const QString &key, const ScriptValue &value);
    ScriptValue getGlobal(const QString &name, const ScriptValue &defaultValue) const;
    bool removeGlobal(const QString &key);
    bool isKeyDown(const QString &keyName) const;
    static bool pathExists(const QString &path);
    static QString getRelativePath(const QString &forPath, const QString &fromPath);
    static QString encodeHex(int value, int length);
    ScriptResult<ScriptValue> searchInString(const QString &string, const QString &expression, int start,
                                             bool caseSensitive) const;
    static ScriptResult<ScriptValue> replaceInString(const QString &string, int startIndex, int length,
                                                     const QString &value);
    void wait(int milliseconds);
    void exit(const QString &message);
    void beep();
    void setWaitCursor(bool busy);
    void updatePreferences();

    // Scripts and map files.
    ScriptResult<bool> run(const QString &script, bool async);
    // The script file a name stands for, found as run() finds it; none when it names no ".script" file.
    static std::optional<QString> scriptPathFor(const QString &name, const ToolsFolders &tools);
    ScriptValue newCommand(const QString &path, const QString &description, const QString &toolTip, bool runAsync,
                           const ScriptValue &cookie) const;
    ScriptValue getScriptObject(const QString &path, bool warn);
    ScriptResult<ScriptValue> getMapFile(const QString &name, bool create, bool empty);
    ScriptResult<ScriptValue> getMapFileValue(const QString &name, const QString &key, const ScriptValue &defaultValue);
    ScriptResult<bool> deleteMapFile(const QString &name);
    ScriptResult<ScriptValue> getIndexFile(const QString &name, bool create);

    // Editors.
    ScriptValue getActiveEditor();
    ScriptValue getEditor(int windowIndex);
    ScriptValue newEditor(const QString &path, bool show);
    ScriptValue openEditor(const QString &path, bool show);
    bool saveAll(bool untitledFiles);
    void openFileIn(const QString &initialDirectory);
    ScriptValue getOutput(const QString &outputPath, bool copy);

    // Files and programs.
    ScriptValue newFile(const ScriptValue &path) const;
    ScriptResult<ScriptValue> newPackage(const QString &packageType, const QString &sourcePath,
                                         const QString &destinationPath, const QString &packageName,
                                         const QString &fileTypes);
    static bool execute(const QString &command, const QString &parameters);

    // Projects.
    ScriptValue getCurrentProject() const;
    ScriptValue openProject(const QString &name);
    ScriptValue newProject(const QString &name);
    bool saveProject();
    ScriptValue chooseNewPackage(const QString &title, const ScriptValue &fileInfo, const QString &reason);
    bool editPackage(const std::shared_ptr<CXPackage> &package);
    bool shellExecute(const QString &command, const QString &parameter, const QString &application);

    // Message boxes and dialogs.
    void alert(const QString &message);
    bool confirm(const QString &message);
    ScriptValue prompt(const QString &message, const QString &initialValue);
    ScriptValue chooseNewFileName(const QString &message, const QString &filterName, const QString &filter);
    ScriptValue chooseDirectory(const QString &message, const ScriptValue &fileInfo);
    ScriptValue chooseFile(const QString &message, const QString &filterName, const QString &filter,
                           const ScriptValue &fileInfo, bool multiple);
    ScriptValue confirmFile(const QString &message, const QString &browseMessage, const ScriptValue &file,
                            const QString &fileFilter, const QString &title);
    ScriptValue editPath(const QString &title, const QString &message, const QString &path, const QString &filePrompt,
                         const QString &fileFilter, bool directoriesOnly);
    ScriptResult<ScriptValue> chooseFindParameters(const FindChoice &preset, bool replace);
    ScriptValue findFirstFile(const QString &directory, const QString &fileName, bool returnDirectories);
    ScriptValue findNextFile(const std::shared_ptr<CXFindFile> &handle);
    ScriptValue showHTMLDialog(const QString &htmlSource, const QString &initialValues, const QString &features);

    // Dialogs over List objects.
    ScriptValue chooseApplication(const QString &message, const QString &browseMessage, const ScriptValue &file,
                                  const QString &fileFilter, const QString &parameterMessage,
                                  const QString &parameters, const QString &title, const QString &optionLabel,
                                  const ScriptValue &optionProc, const ScriptValue &fileInfo,
                                  const ScriptValue &history);
    ScriptValue editList(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                         const ScriptValue &listProc, const ScriptValue &editProc, const ScriptValue &helpProc,
                         bool autosort);
    ScriptValue reorderList(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                            const ScriptValue &listProc);
    ScriptValue modifyMenus(const std::shared_ptr<CXList> &menuList, const QString &name);
    ScriptValue chooseOptions(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                              const ScriptValue &checked, const ScriptValue &action, bool multiple,
                              const QString &auxLabel, const ScriptValue &auxProc);
    ScriptValue chooseFromList(const QString &message, const std::shared_ptr<CXList> &list,
                               const ScriptValue &valueFunction, bool multiple, bool sort);
    ScriptValue chooseItem(const QString &title, const QString &message, const std::shared_ptr<CXList> &list,
                           int selectedItem, const ScriptValue &valueProc, bool sort);
    ScriptResult<bool> editProperties(const QString &title, const QString &message, const QString &propertyLabel,
                                      const QString &valueLabel, const std::shared_ptr<CXList> &propertyList,
                                      const std::shared_ptr<CXList> &valueList,
                                      const std::shared_ptr<CXList> &actionList);

    // Collections and directory listings.
    ScriptValue getGlobalMap() const;
    ScriptValue getDirectoryFiles(const QString &directoryPath, const QString &fileFilter,
                                  bool includeSubdirectories) const;
    ScriptValue getDirectories(const QString &inDirectoryPath) const;

    ScriptEnvironment &environment() const { return m_context.environment; }
    const HostContext &context() const { return m_context; }
    // The owning script, when it still exists and was not stopped.
    std::shared_ptr<CXScript> liveOwner() const;
    // Runs a dialog on the user-interface thread; none without dialogs or once the window is gone.
    template <typename Answer, typename Show>
    std::optional<Answer> showDialog(Show show);

private:
    ScriptValue editorObject(std::shared_ptr<EditorHandle> handle) const;
    ScriptValue openPath(const QString &path, bool show);
    // On the user-interface thread: the editor of a file (made when missing), of a bare extension, or untitled.
    std::shared_ptr<EditorHandle> openDocument(const QString &path, bool show);
    template <typename Fn>
    auto onUiThread(Fn fn) -> decltype(fn());

    std::weak_ptr<CXScript> m_owner;
    HostContext m_context;
};

} // namespace tovan
