#pragma once

#include <QString>

namespace tovan {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Cancel, Yes, No };

// Every question and message box of the IDE goes through here, so that a run without a user (tests, headless
// start-up) can answer them and nothing waits for a click that never comes.
class Prompt
{
public:
    virtual ~Prompt() = default;

    // Shows the text modally with the given buttons and returns the one chosen.
    virtual PromptAnswer ask(const QString &text, PromptButtons buttons) = 0;

    // A message with only an OK button.
    void tell(const QString &text) { ask(text, PromptButtons::Ok); }
};

} // namespace tovan
