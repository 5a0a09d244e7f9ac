#include "platform/UiThreadCall.h"
#include "support/TestSupport.h"
#include "tools/OutputPanelSink.h"
#include "tools/OutputQueue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

using namespace tovan;

namespace {

constexpr int kWriters = 4;
constexpr int kPerWriter = 5000;

OutputMessage numbered(int writer, int index)
{
    return {QStringLiteral("%1 %2").arg(writer).arg(index), OutputKind::Line, {}};
}

// Runs the event loop until the condition holds; gives up after a guard time so a fault fails instead of hanging.
template <typename Condition>
bool processEventsUntil(Condition condition)
{
    const QDeadlineTimer guard(30000);
    while (!condition() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

} // namespace

TEST(OutputQueueTest, ManyWritersOneReaderLoseNothingAndKeepEachWritersOrder)
{
    OutputQueue queue(qsizetype(64) << 10); // small, so that writers wait for the reader now and then
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&queue, w] {
            for (int i = 0; i < kPerWriter; ++i)
                queue.push(numbered(w, i), true);
        });
    std::map<int, int> nextOf;
    int received = 0;
    while (received < kWriters * kPerWriter) {
        for (const OutputMessage &message : queue.take(100)) {
            const QStringList parts = message.text.split(u' ');
            const int writer = parts[0].toInt();
            EXPECT_EQ(parts[1].toInt(), nextOf[writer]++) << "writer " << writer;
            ++received;
        }
    }
    for (std::thread &writer : writers)
        writer.join();
    EXPECT_TRUE(queue.isEmpty());
}

TEST(OutputQueueTest, AWaitingWriterIsReleasedWhenWaitingIsNoLongerAllowed)
{
    OutputQueue queue(1024);
    for (int i = 0; i < 100; ++i)
        queue.push(numbered(0, i), false); // far over the limit; these never wait
    std::thread writer([&queue] { queue.push(numbered(1, 0), true); });
    // The panel goes away: the writer must not wait for a reader that will never come.
    queue.setWaitingAllowed(false);
    writer.join();
    EXPECT_EQ(queue.take(1000).size(), 101u);
    queue.push(numbered(2, 0), true);
    queue.discard();
    EXPECT_TRUE(queue.isEmpty());
}

TEST(OutputPanelSinkTest, WorkerOutputArrivesInOrderAfterEarlierWritesAndBeforeLaterOnes)
{
    test::RecordingOutput fallback;
    OutputPanelSink sink(fallback);
    sink.attachPanel();
    sink.output(QStringLiteral("first"), OutputKind::Line);
    EXPECT_EQ(sink.document().lines().lineCount(), 2) << "a write on the user-interface thread shows at once";

    std::thread worker([&sink] {
        for (int i = 0; i < kPerWriter; ++i)
            sink.write(numbered(1, i));
    });
    worker.join();
    // Queued work is still waiting: a write from this thread now must come after it.
    sink.output(QStringLiteral("last"), OutputKind::Line);
    ASSERT_TRUE(processEventsUntil([&] { return sink.document().lines().lineCount() == kPerWriter + 3; }));

    const LineStore &lines = sink.document().lines();
    EXPECT_EQ(lines.lineAt(0)->text(), "first");
    for (int i = 0; i < kPerWriter; ++i)
        ASSERT_EQ(QString::fromUtf8(lines.lineAt(i + 1)->text()), numbered(1, i).text);
    EXPECT_EQ(lines.lineAt(kPerWriter + 1)->text(), "last");
    EXPECT_TRUE(fallback.lines().isEmpty()) << "a shown panel needs no fallback";
}

// A worker's call to the user-interface thread finds the output it wrote before the call already in the document,
// although the turns that append queued output wait for a timer.
TEST(OutputPanelSinkTest, AWorkersOutputIsInPlaceWhenItsNextCallToTheUserInterfaceThreadRuns)
{
    test::RecordingOutput fallback;
    OutputPanelSink sink(fallback);
    sink.attachPanel();
    QObject window;
    UiThreadCall uiThread(&window);
    uiThread.setBeforeEachCall([&sink] { sink.flush(); });
    int linesSeen = -1;
    std::atomic<bool> written = false;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        sink.write(numbered(1, 0));
        written = true;
        uiThread.call([&] { linesSeen = sink.document().lines().lineCount(); });
        done = true;
    });
    // The write and the call are both waiting before this thread looks at its events.
    while (!written)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(linesSeen, 2);
}

TEST(OutputPanelSinkTest, WithoutAPanelOutputAlsoGoesToTheFallbackAndClearDropsWhatIsQueued)
{
    test::RecordingOutput fallback;
    OutputPanelSink sink(fallback);
    sink.output(QStringLiteral("before the window"), OutputKind::Line);
    EXPECT_EQ(fallback.lines(), QStringList{"before the window"});
    EXPECT_EQ(sink.document().lines().lineAt(0)->text(), "before the window");

    sink.attachPanel();
    std::thread worker([&sink] { sink.write(numbered(1, 0)); });
    worker.join();
    sink.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.document().lines().lineCount(), 1);
    EXPECT_EQ(sink.document().outputCount(), 0);

    sink.detachPanel();
    std::thread late([&sink] { sink.write(numbered(2, 0)); });
    late.join();
    EXPECT_EQ(fallback.lines().last(), numbered(2, 0).text);
    sink.flush();
    EXPECT_EQ(QString::fromUtf8(sink.document().lines().lineAt(0)->text()), numbered(2, 0).text);
}
