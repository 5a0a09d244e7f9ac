#pragma once

#include "platform/Prompt.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tovan {

// Named `$(name)` parameters, expanded when the IDE derives one path from another ("$(Source Path)/classes").
// Names are case-insensitive; replacement text is not expanded again. User-interface thread only.
class ParameterExpander
{
public:
    struct Expansion
    {
        QString text;
        bool allKnown = true; // false: an unknown `$(name)` was left as written
    };

    explicit ParameterExpander(Prompt &prompt) : m_prompt(prompt) {}

    void set(const QString &name, const QString &text);
    void remove(const QString &name);
    // None when a "$(" has no closing ")": the message box has told the user and the value must not be used.
    std::optional<Expansion> expand(const QString &input) const;

private:
    Prompt &m_prompt;
    QHash<QString, QString> m_parameters; // by lower-case name
};

} // namespace tovan
