#pragma once

#include "platform/ScriptValue.h"

#include <QString>

namespace tovan {

class DocumentTypeRegistry;
class ScriptClass;
class ScriptEnvironment;

// The script-visible `Application`, shared by every script: it holds no state of its own and reads or changes the
// IDE's. It carries the document-type and key-binding members: the product name, the default file type, the
// File New chooser items and the key bindings of script commands. Every member runs on the user-interface thread.
class CXApplication final : public ScriptObject
{
public:
    CXApplication(ScriptEnvironment &environment, DocumentTypeRegistry &types);

    QString typeName() const override { return QStringLiteral("Application"); }
    static const ScriptClass &scriptClass();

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

private:
    void report(const QString &line) const;

    ScriptEnvironment &m_environment;
    DocumentTypeRegistry &m_types;
};

} // namespace tovan
