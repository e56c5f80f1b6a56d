/*
 * Checks that the wait cursor is a single state laid over Qt's stack of override cursors: setting
 * it twice needs one reset, and a reset takes away no cursor but its own.
 */
#include "platform/gui/WaitCursor.h"

#include "support/GuiTestApp.h"

#include <QCursor>
#include <QGuiApplication>

#include <stdexcept>

namespace {

// Without an override cursor the arrow stands for the shape shown.
Qt::CursorShape shownShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(WaitCursor, IsSetAndResetNotStacked)
{
    Gui::WaitCursor::set();
    Gui::WaitCursor::set();
    EXPECT_TRUE(Gui::WaitCursor::isSet());
    EXPECT_EQ(shownShape(), Qt::WaitCursor);
    Gui::WaitCursor::reset();
    EXPECT_FALSE(Gui::WaitCursor::isSet());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Gui::WaitCursor::reset(); // resetting again does nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, ResettingLeavesOtherCursorsAlone)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    // Nothing was set, so this must not pop the cross, as a bare restoreOverrideCursor would.
    Gui::WaitCursor::reset();
    EXPECT_EQ(shownShape(), Qt::CrossCursor);
    Gui::WaitCursor::set();
    EXPECT_EQ(shownShape(), Qt::WaitCursor);
    Gui::WaitCursor::reset();
    EXPECT_EQ(shownShape(), Qt::CrossCursor);
    // Takes off the test's own cross, since the stack belongs to the whole application and would
    // carry it into later tests.
    QGuiApplication::restoreOverrideCursor();
}

TEST(WaitCursor, AScopeResetsAlsoWhenWorkFails)
{
    try {
        Gui::WaitCursor::Scope busy;
        EXPECT_TRUE(Gui::WaitCursor::isSet());
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(Gui::WaitCursor::isSet());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
