#pragma once
#include <QApplication>

namespace Gui {

// The program's QApplication. The application object of the program derives from it.
//
// - Every event it delivers runs inside the exception guard: an exception that escapes an
//   event handler reaches the handler installed with setUnhandledExceptionHandler instead of
//   unwinding through Qt (the handler call then counts as having handled the event).
// - It keeps the window list (WindowList) up to date: a window whose close event was accepted
//   leaves the list.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace Gui
