#pragma once

#include "platform/FolderOutputSink.h"
#include "tools/DefaultOutputList.h"
#include "tools/OutputDoc.h"
#include "tools/OutputQueue.h"

#include <QObject>
#include <QTimer>
#include <atomic>

namespace tovan {

// The program's output sink: takes output from any thread into the output panel's document. Writes made on the
// user-interface thread are appended at once when nothing is queued before them; writes from other threads are
// queued and appended by the user-interface thread in batches, a few milliseconds of work per turn of its event loop,
// so that a flood of output never freezes the window. A writing thread does not wait for the user-interface thread
// except while more than a few megabytes of its output are still queued, and only while a panel shows the output;
// it must then hold no lock that the user-interface thread takes.
//
// While no panel is attached (start-up before the main window, shutdown after it), output also goes to `fallback`.
class OutputPanelSink final : public QObject, public OutputSink, public FolderOutputSink
{
    Q_OBJECT

public:
    // Construct on the user-interface thread.
    explicit OutputPanelSink(OutputSink &fallback, QObject *parent = nullptr);

    void output(const QString &text, OutputKind kind = OutputKind::Line) override;
    void output(const QString &text, OutputKind kind, const QString &folder) override { write({text, kind, folder}); }
    // Any thread. `message.folder` names where the tool that wrote it ran.
    void write(OutputMessage message);

    COutputDoc &document() { return m_document; }
    // The output documents that take the same output as the panel.
    DefaultOutputList &defaultOutputs() { return m_defaults; }

    // User-interface thread only.
    // Appends everything queued now (a script reading the count right after writing).
    void flush();
    // Appends to the panel alone, after everything queued before it.
    void writeToPanel(const OutputMessage &message);
    // Removes all output, including what is still queued.
    void clear();
    // A panel shows the document from now on, or no longer does.
    void attachPanel();
    void detachPanel();

private:
    void appendQueued();
    void deliver(std::span<const OutputMessage> messages);
    void scheduleAppend();
    bool isUiThread() const;

    COutputDoc m_document;
    DefaultOutputList m_defaults;
    OutputQueue m_queue;
    OutputSink &m_fallback;
    std::atomic<bool> m_panelAttached = false;
    QTimer m_nextTurn; // continues appending after a turn that left messages queued
};

} // namespace tovan
