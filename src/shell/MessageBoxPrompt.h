#pragma once

#include "platform/Prompt.h"

namespace tovan {

// Prompts as modal message boxes over the active window (with no parent before the main window exists).
class MessageBoxPrompt final : public Prompt
{
public:
    explicit MessageBoxPrompt(QString title);

    PromptAnswer ask(const QString &text, PromptButtons buttons) override;

private:
    QString m_title;
};

} // namespace tovan
