/*
 * Formats a script error report of at most 1023 characters. It expands the source line's leading
 * tabs to spaces and places a caret line whose 'v' stands over the failing character.
 */
#include "ScriptErrorReport.h"

namespace tovan {

QString ScriptErrorReport::message() const
{
    qsizetype tabs = 0;
    while (tabs < sourceLine.size() && sourceLine[tabs] == u'\t')
        ++tabs;
    const QString expanded = QString(tabs * tabWidth, u' ') + sourceLine.mid(tabs);

    // Each leading tab widens by tabWidth-1 columns. Example: two tabs, tabWidth 4,
    // characterPosition 5 give caretEnd 5+6+1 = 12, which is 11 dashes and then 'v'.
    const qsizetype caretEnd = characterPosition + tabs * (tabWidth - 1) + 1;
    // No caret is drawn when caretEnd would be 255 or more.
    const QString caret = caretEnd > 0 && caretEnd < 255 ? QString(caretEnd - 1, u'-') + u'v' : QString();

    QString text;
    // The caret and source lines appear when the position is known and the line is not empty. They
    // also appear when the description is empty, so the heading is not left alone.
    if ((!expanded.isEmpty() && characterPosition > 0) || description.isEmpty()) {
        text = code != 0 ? QStringLiteral("Script Error:%1  %2\n%3\n%4").arg(code).arg(description, caret, expanded)
                         : QStringLiteral("Script Error: %1\n%2\n%3").arg(description, caret, expanded);
    } else {
        text = code != 0 ? QStringLiteral("Script Error:%1  %2").arg(code).arg(description)
                         : QStringLiteral("Script Error:  %1").arg(description);
    }
    return text.left(1023);
}

} // namespace tovan
