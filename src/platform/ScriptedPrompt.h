#pragma once

#include "platform/Prompt.h"

#include <QStringList>

#include <cstdio>
#include <optional>

namespace tovan {

// Answers prompts from a list given in advance ("yes", "no", "ok", "cancel", in any case), one per prompt, for
// runs without a user. Each prompt's text is echoed as a "Prompt: " line so the caller can read what was asked.
// Once the list is used up, or when an answer is not one of the prompt's buttons, the cautious answer is given:
// Cancel when offered, else No, else OK.
//
// Dialogs that ask for more than a button take their answer from the same list: "ok" accepts what the dialog
// proposes, "cancel" (or a used-up list) cancels, and "=" followed by a value gives the answer itself: a text, a
// path, or several items (positions, texts, paths) separated by ";". A value cannot hold a comma.
class ScriptedPrompt final : public Prompt
{
public:
    ScriptedPrompt(QStringList answers, std::FILE *echo);

    // The list from a comma-separated text, as end-to-end tests pass it in the environment.
    static QStringList parseAnswers(const QString &text);

    PromptAnswer ask(const QString &text, PromptButtons buttons) override;

    // The next answer for a dialog, echoed like a prompt.
    struct DialogAnswer {
        enum class Kind { Cancel, Accept, Value };
        Kind kind = Kind::Cancel;
        QString value;        // for Value: the text after "="
        QStringList items() const { return value.split(u';'); }
    };
    DialogAnswer answerDialog(const QString &text);
    // The answer to a dialog that proposes `proposal`: nothing when cancelled, the proposal when accepted, else
    // what `fromValue` makes of the given value.
    template <typename T, typename FromValue>
    std::optional<T> answerProposal(const QString &text, const T &proposal, FromValue fromValue)
    {
        const DialogAnswer answer = answerDialog(text);
        switch (answer.kind) {
        case DialogAnswer::Kind::Cancel:
            return std::nullopt;
        case DialogAnswer::Kind::Accept:
            return proposal;
        case DialogAnswer::Kind::Value:
            break;
        }
        return T(fromValue(answer));
    }

private:
    void echo(const QString &text);

    QStringList m_answers;
    qsizetype m_next = 0;
    std::FILE *m_echo;
};

} // namespace tovan
