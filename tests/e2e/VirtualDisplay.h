#pragma once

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

private:
    QProcess m_server;
    QString m_name;
};

} // namespace tovan::test
