#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tovan {

class EditController;
class SmartKeyTable;

// Runs a smart key's handler script with the editor, the line's text and the key; true when it took the keystroke.
class SmartKeyRunner
{
public:
    virtual ~SmartKeyRunner() = default;
    virtual bool run(EditController &editor, const QString &handlerPath, const QString &lineText,
                     const QString &key) = 0;
};

// The event strings a blank typed after `beforeCaret` may fire, in the order they are tried: the token before the
// caret with the blank (a word: then the blank alone; other characters: then each shorter suffix).
QStringList smartKeyCandidates(const QString &beforeCaret, QChar typed);

// Offers a typed blank to the table's active entries; true when a handler took it.
bool dispatchSmartKey(EditController &editor, const SmartKeyTable &table, SmartKeyRunner &runner,
                      QByteArrayView typed);

} // namespace tovan
