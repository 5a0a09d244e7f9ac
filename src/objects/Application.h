#pragma once

#include "platform/ScriptValue.h"

#include <QString>

#include <memory>

#include "objects/ScheduledCalls.h"

namespace tovan {

class ApplicationShell;
class CEditorMultiDocTemplate;
class CommandSender;
class CXDocumentTemplate;
class CXList;
class DocumentTypeRegistry;
class MapFileService;
class ScriptClass;
class ScriptEnvironment;

// The script-visible `Application`, shared by every script: it holds no state of its own and reads or changes the
// IDE's. It carries the document-type and key-binding members: the product name, the default file type, the
// document types and the scripts' own ones, the File New chooser items and the key bindings of script commands.
// Every member runs on the user-interface thread.
class CXApplication final : public ScriptObject
{
public:
    // `mapFiles` gives ActiveFileTypes.map, which switches script-defined types on and off; without it every such
    // type is made. `commands` runs sendCommand; without it that member does nothing.
    CXApplication(ScriptEnvironment &environment, DocumentTypeRegistry &types, MapFileService *mapFiles = nullptr,
                  CommandSender *commands = nullptr);

    QString typeName() const override { return QStringLiteral("Application"); }
    static const ScriptClass &scriptClass();
    // The Application's class and the DocumentTemplate objects it hands out.
    static void registerClasses(ScriptEnvironment &environment);

    // The main window, once there is one.
    void setShell(ApplicationShell *shell) { m_shell = shell; }
    ScheduledCalls &scheduledCalls() { return m_scheduled; }

    // The IDE's own values; the setters ignore what is out of range.
    bool trace() const;
    void setTrace(bool on);
    QString workingDirectory() const;
    void setWorkingDirectory(const QString &path);
    QString lastDirectory() const;
    void setLastDirectory(const QString &path);
    int runCount() const;
    int tabWidth() const;
    void setTabWidth(int width);

    // Panels and workspace tabs; without a workspace panel the tab members answer false, -1 or nothing.
    bool showOutputPanel(bool visible);
    bool showWorkspacePanel(bool visible);
    bool selectWorkspaceTab(int index);
    void activateCurrentTab();
    void updateWorkspaceTab(int index);
    int getWorkspaceTabIndex();
    bool addWorkspaceTab(const QString &name, const QString &type, const QString &path, const QString &image,
                         int updatePeriod, int viewType);

    // Smart keys and hot keys.
    bool registerSmartKeyHandler(const QString &documentType, const QString &eventString,
                                 const QString &handlerPath, const QString &title, bool control);
    QString getHotkey(const QString &path) const;
    std::shared_ptr<CXList> getHotkeyList() const;

    // Keys by their virtual-key codes (1 to 254).
    bool simulateKeyPress(int code, bool shift, bool control);
    void simulateKeyPressEx(const ScriptValue &value);
    bool isKeyDown(int code);
    int getNextKey(int waitMs);

    // Timed calls, the registry stand-in and the clipboard.
    bool schedule(const ScriptValue &function, double seconds, const ScriptValue &value);
    void killScheduledEvents();
    ScriptValue getRegistryValue(const QString &root, const QString &key, const QString &name) const;
    bool setRegistryValue(const QString &root, const QString &key, const QString &name, const ScriptValue &value);
    ScriptValue getClipboardText() const;
    bool setClipboardText(const QString &text);
    void drawMenuBar();

    QString defaultFileType() const;
    void setDefaultFileType(const QString &extension);
    // addNewMenuDialogItem and addCreateCustomType; `callName` names the member in its errors.
    ScriptResult<ScriptValue> addChooserItem(const QString &itemName, const QString &scriptHandler,
                                             const QString &callName);
    // Binds a key to the command of a script for a file type (".main": the main window), making and filing the
    // command when the type has none for that script.
    ScriptResult<bool> registerAccelerator(const QString &keyText, const QString &handlerPath,
                                           const QString &documentType, bool async);
    void updateAccelerators(const QString &fileType);
    // To the window of `window` when it is an Editor that still has one, else to the main window.
    void sendCommand(const ScriptValue &window, int commandId);

    // A bad filter or name is the script error. The object stands for the filter as given, so a type switched off
    // in ActiveFileTypes.map gives an object that finds no type.
    ScriptResult<std::shared_ptr<CXDocumentTemplate>> createDocumentType(
        const QString &documentTypeName, const QString &defaultName, const QString &filterDescription,
        const QString &filter, const QString &baseType, const QString &keywordFolderName);
    // The first type that takes the extension ("." added when missing); empty when none does.
    ScriptValue getDocumentTemplate(const QString &extension) const;
    // Every document type in the document manager's order; the File New chooser items are not types.
    std::shared_ptr<CXList> getDocumentTemplateList() const;

private:
    std::shared_ptr<CXDocumentTemplate> templateFor(const CEditorMultiDocTemplate &type) const;

    void report(const QString &line) const;

    ScriptEnvironment &m_environment;
    DocumentTypeRegistry &m_types;
    MapFileService *m_mapFiles;
    CommandSender *m_commands;
    ApplicationShell *m_shell = nullptr;
    ScheduledCalls m_scheduled;
};

} // namespace tovan
