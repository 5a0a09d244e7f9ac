#pragma once

#include "editor/EditAction.h"
#include "editor/SyntaxScanner.h"

#include <QByteArray>
#include <vector>

namespace tovan {

// Whether the language has an indenter of its own that Reformat uses.
bool reformatsItself(SyntaxLanguage language);

// Every line's level by the language's indenter, -1 for a line to leave as it is (a text block, a comment without
// IndentComment, text outside a script file's script sections). Empty for a language without one.
std::vector<int> reformatLevels(SyntaxLanguage language, const EditSettings &settings, const LineStore &lines);

// Re-indents lines to given levels as one step named "Reformat". It keeps, per changed line, its index and its old
// leading white space (a few bytes), not a whole text action.
class ReindentAction final : public EditAction
{
public:
    // Null when no line changes.
    static std::unique_ptr<ReindentAction> make(const LineStore &lines, const std::vector<int> &levels, int tabWidth);

    QString name() const override { return QStringLiteral("Reformat"); }
    QString repeatLabel() const override { return {}; }
    bool perform(EditTarget &target) override;
    void undo(EditTarget &target) override;
    void redo(EditTarget &target) override;

    int changedLines() const { return int(m_lines.size()); }
    // What the step keeps, for the benchmarks' report.
    size_t keptBytes() const;

private:
    struct Changed
    {
        int line;
        quint32 oldStart;   // in m_oldLeading
        quint16 oldBytes;
        quint16 level;
    };
    void apply(EditTarget &target, bool forward);

    std::vector<Changed> m_lines;
    QByteArray m_oldLeading;
};

// Reformat: the selection goes, every line is re-indented as one undoable step (nothing is pushed when no line
// changes). False on a read-only document or without an indenter.
bool reformat(EditTarget &editor, SyntaxLanguage language);

} // namespace tovan
