/*
 * Keeps one program-wide handler for exceptions that escaped guarded code, and prints the text and
 * ends the event loops when that handler is absent, fails, declines or is already running.
 */
#include "platform/gui/ExceptionGuard.h"

#include "platform/process/ProgramName.h"

#include <QCoreApplication>

#include <cstdio>

namespace Gui {
namespace {

UnhandledExceptionHandler& handlerSlot()
{
    // Built on first use, so it is ready even for a call from another file's static initialiser.
    static UnhandledExceptionHandler handler;
    return handler;
}

bool handlerRunning = false;

void lastResort(std::exception_ptr error) noexcept
{
    try {
        const QByteArray text = describeException(error).toLocal8Bit();
        std::fprintf(stderr, PROGRAM_NAME ": unhandled exception: %s\n", text.constData());
    } catch (...) {
        // Making the text can itself throw, so this fallback prints a fixed one.
        std::fputs(PROGRAM_NAME ": unhandled exception\n", stderr);
    }
    QCoreApplication::exit(1);
}

} // namespace

UnhandledExceptionHandler setUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    return std::exchange(handlerSlot(), std::move(handler));
}

void reportUnhandledException(std::exception_ptr error) noexcept
{
    if (handlerRunning || !handlerSlot()) {
        lastResort(error);
        return;
    }
    // Set across the call, so a nested report, say from a slot run by the handler's own dialog,
    // goes to lastResort instead of entering the handler again.
    handlerRunning = true;
    bool handled = false;
    try {
        // A copy, so that the handler may replace itself while it runs.
        const UnhandledExceptionHandler handler = handlerSlot();
        handled = handler(error);
    } catch (...) {
        handled = false;
    }
    handlerRunning = false;
    if (!handled)
        lastResort(error);
}

QString describeException(std::exception_ptr error)
{
    // Rethrowing a null exception_ptr is undefined behaviour.
    if (!error)
        return QStringLiteral("no exception");
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace Gui
