#pragma once

#include "editor/SourceDoc.h"
#include "tools/OutputMessage.h"

#include <span>
#include <vector>

namespace tovan {

// The output panel's text: a read-only document that only grows at its end and keeps no undo history, so its memory
// grows with the text alone. It remembers for each line the folder of the tool that wrote it, so that a relative file
// name in the line is found where the tool found it. Used on the user-interface thread only.
class COutputDoc : public CSourceDoc
{
    Q_OBJECT

public:
    explicit COutputDoc(QObject *parent = nullptr);

    // Appends the messages in order as their kinds say; a kind outside the known ones appends nothing.
    void append(std::span<const OutputMessage> messages);
    void append(const OutputMessage &message) { append(std::span(&message, 1)); }
    // Removes all text and resets both counters.
    void clear();

    // Messages appended since the last clear: kind 0 counts as a message, the other kinds as output.
    int outputCount() const { return m_outputCount; }
    int messageCount() const { return m_messageCount; }

    // Where the tool that wrote the line ran; empty when the writer named no folder.
    QString folderOfLine(int index) const;

signals:
    // Text was appended. `lastLineBefore` is the last line index before it; `followEnd` is set when a process event
    // or session output came, which moves the caret to the end and always scrolls to it.
    void appended(int lastLineBefore, bool followEnd);
    void cleared();

private:
    struct FolderRun
    {
        int firstLine;
        QString folder;
    };

    void insertAtEnd(const QByteArray &bytes);
    bool lastLineIsEmpty(const QByteArray &pending) const;
    void noteFolder(const QString &folder);

    std::vector<FolderRun> m_folders; // runs of lines written from one folder, in line order
    int m_outputCount = 0;
    int m_messageCount = 0;
};

} // namespace tovan
