#pragma once

#include "app/ToolsFolders.h"

#include <QSet>
#include <QString>

#include <optional>

namespace tovan {

class EditorWindow;
class Prompt;

// A file of the shipped Tools tree is changed in a personal copy in the user's own Tools folder, which scripts are
// looked up in first and which an update of the shipped tree never overwrites. Each file is offered once: a file
// whose copy was declined is saved where it is, or not at all when the tree is read-only.
class PersonalCopyOffer
{
public:
    explicit PersonalCopyOffer(Prompt &prompt) : m_prompt(prompt) {}

    void setToolsFolders(ToolsFolders tools) { m_tools = std::move(tools); }

    // Asks "Save a personal copy?" for a file of the shipped tree that was not offered before; on Yes the document
    // is saved as its personal copy (its folders made as needed) and goes on there. Empty when nothing was offered
    // or the copy was declined; else whether the copy was saved (false also when the question was cancelled).
    std::optional<bool> offer(EditorWindow &window);

private:
    Prompt &m_prompt;
    ToolsFolders m_tools;
    QSet<QString> m_declined;
};

} // namespace tovan
