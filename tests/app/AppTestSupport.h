#pragma once

#include "platform/ScriptedPrompt.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace tovan::test {

// The real headless prompt, with its echo kept in memory so a test can read what was asked.
class CapturedPrompt
{
public:
    explicit CapturedPrompt(QStringList answers = {})
        : m_stream(open_memstream(&m_buffer, &m_size))
        , m_prompt(std::move(answers), m_stream)
    {
    }
    ~CapturedPrompt()
    {
        std::fclose(m_stream);
        std::free(m_buffer);
    }
    CapturedPrompt(const CapturedPrompt &) = delete;
    CapturedPrompt &operator=(const CapturedPrompt &) = delete;

    Prompt &prompt() { return m_prompt; }
    // Every prompt's text, one entry per prompt.
    QStringList asked()
    {
        std::fflush(m_stream);
        QStringList texts;
        for (const QString &line : QString::fromUtf8(m_buffer, qsizetype(m_size)).split(u'\n', Qt::SkipEmptyParts))
            texts << line.mid(QStringLiteral("Prompt: ").size());
        return texts;
    }

private:
    char *m_buffer = nullptr;
    size_t m_size = 0;
    std::FILE *m_stream;
    ScriptedPrompt m_prompt;
};

} // namespace tovan::test
