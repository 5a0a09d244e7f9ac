/*
 * Typing hooks for an editor: smart keys are offered first, then automatic indentation. The
 * language and the line's section choose a brace indenter, smartIndentLevel asks it for a level,
 * and indentLine pushes the change through the editor's history as one action. Mode 2 of the
 * auto-indent setting re-indents after braces (and ':' in Java-like files) and on new lines; mode
 * 1 only copies the previous line's level to a new line.
 */
#include "SmartTyping.h"

#include "editor/CodeIndenter.h"
#include "editor/EditController.h"
#include "editor/IndentLevel.h"
#include "editor/LineStore.h"
#include "editor/SourceDoc.h"
#include "editor/SmartKeyDispatch.h"
#include "editor/TextEditAction.h"

namespace tovan {

namespace {

std::optional<CodeLanguage> braceLanguage(SyntaxLanguage language, const LineRecord &line)
{
    switch (language) {
    case SyntaxLanguage::Java:
        return CodeLanguage::Java;
    case SyntaxLanguage::JavaScript:
    case SyntaxLanguage::Generic:
        return CodeLanguage::JavaScript;
    case SyntaxLanguage::Script:
        // Script files: the JavaScript indenter inside script sections.
        return line.sectionKind() == 1 ? std::optional(CodeLanguage::JavaScript) : std::nullopt;
    default:
        return std::nullopt;
    }
}

QByteArrayView leadingText(const LineRecord &line, int tabWidth)
{
    // Skips the leading white space, measured in bytes, so the trigger test sees the first real
    // text.
    return line.text().sliced(leadingSpace(line.text(), tabWidth).bytes);
}

// With a typed character, only lines that start with a delimiter or a word that places itself are re-indented.
bool startsWithTrigger(QByteArrayView text)
{
    // This is a prefix test, so text such as "cases" or "elsewhere" also counts.
    for (const char *start : {"{", "}", "else", "case", "default", "catch"})
        if (text.startsWith(start))
            return true;
    return false;
}

} // namespace

int smartIndentLevel(SyntaxLanguage language, const EditSettings &settings, const LineStore &lines, int line)
{
    const LineRecord *record = lines.lineAt(line);
    if (!record)
        return -1;
    const std::optional<CodeLanguage> code = braceLanguage(language, *record);
    if (!code)
        return -1;
    const IndentOptions options{std::max(settings.tabWidth, 1), settings.indentOpenBrace, settings.indentCloseBrace,
                                settings.indentComment};
    return CodeIndenter(*code, options).levelFor(lines, line);
}

bool indentLine(EditTarget &editor, int line, int level)
{
    // A level of -1 from smartIndentLevel means the line is left alone, and nothing is pushed.
    if (level < 0)
        return false;
    return editor.history().perform(editor, TextEditAction::indentingLine(EditKind::IndentLine, line, level))
        != nullptr;
}

SyntaxLanguage indentLanguageOf(const EditController &editor)
{
    return syntaxLanguageFor(editor.document().editorClass(), editor.document().path());
}

void SmartTyping::setSmartKeys(std::function<const SmartKeyTable *()> table, SmartKeyRunner *runner)
{
    m_smartKeyTable = std::move(table);
    m_runner = runner;
}

bool SmartTyping::takeKey(EditController &editor, QByteArrayView character)
{
    if (!editor.settings().smartKeys || !m_runner || !m_smartKeyTable)
        return false;
    // The table is fetched on each key, so it follows whatever the provider returns now; a null
    // table leaves the key plain.
    const SmartKeyTable *table = m_smartKeyTable();
    return table && dispatchSmartKey(editor, *table, *m_runner, character);
}

void SmartTyping::characterTyped(EditController &editor, QByteArrayView character)
{
    if (editor.settings().autoIndentOption != 2 || character.size() != 1)
        return;
    const char typed = character.front();
    const SyntaxLanguage language = indentLanguageOf(editor);
    const bool javaLike = language == SyntaxLanguage::Java || language == SyntaxLanguage::Generic;
    // The colon counts only for Java-like languages, as after "case 1:" or "default:".
    if (typed != '{' && typed != '}' && !(javaLike && typed == ':'))
        return;
    const int line = editor.caret().line;
    const LineRecord *record = editor.lines().lineAt(line);
    // The line is judged by its own start, not by where the character was typed: a '}' typed
    // mid-line re-indents only when the line begins with a trigger.
    if (!record || !startsWithTrigger(leadingText(*record, std::max(editor.settings().tabWidth, 1))))
        return;
    indentLine(editor, line, smartIndentLevel(language, editor.settings(), editor.lines(), line));
    editor.forgetTypingAction();
}

void SmartTyping::lineOpened(EditController &editor)
{
    const EditSettings &settings = editor.settings();
    const int line = editor.caret().line;
    if (settings.autoIndentOption == 1 && line > 0) {
        const int tabWidth = std::max(settings.tabWidth, 1);
        const LeadingSpace previous = leadingSpace(editor.lines().lineAt(line - 1)->text(), tabWidth);
        indentLine(editor, line, previous.level(tabWidth));
    } else if (settings.autoIndentOption == 2) {
        indentLine(editor, line, smartIndentLevel(indentLanguageOf(editor), settings, editor.lines(), line));
    }
}

} // namespace tovan
