#pragma once

#include "objects/HostDialogs.h"

#include <functional>

class QWidget;

namespace tovan {

class ScriptedPrompt;

// Host's dialogs as modal Qt dialogs over the main window; in a run with scripted answers (tests, headless runs)
// each dialog takes its answer from the scripted list instead and is never shown.
class ShellHostDialogs final : public HostDialogs
{
public:
    // `parent` gives the window dialogs open over (null before there is one).
    ShellHostDialogs(std::function<QWidget *()> parent, ScriptedPrompt *scripted);

    std::optional<QString> prompt(const QString &message, const QString &initialValue) override;
    std::optional<NewJavaFileChoice> newJavaFile(const NewJavaFileRequest &request) override;
    std::optional<NewSubpackageChoice> newSubpackage(const NewSubpackageRequest &request) override;
    std::optional<QStringList> chooseFiles(const ScriptFileRequest &request) override;
    std::optional<QString> editPath(const PathEditRequest &request) override;
    std::optional<ApplicationChoice> chooseApplication(const ApplicationRequest &request) override;
    std::optional<QList<int>> chooseFromList(const ListChoiceRequest &request) override;
    std::optional<QList<bool>> chooseOptions(const OptionsRequest &request) override;
    std::optional<QList<EditedLine>> editList(const ListEditRequest &request) override;
    std::optional<QStringList> editProperties(const PropertiesRequest &request) override;
    std::optional<FindChoice> chooseFind(const FindChoice &preset, bool replace) override;
    std::optional<QString> showHtml(const QString &source, const QString &initialValues,
                                    const QString &features) override;
    std::optional<PackageChoice> choosePackage(const PackageRequest &request) override;

private:
    std::function<QWidget *()> m_parent;
    ScriptedPrompt *m_scripted;
};

} // namespace tovan
