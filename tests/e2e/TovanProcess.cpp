/*
 * Runs the built program, or an installed one, as a child process inside a ScratchDir sandbox and
 * gathers what it writes. The constructor copies the dist tree into the sandbox's root. Before
 * start(), tests write files and set prompt answers, a display or a program. start() gives the
 * child an environment that points its per-user and runtime folders into the sandbox.
 * readAvailable appends pending output to m_stdout and m_stderr, and the wait and read methods all
 * call it, so text accumulates across calls; waitForExit finally reports whether the process ended
 * normally.
 */
#include "TovanProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <csignal>
#include <stdexcept>

namespace tovan::test {

namespace {

// Only keeps a broken program from hanging the suite; no test depends on how long anything takes.
constexpr int guardMilliseconds = 60000;
// waitUntilReady searches the accumulated output for this line, trailing newline included.
const QByteArray readyNotice = "Tovan: ready\n";

// TOVAN_EXE names the program (the test main defaults it to the one this build made).
QString executable()
{
    // An unset variable gives an empty path, which is not executable, so the exception is thrown.
    // canonicalFilePath resolves symbolic links.
    const QString path = qEnvironmentVariable("TOVAN_EXE");
    if (!QFileInfo(path).isExecutable())
        throw std::runtime_error("cannot find the built program: set TOVAN_EXE");
    return QFileInfo(path).canonicalFilePath();
}

// The pristine installation tree of the sources: the copy beside the built program also holds whatever earlier
// runs of it wrote into its Data folder, which must not leak into a test.
void copyInstallationTree(const QString &target)
{
    const QDir source(qEnvironmentVariable("TOVAN_SOURCE_DIR") + QStringLiteral("/dist"));
    if (!source.exists())
        throw std::runtime_error("cannot find the installation tree: set TOVAN_SOURCE_DIR");
    QDir().mkpath(target);
    // Hidden is included so dot files are copied too. Subdirectories walks the whole tree.
    QDirIterator it(source.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        const QString copy = target + u'/' + source.relativeFilePath(entry.absoluteFilePath());
        // A directory is made with mkpath and a file is copied. QFile::copy does not overwrite an
        // existing target, and any failure throws with the path.
        if (entry.isDir() ? !QDir().mkpath(copy) : !QFile::copy(entry.absoluteFilePath(), copy))
            throw std::runtime_error("cannot copy the installation tree to " + copy.toStdString());
    }
}

} // namespace

// m_scratch is declared before m_root, so it is already constructed when this initializer calls
// it.
TovanProcess::TovanProcess()
    : m_root(m_scratch.file("root"))
{
    copyInstallationTree(m_root);
}

TovanProcess::~TovanProcess()
{
    // A child still running is killed so it cannot outlive the test, with the wait bounded by the
    // guard time.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(guardMilliseconds);
    }
}

QString TovanProcess::profilePath() const
{
    return m_scratch.file("config/tovan/Tovan.ini");
}

QString TovanProcess::writeBelowRoot(const QString &relative, const QByteArray &bytes) const
{
    return m_scratch.write("root/" + relative, bytes);
}

QString TovanProcess::writeProfile(const QByteArray &bytes) const
{
    return m_scratch.write("config/tovan/Tovan.ini", bytes);
}

QProcessEnvironment TovanProcess::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The built program gets TOVAN_ROOT pointing at the copied tree. For an installed one the
    // variable is removed even if the test run's own environment set it.
    if (m_installedProgram.isEmpty())
        environment.insert("TOVAN_ROOT", m_root);
    else
        environment.remove("TOVAN_ROOT");
    environment.insert("XDG_CONFIG_HOME", m_scratch.file("config"));
    environment.insert("XDG_DATA_HOME", m_scratch.file("data"));
    // With no display given, windows go to the offscreen platform; otherwise xcb shows them on
    // that display.
    if (m_display.isEmpty()) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("DISPLAY", m_display);
    }
    environment.insert("TOVAN_OUTPUT_ECHO", "1");
    // The answers are joined with commas, e.g. {"yes", "ok"} becomes "yes,ok".
    environment.insert("TOVAN_PROMPT_ANSWERS", m_promptAnswers.join(u','));
    // A command channel of this sandbox's own: no other run's IDE takes its requests.
    QDir().mkpath(m_scratch.file("runtime"));
    // Owner-only access; every call to environment() makes this folder again if it is missing.
    QFile::setPermissions(m_scratch.file("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", m_scratch.file("runtime"));
    return environment;
}

QString TovanProcess::program() const
{
    return m_installedProgram.isEmpty() ? executable() : m_installedProgram;
}

void TovanProcess::start(const QStringList &arguments)
{
    m_process.setProcessEnvironment(environment());
    m_process.setWorkingDirectory(m_scratch.path());
    const QString program = this->program();
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(guardMilliseconds))
        throw std::runtime_error("cannot start " + program.toStdString());
}

bool TovanProcess::waitUntilReady()
{
    const QDeadlineTimer deadline(guardMilliseconds);
    // m_stdout is checked before waiting, so a notice already read by an earlier call still
    // counts.
    while (!m_stdout.contains(readyNotice)) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        // The return value is ignored; the loop re-checks state and deadline on each pass.
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        readAvailable();
    }
    return true;
}

bool TovanProcess::waitForOutput(const QString &text)
{
    const QDeadlineTimer deadline(guardMilliseconds);
    // standardOutput() drains pending output on every pass before searching.
    while (!standardOutput().contains(text)) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    return true;
}

void TovanProcess::sendSignal(int signalNumber)
{
    // A process that has ended has id 0, and kill(0, …) would signal the whole test run's process group.
    if (const qint64 id = m_process.processId(); id > 0)
        ::kill(pid_t(id), signalNumber);
}

bool TovanProcess::waitForExit()
{
    // An already-ended process is not waited on. readAvailable then collects its last output, and
    // a crash yields false.
    const bool finished = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(guardMilliseconds);
    readAvailable();
    return finished && m_process.exitStatus() == QProcess::NormalExit;
}

QString TovanProcess::standardOutput()
{
    readAvailable();
    return QString::fromUtf8(m_stdout);
}

QStringList TovanProcess::prompts()
{
    QStringList texts;
    const QString prefix = QStringLiteral("Prompt: ");
    // Only lines starting exactly with the prefix count, and the prefix is cut off, e.g. "Prompt:
    // Save?" gives "Save?".
    for (const QString &line : standardOutput().split(u'\n'))
        if (line.startsWith(prefix))
            texts << line.mid(prefix.size());
    return texts;
}

QString TovanProcess::standardError()
{
    readAvailable();
    return QString::fromUtf8(m_stderr);
}

void TovanProcess::readAvailable()
{
    m_stdout += m_process.readAllStandardOutput();
    m_stderr += m_process.readAllStandardError();
}

QString profileValue(const QByteArray &profile, const QByteArray &section, const QByteArray &key)
{
    QByteArray current;
    for (const QByteArray &line : profile.split('\n')) {
        // A line "[TabInfo]" sets current to "TabInfo". Within that section, "TabSize=4" with key
        // TabSize returns "4"; the first match wins, and a key only matches when '=' follows it
        // directly.
        if (line.startsWith('['))
            current = line.mid(1, line.size() - 2);
        else if (current == section && line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1)).trimmed();
    }
    return QStringLiteral("<missing>");
}

} // namespace tovan::test
