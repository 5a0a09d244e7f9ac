#pragma once

#include <QByteArray>
#include <QString>

namespace tovan {
class OutputSink;
}

namespace tovan::html {

// Writes the checker's and the readers' findings as output-panel lines. Located lines begin with
// `File "path" Line n: `, which the output panel's navigation opens.
class ReportWriter
{
public:
    ReportWriter(OutputSink &output, int tabSize) : m_output(output), m_tabSize(tabSize < 1 ? 1 : tabSize) {}

    void plain(const QString &line);
    void located(const QString &path, int line, const QString &message);
    // A reader's error: the located message, the code line that holds the token (leading tabs widened to the tab
    // size; a long line is cut to about 200 characters around the token) and a caret line under the token.
    // `column` counts bytes from the start of `codeLine`.
    void codeError(const QString &path, int line, const QString &message, const QByteArray &codeLine, int column);

    static QString locationPrefix(const QString &path, int line);

private:
    OutputSink &m_output;
    int m_tabSize;
};

} // namespace tovan::html
