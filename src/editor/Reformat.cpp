/*
 * Reindents a document by computing a target tab level for each line and recording the lines that
 * differ as one undoable ReindentAction. reformatLevels picks the indenter by language, and a
 * level of -1 leaves a line alone. make keeps each changed line's old leading whitespace in a
 * single buffer, and apply swaps old and new whitespace in either direction. reformat ties these
 * steps together and runs the action through the edit history.
 */
#include "Reformat.h"

#include "editor/CodeIndenter.h"
#include "editor/EditHistory.h"
#include "editor/IndentLevel.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"

#include <algorithm>
#include <optional>

namespace tovan {

namespace {

IndentOptions indentOptions(const EditSettings &settings)
{
    return {std::max(settings.tabWidth, 1), settings.indentOpenBrace, settings.indentCloseBrace,
            settings.indentComment};
}

// Script files: the JavaScript indenter within each script section, starting afresh in each.
std::vector<int> scriptFileLevels(const EditSettings &settings, const LineStore &lines)
{
    // Lines outside a script section, and the section's marker lines, keep -1 and are not
    // reindented.
    std::vector<int> levels(size_t(lines.lineCount()), -1);
    std::optional<ConstructStack> section;
    CodeMode mode = CodeMode::Code;
    int index = 0;
    for (auto cursor = lines.cursorAt(0); !cursor.atEnd(); cursor.next(), ++index) {
        const QByteArrayView text = cursor.line()->text();
        // The closing marker is tested first, and the opening marker only outside a section, so a
        // second "!!script" inside a section is classified as code.
        if (text.startsWith("!!/script")) {
            section.reset();
        } else if (section) {
            // mode is both input and output, so the code mode carries from one line to the next
            // within a section.
            levels[size_t(index)] = section->classify(text, index, mode, mode);
        } else if (text.startsWith("!!script")) {
            section.emplace(CodeLanguage::JavaScript, indentOptions(settings));
            mode = CodeMode::Code;
        }
    }
    return levels;
}

} // namespace

bool reformatsItself(SyntaxLanguage language)
{
    return language == SyntaxLanguage::Java || language == SyntaxLanguage::JavaScript
        || language == SyntaxLanguage::Generic || language == SyntaxLanguage::Script;
}

std::vector<int> reformatLevels(SyntaxLanguage language, const EditSettings &settings, const LineStore &lines)
{
    switch (language) {
    case SyntaxLanguage::Java:
        return CodeIndenter(CodeLanguage::Java, indentOptions(settings)).allLevels(lines);
    case SyntaxLanguage::JavaScript:
    case SyntaxLanguage::Generic:
        return CodeIndenter(CodeLanguage::JavaScript, indentOptions(settings)).allLevels(lines);
    case SyntaxLanguage::Script:
        return scriptFileLevels(settings, lines);
    default:
        // Any other language gives an empty list, which makes reformat return false.
        return {};
    }
}

std::unique_ptr<ReindentAction> ReindentAction::make(const LineStore &lines, const std::vector<int> &levels,
                                                     int tabWidth)
{
    auto action = std::unique_ptr<ReindentAction>(new ReindentAction);
    tabWidth = std::max(tabWidth, 1);
    int index = 0;
    // Stops at the shorter of the line count and the level list.
    for (auto cursor = lines.cursorAt(0); !cursor.atEnd() && index < int(levels.size()); cursor.next(), ++index) {
        const int level = levels[size_t(index)];
        if (level < 0)
            continue;
        const QByteArrayView text = cursor.line()->text();
        const LeadingSpace space = leadingSpace(text, tabWidth);
        // Already there: the level's tabs and nothing else.
        if (space.bytes == level && space.columns == level * tabWidth)
            continue;
        // The old leading bytes of all changed lines are concatenated into one buffer. Each entry
        // keeps its start offset and byte count into it, with counts capped at 0xFFFF.
        const auto start = quint32(action->m_oldLeading.size());
        action->m_oldLeading.append(text.first(space.bytes));
        action->m_lines.push_back({index, start, quint16(std::min(space.bytes, 0xFFFF)), quint16(std::min(level, 0xFFFF))});
    }
    // When no line needs changing there is no action, so reformat adds nothing to the history.
    if (action->m_lines.empty())
        return nullptr;
    action->m_lines.shrink_to_fit();
    action->m_oldLeading.squeeze();
    return action;
}

void ReindentAction::apply(EditTarget &target, bool forward)
{
    LineStore &lines = target.lines();
    // make never returns an action with no lines, so max_element always finds one. A single buffer
    // of the largest level's tabs serves every line as a prefix; levels 1 and 3, for example, both
    // read from "\t\t\t".
    const QByteArray tabs(std::max_element(m_lines.begin(), m_lines.end(), [](const Changed &a, const Changed &b) {
                              return a.level < b.level;
                          })->level, '\t');
    for (const Changed &changed : m_lines) {
        LineRecord *line = lines.lineAt(changed.line);
        if (!line)
            continue;
        const QByteArrayView old(m_oldLeading.constData() + changed.oldStart, changed.oldBytes);
        const QByteArrayView now(tabs.constData(), changed.level);
        // Forward removes the old leading bytes and inserts the level's tabs. Backward removes the
        // tabs and puts the old bytes back, so undo restores the exact former whitespace.
        lines.removeCharacters(*line, 0, int(forward ? old.size() : now.size()));
        lines.insertCharacters(*line, 0, forward ? now : old);
    }
    target.history().noteTextChange();
    // The caret keeps its line and moves to column 0.
    target.setCaret({target.caret().line, 0});
}

bool ReindentAction::perform(EditTarget &target)
{
    apply(target, true);
    return true;
}

void ReindentAction::undo(EditTarget &target)
{
    apply(target, false);
}

void ReindentAction::redo(EditTarget &target)
{
    apply(target, true);
}

size_t ReindentAction::keptBytes() const
{
    // Counts the action itself plus the capacity of both buffers, which make trimmed to their
    // contents.
    return sizeof(*this) + m_lines.capacity() * sizeof(Changed) + size_t(m_oldLeading.capacity());
}

bool reformat(EditTarget &editor, SyntaxLanguage language)
{
    // Read-only documents are refused before any levels are computed.
    if (editor.history().document().isReadOnly())
        return false;
    const std::vector<int> levels = reformatLevels(language, editor.settings(), editor.lines());
    if (levels.empty())
        return false;
    editor.setCaret(editor.caret());
    std::unique_ptr<ReindentAction> action = ReindentAction::make(editor.lines(), levels, editor.settings().tabWidth);
    return action && editor.history().perform(editor, std::move(action)) != nullptr;
}

} // namespace tovan
