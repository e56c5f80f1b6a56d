#include "platform/gui/WindowList.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <stdexcept>

namespace Gui {

WindowList& WindowList::instance()
{
    static QPointer<WindowList> list;
    if (!list) {
        if (!qApp)
            throw std::logic_error("the window list needs a QApplication");
        list = new WindowList(qApp);
    }
    return *list;
}

WindowList::WindowList(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

QWidget* WindowList::window(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_windows[index].data();
}

int WindowList::indexOf(const QWidget* window) const
{
    for (int i = 0; i < count(); ++i)
        if (m_windows[i].data() == window)
            return i;
    return -1;
}

QList<QWidget*> WindowList::windows() const
{
    QList<QWidget*> out;
    out.reserve(m_windows.size());
    for (const auto& w : m_windows)
        out.append(w.data());
    return out;
}

bool WindowList::isListable(const QWidget* widget)
{
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        return false;
    }
}

bool WindowList::isVisible(const QWidget* w)
{
    return w->isVisible();
}

void WindowList::add(QWidget* window)
{
    if (!isListable(window) || indexOf(window) >= 0)
        return;
    m_windows.append(window);
    connect(window, &QObject::destroyed, this, &WindowList::remove, Qt::UniqueConnection);
    emit changed();
}

void WindowList::moveToFront(QWidget* window)
{
    if (!isListable(window))
        return;
    const int at = indexOf(window);
    if (at == 0)
        return;
    if (at > 0)
        m_windows.removeAt(at);
    else
        connect(window, &QObject::destroyed, this, &WindowList::remove, Qt::UniqueConnection);
    m_windows.prepend(window);
    emit changed();
}

void WindowList::bringToFront(QWidget* window)
{
    if (!window)
        return;
    // A minimized window is restored: activating it alone leaves it in the dock with many
    // window managers, while it would take the commands of the front window.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    moveToFront(window);
}

void WindowList::windowClosed(QWidget* window)
{
    // A window that refused its close stays visible; one that closed is hidden by Qt after
    // the event, so the event's acceptance is what counts here.
    remove(window);
}

void WindowList::remove(QObject* window)
{
    bool removed = false;
    for (int i = count() - 1; i >= 0; --i) {
        // A destroyed window's QPointer is already null.
        if (m_windows[i].isNull() || m_windows[i].data() == window) {
            m_windows.removeAt(i);
            removed = true;
        }
    }
    if (removed)
        emit changed();
}

bool WindowList::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // The platform queues a window's activation when it is shown, and may deliver it after
        // the window has closed: a closed window, hidden, is not listed again by it.
        if (isListable(widget) && widget->isVisible())
            moveToFront(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Gui
