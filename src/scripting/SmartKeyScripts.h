#pragma once

#include "editor/SmartKeyDispatch.h"

namespace tovan {

class ScriptEnvironment;

// Runs smart-key handler scripts: OnEvent(editor, line text, key); a true result takes the keystroke.
class SmartKeyScripts final : public SmartKeyRunner
{
public:
    explicit SmartKeyScripts(ScriptEnvironment &environment) : m_environment(environment) {}

    bool run(EditController &editor, const QString &handlerPath, const QString &lineText, const QString &key) override;

private:
    ScriptEnvironment &m_environment;
};

} // namespace tovan
