#pragma once

#include "platform/Prompt.h"

#include <QStringList>

#include <cstdio>

namespace tovan {

// Answers prompts from a list given in advance ("yes", "no", "ok", "cancel", in any case), one per prompt, for
// runs without a user. Each prompt's text is echoed as a "Prompt: " line so the caller can read what was asked.
// Once the list is used up, or when an answer is not one of the prompt's buttons, the cautious answer is given:
// Cancel when offered, else No, else OK.
class ScriptedPrompt final : public Prompt
{
public:
    ScriptedPrompt(QStringList answers, std::FILE *echo);

    // The list from a comma-separated text, as end-to-end tests pass it in the environment.
    static QStringList parseAnswers(const QString &text);

    PromptAnswer ask(const QString &text, PromptButtons buttons) override;

private:
    QStringList m_answers;
    qsizetype m_next = 0;
    std::FILE *m_echo;
};

} // namespace tovan
