/*
 * Holds the output panel's text. append turns messages into bytes, adds them at the end, counts
 * them, and records runs of lines written from one folder so that folderOfLine can binary-search
 * them. Bytes gather in pending and are inserted together. When the folder changes, pending is
 * inserted first so that the new run starts on the right line. clear resets text, folder runs and
 * counters together.
 */
#include "OutputDoc.h"

#include <algorithm>

namespace tovan {

namespace {

constexpr int kCaptionLength = 48;
// Line ends are CR LF, as in DefaultOutputList.
const QByteArray lineEnd = QByteArrayLiteral("\r\n");

} // namespace

COutputDoc::COutputDoc(QObject *parent)
    : CSourceDoc(kCaptionLength, parent)
{
    setTitle(QStringLiteral("Output Panel"));
    // The user reads, selects and copies output; only the writers add to it.
    setReadOnly(true);
}

void COutputDoc::append(std::span<const OutputMessage> messages)
{
    // Sent with appended so that listeners know where the new text begins.
    const int lastLineBefore = lines().lineCount() - 1;
    bool followEnd = false;
    bool appended = false;
    QByteArray pending;
    for (const OutputMessage &message : messages) {
        const bool ownLine = message.kind == OutputKind::Line || message.kind == OutputKind::ParserLine
            || message.kind == OutputKind::CountedLine;
        const bool asIs = message.kind == OutputKind::Text || message.kind == OutputKind::SessionOutput;
        // Unknown kinds are skipped entirely: they are neither counted nor noted as a folder run.
        if (!ownLine && !asIs && message.kind != OutputKind::ProcessEvent)
            continue;
        // With no run noted yet, the current folder is empty, so messages with an empty folder
        // note no run.
        const QString &currentFolder = m_folders.empty() ? QString() : m_folders.back().folder;
        if (message.folder != currentFolder) {
            // The message's text starts on the current last line, so that line must exist before the run is noted.
            insertAtEnd(pending);
            pending.clear();
            noteFolder(message.folder);
        }
        // A process event starts a fresh line unless the pending bytes, or the document when
        // nothing is pending, already end on an empty line.
        if (message.kind == OutputKind::ProcessEvent && !lastLineIsEmpty(pending))
            pending += lineEnd;
        pending += message.text.toUtf8();
        if (ownLine)
            pending += lineEnd;
        // CountedLine raises the message count; every other appended kind raises the output count.
        if (message.kind == OutputKind::CountedLine)
            ++m_messageCount;
        else
            ++m_outputCount;
        // Once set by any message in the batch, followEnd stays set.
        followEnd = followEnd || message.kind == OutputKind::ProcessEvent || message.kind == OutputKind::SessionOutput;
        appended = true;
    }
    insertAtEnd(pending);
    if (appended)
        emit this->appended(lastLineBefore, followEnd);
}

void COutputDoc::clear()
{
    lines().clear();
    // Keeps at least one line, which insertAtEnd and lastLineIsEmpty rely on when they read
    // lineAt(lineCount() - 1).
    lines().appendLine(lines().createLine());
    m_folders.clear();
    m_outputCount = 0;
    m_messageCount = 0;
    emit cleared();
}

QString COutputDoc::folderOfLine(int index) const
{
    // upper_bound finds the first run that starts after the index. For example, with runs at 0 "a"
    // and 5 "b", index 3 gives "a" and index 7 gives "b". A line before the first run gives an
    // empty folder.
    const auto after = std::upper_bound(m_folders.begin(), m_folders.end(), index,
                                        [](int line, const FolderRun &run) { return line < run.firstLine; });
    return after == m_folders.begin() ? QString() : std::prev(after)->folder;
}

void COutputDoc::insertAtEnd(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const int last = lines().lineCount() - 1;
    lines().insertText({last, lines().lineAt(last)->length()}, bytes);
}

bool COutputDoc::lastLineIsEmpty(const QByteArray &pending) const
{
    // Pending text that ends in '\r' or '\n' already ends on a fresh line.
    if (!pending.isEmpty())
        return pending.endsWith('\n') || pending.endsWith('\r');
    return lines().lineAt(lines().lineCount() - 1)->length() == 0;
}

void COutputDoc::noteFolder(const QString &folder)
{
    const int line = lines().lineCount() - 1;
    // Two folder changes before any new line replace the run instead of adding one, which keeps
    // firstLine strictly increasing for upper_bound.
    if (!m_folders.empty() && m_folders.back().firstLine == line)
        m_folders.back().folder = folder;
    else
        m_folders.push_back({line, folder});
}

} // namespace tovan
