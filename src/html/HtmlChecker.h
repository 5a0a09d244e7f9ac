#pragma once

#include <QByteArray>
#include <QString>

namespace tovan {
class OutputSink;
}

namespace tovan::html {

class HtmlTagTable;

struct HtmlCheckOptions
{
    bool listObjectModel = false; // the `ObjectModel` box: list the page model after the check
    int tabSize = 4;              // leading tabs of echoed code lines are widened to this
};

// Checks a page (or a script file) and writes the framed report: "## Begin Syntax Check", the findings in text
// order, each located by file and line, "## HTML Page Loaded", the elements left open, "## End Syntax Check", and
// with the option the model listing. The text is only read; a check keeps nothing once it returns.
class HtmlChecker
{
public:
    HtmlChecker(const HtmlTagTable &tags, OutputSink &output, HtmlCheckOptions options);

    void checkPage(const QString &pagePath, const QByteArray &text);
    // A script document checked as one script.
    void checkScript(const QString &path, const QByteArray &text);

private:
    const HtmlTagTable &m_tags;
    OutputSink &m_output;
    HtmlCheckOptions m_options;
};

} // namespace tovan::html
