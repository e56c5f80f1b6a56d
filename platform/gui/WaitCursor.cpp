/*
 * One flag records whether this code has pushed its entry onto Qt's override cursor stack.
 */
#include "platform/gui/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace Gui {
namespace {
bool waitCursorSet = false;
}

void WaitCursor::set()
{
    if (waitCursorSet)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    waitCursorSet = true;
}

void WaitCursor::reset()
{
    // Without this check an unmatched reset could pop another caller's override cursor.
    if (!waitCursorSet)
        return;
    QGuiApplication::restoreOverrideCursor();
    waitCursorSet = false;
}

bool WaitCursor::isSet()
{
    return waitCursorSet;
}

} // namespace Gui
