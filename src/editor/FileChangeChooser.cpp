/*
 * Asks the File Changed question as a Yes/No/Cancel prompt and maps the answer to one of the three
 * choices.
 */
#include "FileChangeChooser.h"

#include "platform/Prompt.h"

namespace tovan {

FileChangeAnswer PromptFileChangeChooser::choose(const QString &text)
{
    const QString question = text
        + QStringLiteral("\n\nYes: Reload the file\nNo: Set the modified flag \nCancel: No changes");
    switch (m_prompt.ask(question, PromptButtons::YesNoCancel)) {
    case PromptAnswer::Yes:
    // An Ok answer also counts as Reload.
    case PromptAnswer::Ok:
        return FileChangeAnswer::Reload;
    case PromptAnswer::No:
        return FileChangeAnswer::SetModified;
    case PromptAnswer::Cancel:
        break;
    }
    // Cancel, and any answer not handled above, leaves the document unchanged.
    return FileChangeAnswer::NoChanges;
}

} // namespace tovan
