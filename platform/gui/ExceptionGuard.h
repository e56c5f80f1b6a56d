#pragma once
// The exception guard around every entry from Qt into our code.
//
// An exception must never unwind through Qt's own frames. Every slot, event handler, timer
// action and menu handler of the program runs its body inside guard(); an exception that
// escapes the body is handed to the registered handler (the application object's
// Event_UnhandledException) and does not travel further. Gui::Application also guards
// every event it delivers, as a last line of defence.
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace Gui {

// Receives an escaped exception. Returns true when it has dealt with it (shown a message,
// asked the application to quit...); false leaves it to the last resort below.
using UnhandledExceptionHandler = std::function<bool(std::exception_ptr)>;

// Installs the handler for escaped exceptions and returns the one installed before.
// An empty handler removes it.
UnhandledExceptionHandler setUnhandledExceptionHandler(UnhandledExceptionHandler handler);

// Hands an escaped exception to the handler. When there is no handler, when it returns false,
// when it throws, or when an exception escapes while the handler itself is still running
// (for example from the event loop of its message dialog), the last resort applies: the
// exception's text goes to the error output and the application's event loops quit with
// exit status 1.
void reportUnhandledException(std::exception_ptr error) noexcept;

// Runs body. Returns true when it ran to its end, false when an exception escaped it; that
// exception has then been reported with reportUnhandledException.
template <class Body>
bool guard(Body&& body) noexcept
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        reportUnhandledException(std::current_exception());
        return false;
    }
}

// A short text for an exception: what() of a std::exception, otherwise "unknown exception".
QString describeException(std::exception_ptr error);

} // namespace Gui
