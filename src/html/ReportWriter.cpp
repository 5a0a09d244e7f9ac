/*
 * Turns findings into output lines: a location prefix, plain and located messages, and for a
 * reader's error the code line with a caret under the token, kept aligned after tab widening and
 * cutting.
 */
#include "ReportWriter.h"

#include "platform/OutputSink.h"

namespace tovan::html {

namespace {

// A code line longer than this is shown as a window around the token, so a minified script stays readable.
constexpr int longLine = 254;
constexpr int windowBefore = 100;
constexpr int windowWidth = 200;

} // namespace

QString ReportWriter::locationPrefix(const QString &path, int line)
{
    return QStringLiteral("File \"%1\" Line %2: ").arg(path).arg(line);
}

void ReportWriter::plain(const QString &line)
{
    m_output.output(line, OutputKind::Line);
}

void ReportWriter::located(const QString &path, int line, const QString &message)
{
    m_output.output(locationPrefix(path, line) + message, OutputKind::Line);
}

void ReportWriter::codeError(const QString &path, int line, const QString &message, const QByteArray &codeLine,
                             int column)
{
    located(path, line, message);
    QByteArray widened;
    qsizetype at = 0;
    for (; at < codeLine.size() && codeLine[at] == '\t'; ++at)
        widened.append(m_tabSize, ' ');
    const int tabGrowth = int(widened.size() - at);
    widened += codeLine.mid(at);
    // A column past the leading tabs shifts by their whole growth, and one inside them shifts by
    // tabSize-1 per tab before it. With tab size 4, two leading tabs and column 5, the caret is
    // 11.
    int caret = column + (column >= at ? tabGrowth : int(column) * (m_tabSize - 1));
    if (widened.size() > longLine) {
        const int start = qMax(0, caret - windowBefore);
        widened = widened.mid(start, windowWidth);
        caret -= start;
    }
    m_output.output(QString::fromUtf8(widened), OutputKind::Line);
    // A caret still at or past 254 after the cut gets an empty line instead.
    m_output.output(caret < longLine ? QString(caret, u'-') + u'^' : QString(), OutputKind::Line);
}

} // namespace tovan::html
