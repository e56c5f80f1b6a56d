/*
 * Wraps Qt's event delivery so that an escaping exception ends at the guard and the window list
 * follows accepted close events.
 */
#include "platform/gui/Application.h"

#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/WindowList.h"

#include <QWidget>

namespace Gui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    // The list exists before the first window does.
    WindowList::instance();
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event)
{
    bool result = true;
    // A guarded failure returns before the close check, leaving the window list as it was.
    if (!guard([&] { result = QApplication::notify(receiver, event); }))
        return true;
    if (event->type() == QEvent::Close && event->isAccepted() && receiver->isWidgetType())
        WindowList::instance().windowClosed(static_cast<QWidget*>(receiver));
    return result;
}

} // namespace Gui
