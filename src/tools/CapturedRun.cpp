#include "CapturedRun.h"

#include "platform/FolderOutputSink.h"
#include "platform/UiThreadCall.h"
#include "tools/ProcessText.h"

#include <QEventLoop>

#include <atomic>
#include <thread>

namespace tovan {

namespace {

// The running program as the job list and its reading thread share it.
class CapturedJob
{
public:
    CapturedJob(const ProcessContext &context, std::unique_ptr<ChildProcess> process, QString folder)
        : m_context(context), m_process(std::move(process)), m_folder(std::move(folder))
    {
    }

    void enterJobList(const std::shared_ptr<CapturedJob> &self)
    {
        if (m_context.jobs)
            m_entry = m_context.jobs->enter([weak = std::weak_ptr<CapturedJob>(self)] {
                if (const auto job = weak.lock())
                    job->stop();
            });
    }

    void stop()
    {
        m_process->stop();
        m_context.write(QStringLiteral("Process terminated"), OutputKind::ProcessEvent);
    }

    // Reads until the program's output ends, then leaves the job list; returns the exit code.
    int pump(QIODevice *file)
    {
        static constexpr qint64 chunkSize = 65536;
        QByteArray buffer(chunkSize, Qt::Uninitialized);
        ProcessText text;
        for (;;) {
            const qint64 count = m_process->read(buffer.data(), chunkSize);
            if (count <= 0)
                break;
            if (file) {
                file->write(buffer.constData(), count);
                continue;
            }
            text.append(QByteArrayView(buffer.constData(), count));
            if (text.hasCompleteLine())
                writeLines(text.takeCompleteLines());
        }
        text.finish();
        if (!text.isEmpty())
            writeLines(text.takeAll() + '\n');
        const int exitCode = m_process->waitForExit();
        m_process->release();
        if (m_entry)
            m_entry->leave();
        return exitCode;
    }

private:
    // One message per line: the panel takes messages in slices of a bounded size, and a line never arrives in two
    // pieces.
    void writeLines(const QByteArray &lines)
    {
        const QString text = QString::fromUtf8(lines);
        qsizetype start = 0;
        for (qsizetype end; (end = text.indexOf(u'\n', start)) >= 0; start = end + 1)
            outputFrom(m_context.output, text.mid(start, end - start), OutputKind::Line, m_folder);
    }

    const ProcessContext m_context;
    const std::unique_ptr<ChildProcess> m_process;
    std::unique_ptr<JobList::Entry> m_entry;
    const QString m_folder; // where the program runs: relative file names in its output are found there
};

// Runs the reading on a worker while the user-interface thread goes on serving events (output, Stop, painting).
int pumpBesideEventLoop(const std::shared_ptr<CapturedJob> &job, QIODevice *file)
{
    QEventLoop loop;
    std::atomic<bool> done = false;
    int exitCode = 0;
    std::thread worker([&] {
        exitCode = job->pump(file);
        done.store(true);
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    while (!done.load())
        loop.exec();
    worker.join();
    return exitCode;
}

} // namespace

int CapturedRun::run(const ProcessContext &context, CapturedRunSpec spec)
{
    spec.process.output = ChildProcessSpec::Output::Pipe;
    QString error;
    auto process = ChildProcess::start(spec.process, &error);
    if (!process) {
        context.write(QStringLiteral("Error: could not start \"%1\": %2").arg(spec.process.program, error),
                      OutputKind::Line);
        return NotStarted;
    }
    auto job = std::make_shared<CapturedJob>(context, std::move(process), spec.process.workingDirectory);
    job->enterJobList(job);

    if (spec.async && !spec.file) {
        auto scope = std::make_shared<WorkerScope>(context.jobs);
        std::thread([job, scope, completion = std::move(spec.completion)]() mutable {
            job->pump(nullptr);
            if (completion)
                completion();
            // What the completion and the job hold goes before the worker stops counting.
            completion = nullptr;
            job.reset();
        }).detach();
        return 0;
    }
    if (context.uiThread && context.uiThread->isUiThread())
        return pumpBesideEventLoop(job, spec.file);
    return job->pump(spec.file);
}

} // namespace tovan
