#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tovan::test {

// A private X display (Xvfb) on which the real program shows real windows, and xdotool to type into them the way a
// person does: key presses reach the program through the X server, the toolkit and the focused widget.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // The display name (":N") once the server is up; empty when it could not start.
    const QString &name() const { return m_name; }

    // Runs one xdotool command line on this display; true when it succeeded.
    bool xdotool(const QStringList &arguments, QString *error = nullptr) const;
    // Runs the steps one xdotool run each, stopping at the first that fails; `error` then names the step. One run
    // per step: chained after a window search, xdotool sends synthetic events to that window, which the toolkit
    // rightly ignores, and "type" takes every later argument as text.
    bool xdotoolSteps(const QList<QStringList> &steps, QString *error = nullptr) const;

    // The step that waits for the visible window whose title matches `titlePattern` and gives it the focus.
    static QStringList focusStep(const QString &titlePattern)
    {
        return {"search", "--sync", "--onlyvisible", "--name", titlePattern, "windowfocus", "--sync"};
    }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace tovan::test
