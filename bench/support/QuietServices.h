#pragma once

// Output and prompts for benchmarks that run scripts: nothing is shown, every question is answered OK.

#include "platform/OutputSink.h"
#include "platform/Prompt.h"

namespace tovan::bench {

class SilentOutput final : public OutputSink
{
public:
    void output(const QString &, OutputKind) override {}
};

class NoPrompt final : public Prompt
{
public:
    PromptAnswer ask(const QString &, PromptButtons) override { return PromptAnswer::Ok; }
};

} // namespace tovan::bench
