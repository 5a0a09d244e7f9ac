#pragma once

#include "tools/ProcessContext.h"

#include <QString>

#include <optional>

namespace tovan {

struct ChildProcessSpec;

// Starts programs that run without their output captured: in a terminal window, as a batch, on their own, or a
// browser on a page. Every program gets an argument vector (a command line goes to /bin/sh -c as one word) and its
// working folder is set for the child alone. Failures are "Error: " or "Warning: " lines in the output.
class ProgramLauncher
{
public:
    explicit ProgramLauncher(ProcessContext context) : m_context(std::move(context)) {}

    // The terminal emulator of the desktop (x-terminal-emulator, else xterm); none when the machine has neither.
    static std::optional<QString> findTerminal();

    // Runs the command line in a terminal window that stays open afterwards; false when it could not open.
    bool openCommandWindow(const QString &commandLine) const;
    // Starts `program` with the shell words of `arguments`; with `wait`, its exit code, else 0 once started.
    // -1 when it could not be started, which also writes a "Warning: " line.
    int runBatch(const QString &program, const QString &arguments, bool wait) const;
    // `detached`: the command line alone runs in a session of its own (in a terminal window with `console`);
    // otherwise `file` starts with the shell words of `arguments`. False when it could not be started.
    bool runStandAlone(const QString &file, const QString &arguments, bool detached, bool console) const;
    // Opens the page with the browser (the desktop's handler when `browserPath` is empty), in the page's folder.
    bool launchBrowser(const QString &browserPath, const QString &pagePath) const;

private:
    // Starts without waiting; the reason is written to the output under `failurePrefix` when it fails.
    bool startDetached(const ChildProcessSpec &spec, const QString &failurePrefix) const;
    std::optional<ChildProcessSpec> inTerminal(const QString &commandLine, bool keepOpen) const;

    ProcessContext m_context;
};

} // namespace tovan
