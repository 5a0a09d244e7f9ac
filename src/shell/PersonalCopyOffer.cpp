#include "PersonalCopyOffer.h"

#include "editor/DocumentFile.h"
#include "platform/Prompt.h"
#include "shell/EditorWindow.h"

#include <QDir>
#include <QFileInfo>

namespace tovan {

std::optional<bool> PersonalCopyOffer::offer(EditorWindow &window)
{
    const QString shippedPath = window.document().path();
    const QString copyPath = m_tools.personalCopyPath(shippedPath);
    // An existing copy holds the user's own changes: it is opened and changed itself, never written over from here.
    if (copyPath.isEmpty() || QFileInfo::exists(copyPath) || m_declined.contains(shippedPath))
        return std::nullopt;
    switch (m_prompt.ask(QStringLiteral("Save a personal copy?"), PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
        return QDir().mkpath(QFileInfo(copyPath).path()) && window.file().saveAs(copyPath, window.file().lineEndFormat());
    case PromptAnswer::No:
        m_declined.insert(shippedPath);
        return std::nullopt;
    default:
        return false;
    }
}

} // namespace tovan
