#pragma once

#include "search/DocumentSearch.h"

#include <QString>
#include <optional>

namespace tovan {

class EditTarget;
class EditorFeedback;
class FindParameters;
class TextMatcher;

// The find and replace commands of one editor, run with the process's find parameters. Searches walk every line by
// index; a match inside folded code opens the folds around it before it is selected. Problems are told through the
// editor's feedback: a beep and a status text.
class EditorFind
{
public:
    static QString passedEndText() { return QStringLiteral("Passed end of file"); }
    static QString passedStartText() { return QStringLiteral("Passed begining of file"); }
    static QString noMatchText() { return QStringLiteral("No match found"); }
    static QString replaceAllCompletedText() { return QStringLiteral("Replace all completed"); }

    EditorFind(EditTarget &editor, EditorFeedback &feedback) : m_editor(editor), m_feedback(feedback) {}

    // Each returns whether a match was selected (or, for Replace all, how many matches were replaced).
    // Forward from the selection end, wrapping once at the document end.
    bool findNext(const FindParameters &parameters);
    // Backward from the selection start, wrapping once at the document start.
    bool findPrevious(const FindParameters &parameters);
    // Replaces the selection when it is exactly the next match and selects the match after it (in the stored
    // direction, without wrapping); otherwise selects the next match.
    bool replaceNext(const FindParameters &parameters);
    // Replaces every match as one undo step: from the document start when the selection starts there, otherwise
    // from the selection start to the end and on from the document start back to where it began. Each match of
    // the text as it stood is replaced once; a replacement is never searched again.
    int replaceAll(const FindParameters &parameters);

private:
    // The compiled find text, or null after reporting why there is none.
    const TextMatcher *matcherFor(const FindParameters &parameters);
    bool refusesEdit();
    enum class Direction { Forward, Backward };
    // Searches from `from` in the direction, wrapping once at the document's end (or start).
    std::optional<DocumentMatch> wrappingSearch(const DocumentSearch &search, Direction direction, TextPosition from);
    void reportNoMatch(bool tooComplex);
    void select(const DocumentMatch &match);
    void report(const QString &status);

    struct LastReplacement
    {
        TextPosition caret;
        quint64 changeCount;
    };

    EditTarget &m_editor;
    EditorFeedback &m_feedback;
    // Where Replace next left the caret when it found nothing further, while the document is unchanged since.
    std::optional<LastReplacement> m_lastReplacement;
};

// Opens every collapsed fold that hides the line, outermost first.
void revealLine(LineStore &lines, int index);

} // namespace tovan
