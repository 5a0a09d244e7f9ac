/*
 * Turns a typed blank into smart-key lookups: candidate keys are built from the text before the
 * caret, tried longest first against the table, and the first active entry's handler is run.
 */
#include "SmartKeyDispatch.h"

#include "app/SmartKeyTable.h"
#include "editor/EditController.h"
#include "editor/LineStore.h"

namespace tovan {

QStringList smartKeyCandidates(const QString &beforeCaret, QChar typed)
{
    auto isBlank = [](QChar c) { return c.isSpace(); };
    qsizetype start = beforeCaret.size();
    const bool afterWord = start > 0 && beforeCaret.at(start - 1).isLetterOrNumber();
    while (start > 0) {
        const QChar c = beforeCaret.at(start - 1);
        // Before "x->" the text does not end in a word, so the scan stops at 'x' and the
        // candidates are "-> ", "> ", " "; before "a.foo" the whole token is taken, giving "a.foo
        // " then " ".
        if (isBlank(c) || (!afterWord && c.isLetterOrNumber()))
            break;
        --start;
    }
    const QString key = beforeCaret.mid(start) + typed;
    if (key.front().isLetterOrNumber())
        return {key, QString(typed)};
    QStringList candidates;
    for (qsizetype from = 0; from < key.size(); ++from)
        candidates << key.mid(from);
    return candidates;
}

bool dispatchSmartKey(EditController &editor, const SmartKeyTable &table, SmartKeyRunner &runner,
                      QByteArrayView typed)
{
    if (table.isEmpty() || editor.hasSelection() || typed.size() != 1 || !QChar(typed.front()).isSpace())
        return false;
    const TextPosition caret = editor.caret();
    const LineRecord *line = editor.lines().lineAt(caret.line);
    if (!line)
        return false;
    // The caret's character is a byte offset into the UTF-8 line.
    const QString before = QString::fromUtf8(line->text().first(caret.character));
    for (const QString &key : smartKeyCandidates(before, QChar(typed.front()))) {
        const SmartKeyEntry *entry = table.find(key);
        // Only the first active match runs, and its handler's answer is final.
        if (entry && entry->active)
            return runner.run(editor, entry->handlerPath, QString::fromUtf8(line->text()), key);
    }
    return false;
}

} // namespace tovan
