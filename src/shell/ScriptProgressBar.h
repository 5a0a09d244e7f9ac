#pragma once

#include "platform/ScriptValue.h"

#include <QElapsedTimer>
#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tovan {

class CXScript;
class OutputSink;
class ScriptClass;

// A progress window of a script (`ProgressBar`): a message line, a progress bar and Cancel, which hides the window,
// writes "Script terminated by user" and stops the script that made it. Each member lets the window's events run,
// at most about every 30 ms, so a script's loop stays cheap and the window still answers.
class CXProgressBar final : public ScriptObject
{
public:
    CXProgressBar(QWidget *parent, const QString &title, const QString &message, std::weak_ptr<CXScript> owner,
                  OutputSink &output);
    ~CXProgressBar() override;

    QString typeName() const override { return QStringLiteral("ProgressBar"); }
    static const ScriptClass &scriptClass();

    void show();
    void close();
    int setRange(int minimum, int maximum);
    int setPosition(int position);
    int setStepSize(int size);
    int step();
    int offset(int delta);
    void setMessage(const QString &message);
    bool isCancelEnabled() const;
    // Cancel, as the user clicks it.
    void cancel();

private:
    int moveTo(int position);
    void serviceEvents();

    QPointer<QDialog> m_window;
    QLabel *m_message = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    std::weak_ptr<CXScript> m_owner;
    OutputSink &m_output;
    int m_stepSize = 10;
    QElapsedTimer m_sinceEvents;
};

} // namespace tovan
