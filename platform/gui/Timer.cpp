#include "platform/gui/Timer.h"

#include "platform/gui/ExceptionGuard.h"

namespace Gui {

Timer::Timer(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
}

Timer::Timer(int periodMs, Mode mode, Action action, QObject* parent) : Timer(parent)
{
    setAction(std::move(action));
    setPeriod(periodMs);
    setMode(mode);
}

void Timer::setPeriod(int periodMs)
{
    // QTimer::setInterval restarts an active timer with the new period.
    m_timer.setInterval(periodMs < 0 ? 0 : periodMs);
}

void Timer::setMode(Mode mode)
{
    const Mode before = m_mode;
    m_mode = mode;
    if (mode == Mode::Off)
        m_timer.stop();
    else if (before == Mode::Off)
        m_timer.start();
}

void Timer::fire()
{
    if (m_mode == Mode::Single)
        setMode(Mode::Off); // before the action, which may start the timer again
    if (m_action) {
        // A copy: the action may replace itself, or even destroy this timer.
        const Action action = m_action;
        guard([&] { action(*this); });
    }
}

} // namespace Gui
