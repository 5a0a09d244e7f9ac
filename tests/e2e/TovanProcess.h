#pragma once

#include "support/TestSupport.h"

#include <QProcess>
#include <QStringList>

namespace tovan::test {

// The real program in a sandbox: a copy of the installation tree (dist/) as its root (TOVAN_ROOT), fresh per-user
// folders (XDG_CONFIG_HOME, XDG_DATA_HOME), offscreen windows (or a given X display), output echoed to standard output and prompts
// answered from a list. Prepare files, start, wait until it is up, signal it, and read what it left behind.
class TovanProcess
{
public:
    TovanProcess();
    ~TovanProcess();
    TovanProcess(const TovanProcess &) = delete;
    TovanProcess &operator=(const TovanProcess &) = delete;

    QString root() const { return m_root; }
    QString rootPath(const QString &relative) const { return m_root + u'/' + relative; }
    QString profilePath() const;
    QString scratchPath(const QString &relative) const { return m_scratch.file(relative); }

    // Writes a file below the installation root, or anywhere in the sandbox; returns its absolute path.
    QString writeBelowRoot(const QString &relative, const QByteArray &bytes) const;
    QString writeProfile(const QByteArray &bytes) const;
    // Answers for the prompts, in turn ("yes", "no", "ok", "cancel"); unanswered prompts get the cautious answer.
    void setPromptAnswers(const QStringList &answers) { m_promptAnswers = answers; }

    // Starts an installed program instead of the built one, as it stands: without TOVAN_ROOT, so that it finds
    // the tree it was installed with.
    void useInstalledProgram(const QString &executable) { m_installedProgram = executable; }

    // Shows the windows on an X display instead of offscreen (see VirtualDisplay).
    void showOn(const QString &display) { m_display = display; }

    void start(const QStringList &arguments = {});
    // What start() runs, with the environment it gives: for further starts in the same sandbox.
    QProcessEnvironment environment() const;
    QString program() const;
    // True once the program says it is ready; false when it ended (or stopped responding) before that.
    bool waitUntilReady();
    void sendSignal(int signalNumber);
    // True when the program ended by itself within the guard time; then exitCode() is its status.
    bool waitForExit();
    int exitCode() const { return m_process.exitCode(); }
    qint64 processId() const { return m_process.processId(); }

    // True once standard output contains `text`; false when the program ended, or the guard time passed, first.
    bool waitForOutput(const QString &text);
    // Everything written to standard output so far, and the texts of the prompts shown.
    QString standardOutput();
    QStringList prompts();
    QString standardError();

private:
    void readAvailable();

    ScratchDir m_scratch;
    QString m_root;
    QStringList m_promptAnswers;
    QString m_display;
    QString m_installedProgram;
    QProcess m_process;
    QByteArray m_stdout;
    QByteArray m_stderr;
};

// The value of `key` in `section` of a profile's text, trimmed; "<missing>" when the profile has none.
QString profileValue(const QByteArray &profile, const QByteArray &section, const QByteArray &key);

} // namespace tovan::test
