/*
 * Builds and drives a script's progress window. The constructor lays out a non-modal dialog with a
 * message label, a 0 to 100 bar and a Cancel button. Each later member changes one of those
 * widgets and then calls serviceEvents, which lets queued UI events run at most once per
 * eventIntervalMs. The position setters all go through moveTo, which clamps to the bar's range and
 * returns the value the bar held before. scriptClass exposes these members to scripts, each run on
 * the UI thread.
 */
#include "ScriptProgressBar.h"

#include "platform/OutputSink.h"
#include "scripting/Script.h"
#include "scripting/ScriptClass.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tovan {

namespace {

// Minimum gap between event passes: a loop calling step() once per millisecond lets events run
// about once every 30 calls.
constexpr int eventIntervalMs = 30;

} // namespace

CXProgressBar::CXProgressBar(QWidget *parent, const QString &title, const QString &message,
                             std::weak_ptr<CXScript> owner, OutputSink &output)
    : m_window(new QDialog(parent)), m_owner(std::move(owner)), m_output(output)
{
    m_window->setWindowTitle(title);
    m_window->setModal(false);
    m_message = new QLabel(message, m_window);
    m_bar = new QProgressBar(m_window);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_window);
    // Cancel can only stop a script that still exists, so with no live owner the button starts
    // greyed out.
    m_cancel->setEnabled(!m_owner.expired());
    auto *layout = new QVBoxLayout(m_window);
    layout->addWidget(m_message);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);
    // The dialog is the connection's context object, so the connection ends when the dialog is
    // deleted.
    QObject::connect(m_cancel, &QPushButton::clicked, m_window, [this] { cancel(); });
    // Starts the clock that serviceEvents measures, so the first event pass comes no sooner than
    // 30 ms after construction.
    m_sinceEvents.start();
}

CXProgressBar::~CXProgressBar()
{
    // QPointer turns an already deleted dialog into null; deleteLater defers deletion until
    // control returns to the event loop.
    if (m_window)
        m_window->deleteLater();
}

void CXProgressBar::show()
{
    if (!m_window)
        return;
    if (QWidget *parent = m_window->parentWidget())
        m_window->move(parent->geometry().center() - m_window->rect().center());
    m_window->show();
    serviceEvents();
}

void CXProgressBar::close()
{
    if (m_window)
        m_window->hide();
    serviceEvents();
}

bool CXProgressBar::isCancelEnabled() const
{
    return m_cancel && m_cancel->isEnabled();
}

void CXProgressBar::cancel()
{
    if (m_window)
        m_window->hide();
    // std::exchange clears m_owner before locking the old value, so any later cancel finds no
    // owner and only hides the window.
    const std::shared_ptr<CXScript> owner = std::exchange(m_owner, {}).lock();
    if (m_cancel)
        m_cancel->setEnabled(false);
    if (!owner)
        return;
    m_output.output(QStringLiteral("Script terminated by user\r\n"));
    owner->interrupt();
}

int CXProgressBar::setRange(int minimum, int maximum)
{
    const int previous = m_bar ? m_bar->value() : 0;
    // An empty or reversed range (minimum >= maximum) is ignored and the old range kept; the value
    // returned is the old position, not the old range.
    if (m_bar && minimum < maximum)
        m_bar->setRange(minimum, maximum);
    serviceEvents();
    return previous;
}

int CXProgressBar::moveTo(int position)
{
    if (!m_bar)
        return 0;
    const int previous = m_bar->value();
    // Clamps into the current range: with 0 to 100, moveTo(130) sets 100 and moveTo(-5) sets 0.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    serviceEvents();
    return previous;
}

int CXProgressBar::setPosition(int position)
{
    return moveTo(position);
}

int CXProgressBar::setStepSize(int size)
{
    const int previous = m_stepSize;
    // Zero or negative sizes leave the step unchanged and only report the current size.
    if (size > 0)
        m_stepSize = size;
    serviceEvents();
    return previous;
}

int CXProgressBar::step()
{
    if (!m_bar)
        return 0;
    // Past the end the bar starts again, as a progress control does.
    const int next = m_bar->value() + m_stepSize;
    // With value 95, step 10 and maximum 100, next is 105, past the maximum, so the bar drops to
    // the minimum; from 90 it lands on exactly 100.
    return moveTo(next > m_bar->maximum() ? m_bar->minimum() : next);
}

int CXProgressBar::offset(int delta)
{
    return moveTo(m_bar ? m_bar->value() + delta : 0);
}

void CXProgressBar::setMessage(const QString &message)
{
    if (m_message)
        m_message->setText(message);
    serviceEvents();
}

void CXProgressBar::serviceEvents()
{
    // Calls inside the interval cost only a timer read.
    if (m_sinceEvents.elapsed() < eventIntervalMs)
        return;
    m_sinceEvents.restart();
    // Processing events can deliver a Cancel click, so cancel() may run inside any member that
    // reaches this point.
    QCoreApplication::processEvents();
}

const ScriptClass &CXProgressBar::scriptClass()
{
    using namespace param;
    using P = CXProgressBar;
    auto call = [](const char *name) { return QStringLiteral("ProgressBar.") + QLatin1StringView(name) + QStringLiteral("()"); };
    auto member = [&](const char *name, auto fn, auto... params) {
        return method<P>(QLatin1StringView(name), call(name), fn, params...).onUiThread();
    };
    // Built once on first use and shared by every progress bar; setMessage accepts a missing text.
    static const ScriptClass progressBarClass({
        readOnly<P>(QStringLiteral("type"), [](P &) { return QStringLiteral("ProgressBar"); }),
        member("show", &P::show),
        member("close", &P::close),
        member("setRange", &P::setRange, RequiredInt{}, RequiredInt{}),
        member("setPosition", &P::setPosition, RequiredInt{}),
        member("setStepSize", &P::setStepSize, RequiredInt{}),
        member("step", &P::step),
        member("offset", &P::offset, RequiredInt{}),
        member("setMessage", &P::setMessage, OptionalString{}),
    });
    return progressBarClass;
}

} // namespace tovan
