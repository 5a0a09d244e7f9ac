/*
 * Builds argument vectors for programs whose output is discarded and starts them without keeping a
 * handle, reporting failures as lines in the output. Terminal runs wrap the command line in
 * /bin/sh -c inside the terminal found on the search path, in a session of their own. A waited
 * batch is the one case that keeps the process, and it returns the exit code.
 */
#include "ProgramLauncher.h"

#include "platform/ChildProcess.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace tovan {

std::optional<QString> ProgramLauncher::findTerminal()
{
    // The first name found on the executable search path wins; xterm is tried only when
    // x-terminal-emulator is missing.
    for (const char *name : {"x-terminal-emulator", "xterm"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return std::nullopt;
}

std::optional<ChildProcessSpec> ProgramLauncher::inTerminal(const QString &commandLine, bool keepOpen) const
{
    const auto terminal = findTerminal();
    if (!terminal) {
        m_context.write(QStringLiteral("Error: no terminal window can be opened for \"%1\": neither "
                                       "x-terminal-emulator nor xterm is installed")
                            .arg(commandLine),
                        OutputKind::Line);
        return std::nullopt;
    }
    // The window stays open in an interactive shell after the command, as a command window does.
    const QString script = keepOpen ? commandLine + QStringLiteral("; exec \"${SHELL:-/bin/sh}\"") : commandLine;
    ChildProcessSpec spec;
    spec.program = *terminal;
    // The terminal gets `-e /bin/sh -c script`, so the whole command line reaches the shell as one
    // word and the shell does its own parsing.
    spec.arguments = {QStringLiteral("-e"), QStringLiteral("/bin/sh"), QStringLiteral("-c"), script};
    spec.output = ChildProcessSpec::Output::Discard;
    spec.ownSession = true;
    return spec;
}

bool ProgramLauncher::startDetached(const ChildProcessSpec &spec, const QString &failurePrefix) const
{
    QString error;
    if (ChildProcess::start(spec, &error))
        return true; // nobody waits: it is reaped when it ends
    m_context.write(QStringLiteral("%1 could not start \"%2\": %3").arg(failurePrefix, spec.program, error),
                    OutputKind::Line);
    return false;
}

bool ProgramLauncher::openCommandWindow(const QString &commandLine) const
{
    const auto spec = inTerminal(commandLine, true);
    return spec && startDetached(*spec, QStringLiteral("Error:"));
}

int ProgramLauncher::runBatch(const QString &program, const QString &arguments, bool wait) const
{
    ChildProcessSpec spec;
    spec.program = program;
    spec.arguments = splitCommandLine(arguments);
    spec.output = ChildProcessSpec::Output::Discard;
    // Without waiting, a successful start is reported as 0 and a failed start as -1, with the
    // message under "Warning:".
    if (!wait)
        return startDetached(spec, QStringLiteral("Warning:")) ? 0 : -1;
    QString error;
    const auto process = ChildProcess::start(spec, &error);
    if (!process) {
        m_context.write(QStringLiteral("Warning: could not start \"%1\": %2").arg(program, error), OutputKind::Line);
        return -1;
    }
    // Blocks the calling thread until the child ends, then passes on its exit code.
    return process->waitForExit();
}

bool ProgramLauncher::runStandAlone(const QString &file, const QString &arguments, bool detached, bool console) const
{
    // A detached console run ignores `file`: the command line alone runs inside the terminal, and
    // no shell is kept after it.
    if (detached && console) {
        const auto spec = inTerminal(arguments, false);
        return spec && startDetached(*spec, QStringLiteral("Error:"));
    }
    ChildProcessSpec spec;
    spec.output = ChildProcessSpec::Output::Discard;
    if (detached) {
        spec.program = QStringLiteral("/bin/sh");
        spec.arguments = {QStringLiteral("-c"), arguments};
        spec.ownSession = true;
    } else {
        spec.program = file;
        spec.arguments = splitCommandLine(arguments);
    }
    return startDetached(spec, QStringLiteral("Error:"));
}

bool ProgramLauncher::launchBrowser(const QString &browserPath, const QString &pagePath) const
{
    const QFileInfo page(pagePath);
    // A missing page, or a path naming a folder, stops here without starting anything.
    if (!page.isFile()) {
        m_context.write(QStringLiteral("Error: \"%1\" file does not exist").arg(pagePath), OutputKind::Line);
        return false;
    }
    m_context.write(QStringLiteral("Starting browser"), OutputKind::Line);
    ChildProcessSpec spec;
    spec.program = browserPath.isEmpty() ? QStringLiteral("xdg-open") : browserPath;
    spec.arguments = {page.absoluteFilePath()};
    spec.workingDirectory = page.absolutePath();
    spec.output = ChildProcessSpec::Output::Discard;
    spec.ownSession = true;
    return startDetached(spec, QStringLiteral("Error:"));
}

} // namespace tovan
