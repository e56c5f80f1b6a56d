#pragma once
#include <QObject>
#include <QTimer>

#include <functional>

namespace Gui {

// A timer by period and mode, like the framework's Timer: mode Off does not fire, Single fires
// once and then turns itself Off, Multiple fires every period until switched Off. Setting a
// running mode starts the timer; setting the mode it already runs in leaves it running
// without restarting its count. A new period restarts the count of a running timer.
// The action runs on the event loop inside the exception guard.
class Timer : public QObject {
    Q_OBJECT
public:
    enum class Mode { Off = 0, Single = 1, Multiple = 2 };
    using Action = std::function<void(Timer&)>;

    explicit Timer(QObject* parent = nullptr);
    Timer(int periodMs, Mode mode, Action action, QObject* parent = nullptr);

    // Period in milliseconds; a negative period counts as 0 (fire at the next loop turn).
    int period() const { return m_timer.interval(); }
    void setPeriod(int periodMs);

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool isRunning() const { return m_mode != Mode::Off; }

    void setAction(Action action) { m_action = std::move(action); }

    // One tick now, as when the period runs out, whatever the mode (tests drive timers with
    // it): a Single timer turns Off, then the action runs.
    void fire();

private:
    QTimer m_timer;
    Mode m_mode = Mode::Off;
    Action m_action;
};

} // namespace Gui
