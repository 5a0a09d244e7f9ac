/*
 * Turns a prepared list of answer words into prompt and dialog answers. One cursor, m_next, is
 * shared by ask and answerDialog, so each call of either one takes the next word. ask maps the
 * word with answerNamed, checks it against the offered buttons with offers and otherwise falls
 * back to cautiousAnswer. answerDialog also takes "=value" words.
 */
#include "ScriptedPrompt.h"

#include <optional>

namespace tovan {

namespace {

// YesNoCancel counts as offering every answer except Ok.
bool offers(PromptButtons buttons, PromptAnswer answer)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel:
        return answer != PromptAnswer::Ok;
    }
    return false;
}

// Tries Cancel first, then No. OkCancel gives Cancel and YesNo gives No; Ok alone offers neither
// and gets Ok.
PromptAnswer cautiousAnswer(PromptButtons buttons)
{
    for (PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::No})
        if (offers(buttons, answer))
            return answer;
    return PromptAnswer::Ok;
}

// The match ignores case, so "YES" and "Yes" both give Yes. Any other word, an empty one included,
// gives nothing.
std::optional<PromptAnswer> answerNamed(const QString &word)
{
    static const std::pair<const char *, PromptAnswer> names[] = {
        {"ok", PromptAnswer::Ok}, {"cancel", PromptAnswer::Cancel}, {"yes", PromptAnswer::Yes}, {"no", PromptAnswer::No}};
    for (const auto &[name, answer] : names)
        if (word.compare(QLatin1StringView(name), Qt::CaseInsensitive) == 0)
            return answer;
    return std::nullopt;
}

} // namespace

ScriptedPrompt::ScriptedPrompt(QStringList answers, std::FILE *echo)
    : m_answers(std::move(answers))
    , m_echo(echo)
{
}

QStringList ScriptedPrompt::parseAnswers(const QString &text)
{
    QStringList answers;
    // Empty pieces are dropped before trimming. "yes,,no" gives two words, but "yes, ,no" keeps an
    // empty word that later matches no answer.
    for (const QString &word : text.split(u',', Qt::SkipEmptyParts))
        answers << word.trimmed();
    return answers;
}

void ScriptedPrompt::echo(const QString &text)
{
    if (m_echo) {
        const QByteArray line = "Prompt: " + text.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), m_echo);
        std::fflush(m_echo);
    }
}

ScriptedPrompt::DialogAnswer ScriptedPrompt::answerDialog(const QString &text)
{
    echo(text);
    // A used-up list cancels and leaves m_next where it is.
    if (m_next >= m_answers.size())
        return {};
    const QString &word = m_answers[m_next++];
    if (word.startsWith(u'='))
        return {DialogAnswer::Kind::Value, word.mid(1)};
    const std::optional<PromptAnswer> answer = answerNamed(word);
    // Only ok and yes accept; cancel, no and unknown words all cancel.
    if (answer == PromptAnswer::Ok || answer == PromptAnswer::Yes)
        return {DialogAnswer::Kind::Accept, {}};
    return {};
}

PromptAnswer ScriptedPrompt::ask(const QString &text, PromptButtons buttons)
{
    echo(text);
    std::optional<PromptAnswer> answer;
    // The word is used up even when it is unknown or not offered, so the next prompt reads the
    // word after it.
    if (m_next < m_answers.size())
        answer = answerNamed(m_answers[m_next++]);
    if (answer && offers(buttons, *answer))
        return *answer;
    return cautiousAnswer(buttons);
}

} // namespace tovan
