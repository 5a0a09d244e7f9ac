#pragma once

#include "editor/TextPosition.h"

#include <QByteArray>
#include <QSet>

namespace tovan {

class CompletionSearch;
class EditTarget;
class EditorFeedback;

// Escape with an empty selection: offers, one press at a time, the words of the document that continue the word
// before the caret, each in place of the one offered before. A cycle lasts while nothing else happens to the
// document or the caret; any other key starts a new one.
class WordCompletion
{
public:
    void complete(EditTarget &target, const CompletionSearch &search, EditorFeedback &feedback);

private:
    bool continuesCycle(const EditTarget &target) const;
    void startCycle(const EditTarget &target);
    void replaceOffer(EditTarget &target, const QByteArray &word);

    TextPosition m_anchor;
    TextPosition m_searchFrom;
    QByteArray m_prefix;
    QSet<QByteArray> m_offered;
    int m_count = 0;
    quint64 m_changeCountAfter = 0;
    TextPosition m_caretAfter;
};

} // namespace tovan
