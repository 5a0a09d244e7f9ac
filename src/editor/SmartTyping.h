#pragma once

#include "editor/SyntaxScanner.h"
#include "editor/TypingHooks.h"

#include <functional>

namespace tovan {

struct EditSettings;
class EditTarget;
class LineStore;
class SmartKeyRunner;
class SmartKeyTable;

// The level smart indentation gives a line, by the editor class's indenter (picked as the colouring picks its
// scanner); -1 when the class has none or the line is to be left as it is.
int smartIndentLevel(SyntaxLanguage language, const EditSettings &settings, const LineStore &lines, int line);
// Indents the line to `level` as one undoable "Indent Line"; false when it already was exactly there.
bool indentLine(EditTarget &editor, int line, int level);

// The language whose indenter an editor uses: its document type's editor class, else its extension.
SyntaxLanguage indentLanguageOf(const EditController &editor);

// The typing hooks of an editor with a language: smart keys first, then automatic indentation after Enter and
// after a typed delimiter, as the editor's settings choose.
class SmartTyping final : public TypingHooks
{
public:
    // The document type's smart keys and the runner of their scripts; none: typed blanks are plain.
    void setSmartKeys(std::function<const SmartKeyTable *()> table, SmartKeyRunner *runner);

    bool takeKey(EditController &editor, QByteArrayView character) override;
    void characterTyped(EditController &editor, QByteArrayView character) override;
    void lineOpened(EditController &editor) override;

private:
    std::function<const SmartKeyTable *()> m_smartKeyTable;
    SmartKeyRunner *m_runner = nullptr;
};

} // namespace tovan
