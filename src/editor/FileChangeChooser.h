#pragma once

#include <QString>

namespace tovan {

class Prompt;

// The choices of the "File Changed" dialog.
enum class FileChangeAnswer { Reload, SetModified, NoChanges };

// Asks what to do about a file changed outside. The editor window shows its own dialog; tests answer directly.
class FileChangeChooser
{
public:
    virtual ~FileChangeChooser() = default;
    virtual FileChangeAnswer choose(const QString &text) = 0;
};

// The question through the prompt: Yes reloads the file, No sets the modified flag, Cancel changes nothing.
class PromptFileChangeChooser final : public FileChangeChooser
{
public:
    explicit PromptFileChangeChooser(Prompt &prompt) : m_prompt(prompt) {}
    FileChangeAnswer choose(const QString &text) override;

private:
    Prompt &m_prompt;
};

} // namespace tovan
