#pragma once

#include <QByteArrayView>

namespace tovan {

class EditController;

// The language sense a document type adds to typing (smart keys, indentation, word boundaries). The defaults are
// what an editor without a language does.
class TypingHooks
{
public:
    virtual ~TypingHooks() = default;

    // Offered every typed character first; true when a smart-key handler took the keystroke.
    virtual bool takeKey(EditController &editor, QByteArrayView character);
    // Whether typing `typed` right after `before` starts a new undo step. By default a step holds a run of white
    // space or a run of other characters.
    virtual bool isWordBoundary(char before, char typed) const;
    // After a typed character went in (indentation triggers).
    virtual void characterTyped(EditController &editor, QByteArrayView character);
    // After Enter opened a new line with the caret on it (automatic indentation).
    virtual void lineOpened(EditController &editor);
};

} // namespace tovan
