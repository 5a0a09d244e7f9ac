#pragma once

#include "app/DocumentTypeScripts.h"

namespace tovan {

class ScriptEnvironment;

// The scripts of document types and file dialogs: a type's creation script at File New, the Directory folder's
// onDefaultDirectory and the Preferences folder's onShowFileTypes. A missing script is the built-in behaviour.
class DocumentTypeEventScripts final : public DocumentTypeScripts
{
public:
    explicit DocumentTypeEventScripts(ScriptEnvironment &environment);

    CreationOutcome runCreationScript(const QString &scriptPath) override;
    std::optional<QString> defaultDirectory(const QString &reason, const QString &text) override;
    void directoryUsed(const QString &path) override;
    void showFileTypes() override;

private:
    // The file a Tools-relative script path names; empty when there is none.
    QString existing(const QString &toolsRelative) const;

    ScriptEnvironment &m_environment;
};

} // namespace tovan
