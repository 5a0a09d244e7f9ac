#include "search/FindInFilesJob.h"

#include "platform/OutputSink.h"
#include "search/FileLineReader.h"
#include "search/FileMask.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace tovan {

namespace {

QString displayText(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Walks the folder tree and searches every file whose name matches one of the masks.
class FileSearch
{
public:
    FileSearch(const FindInFilesRequest &request, const TextMatcher &matcher, OutputSink &output,
               const std::atomic<bool> &stopRequested)
        : m_matcher(matcher), m_output(output), m_stopRequested(stopRequested),
          m_subFolders(request.searchSubFolders)
    {
        for (const QString &text : request.fileTypes.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            FileMask mask(text);
            if (!mask.isEmpty())
                m_masks.push_back(std::move(mask));
        }
    }

    void walk(const QByteArray &folder)
    {
        DIR *directory = ::opendir(folder.constData());
        if (!directory)
            return;
        std::vector<std::pair<QByteArray, bool>> entries; // name, known to be a folder
        struct stat status;
        if (::fstat(::dirfd(directory), &status) == 0 && m_visited.insert({status.st_dev, status.st_ino}).second) {
            while (const dirent *entry = ::readdir(directory)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..")
                    entries.emplace_back(name, entry->d_type == DT_DIR);
            }
        }
        ::closedir(directory);
        // A fixed order, so that the same tree always gives the same output.
        std::sort(entries.begin(), entries.end());
        const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
        for (const auto &[name, isFolder] : entries) {
            if (stopped())
                return;
            const QByteArray path = prefix + name;
            if (isFolder || isFolderLink(path)) {
                if (m_subFolders)
                    walk(path);
            } else if (matchesMask(name)) {
                searchFile(path);
            }
        }
    }

    int matchingLines() const { return m_matchingLines; }
    bool stopped() const { return m_stopRequested.load(std::memory_order_relaxed); }

private:
    // Entries that readdir does not type (links, some file systems) are looked at through stat, which follows links.
    static bool isFolderLink(const QByteArray &path)
    {
        struct stat status;
        return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
    }

    bool matchesMask(const QByteArray &name) const
    {
        return std::any_of(m_masks.begin(), m_masks.end(),
                           [&](const FileMask &mask) { return mask.matches(name); });
    }

    void searchFile(const QByteArray &path)
    {
        const QString displayPath = QFile::decodeName(path);
        RegexMatch match;
        FileLineReader::read(path, [&](int number, QByteArrayView line) {
            switch (m_matcher.search(line, 0, match)) {
            case RegexStatus::Found:
                ++m_matchingLines;
                m_output.output(FindInFilesJob::locatedLine(displayPath, number, line));
                break;
            case RegexStatus::TooComplex:
                m_output.output(FindInFilesJob::locatedLine(displayPath, number, {})
                                + RegexProgram::tooComplexMessage());
                break;
            case RegexStatus::NotFound:
                break;
            }
            return !stopped();
        }, [this] { return stopped(); });
    }

    const TextMatcher &m_matcher;
    OutputSink &m_output;
    const std::atomic<bool> &m_stopRequested;
    const bool m_subFolders;
    std::vector<FileMask> m_masks;
    std::set<std::pair<dev_t, ino_t>> m_visited;
    int m_matchingLines = 0;
};

} // namespace

FindInFilesJob::FindInFilesJob(FindInFilesRequest request, OutputSink &output)
    : m_request(std::move(request)), m_output(output)
{
}

FindInFilesJob::~FindInFilesJob()
{
    stop();
    wait();
}

QString FindInFilesJob::searchingText(const QString &findWhat)
{
    return QStringLiteral("Searching for '") + findWhat + QStringLiteral("'...");
}

QString FindInFilesJob::foundText(int matchingLines)
{
    return QStringLiteral("Found ") + QString::number(matchingLines) + QStringLiteral(" occurrence(s)");
}

QString FindInFilesJob::locatedLine(const QString &path, int lineNumber, QByteArrayView text)
{
    return QStringLiteral("File \"%1\" Line %2: ").arg(path).arg(lineNumber) + displayText(text);
}

void FindInFilesJob::start()
{
    if (m_worker.joinable())
        return;
    m_running.store(true, std::memory_order_release);
    m_worker = std::thread([this] { run(); });
}

void FindInFilesJob::wait()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void FindInFilesJob::run()
{
    m_output.output(searchingText(m_request.findWhat));
    FindInFilesResult result;
    const TextMatcherCompilation compiled = TextMatcher::compile(m_request.findWhat.toUtf8(), m_request.options);
    if (compiled.matcher) {
        FileSearch search(m_request, *compiled.matcher, m_output, m_stopRequested);
        search.walk(QFile::encodeName(m_request.folder));
        result.matchingLines = search.matchingLines();
        result.stopped = search.stopped();
        m_output.output(foundText(result.matchingLines));
    } else {
        result.error = compiled.error;
        m_output.output(QStringLiteral("Error: ") + compiled.error);
    }
    m_running.store(false, std::memory_order_release);
    if (m_finished)
        m_finished(result);
}

} // namespace tovan
