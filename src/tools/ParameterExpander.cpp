/*
 * Replaces each `$(name)` in a string with the text set for that name, looked up by its lower-case
 * form, in one left-to-right pass, so replacement text is never scanned again.
 */
#include "ParameterExpander.h"

namespace tovan {

void ParameterExpander::set(const QString &name, const QString &text) { m_parameters.insert(name.toLower(), text); }

void ParameterExpander::remove(const QString &name) { m_parameters.remove(name.toLower()); }

std::optional<ParameterExpander::Expansion> ParameterExpander::expand(const QString &input) const
{
    Expansion expansion;
    qsizetype position = 0;
    for (;;) {
        // Example: "$(Src)/x $(Y)" with "src" set to "/a" and Y unset gives "/a/x $(Y)" with
        // allKnown false; the first ')' after "$(" closes the name, so a name cannot contain ')'.
        const qsizetype open = input.indexOf(QStringLiteral("$("), position);
        if (open < 0) {
            expansion.text += QStringView(input).mid(position);
            return expansion;
        }
        expansion.text += QStringView(input).mid(position, open - position);
        const qsizetype close = input.indexOf(u')', open + 2);
        if (close < 0) {
            m_prompt.tell(QStringLiteral("Closing ')' not found while trying to evaluate parmeter string \"") + input
                          + u'"');
            return std::nullopt;
        }
        const QString name = input.mid(open + 2, close - open - 2);
        const auto found = m_parameters.constFind(name.toLower());
        if (found != m_parameters.cend()) {
            expansion.text += *found;
        } else {
            expansion.text += QStringView(input).mid(open, close + 1 - open);
            expansion.allKnown = false;
        }
        position = close + 1;
    }
}

} // namespace tovan
