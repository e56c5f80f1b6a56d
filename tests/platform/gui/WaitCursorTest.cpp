#include "platform/gui/WaitCursor.h"

#include "support/GuiTestApp.h"

#include <QCursor>
#include <QGuiApplication>

#include <stdexcept>

namespace {

Qt::CursorShape shownShape()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

TEST(WaitCursor, IsSetAndResetNotStacked)
{
    gui::WaitCursor::set();
    gui::WaitCursor::set();
    EXPECT_TRUE(gui::WaitCursor::isSet());
    EXPECT_EQ(shownShape(), Qt::WaitCursor);
    gui::WaitCursor::reset();
    EXPECT_FALSE(gui::WaitCursor::isSet());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    gui::WaitCursor::reset(); // resetting again does nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, ResettingLeavesOtherCursorsAlone)
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
    gui::WaitCursor::reset();
    EXPECT_EQ(shownShape(), Qt::CrossCursor);
    gui::WaitCursor::set();
    EXPECT_EQ(shownShape(), Qt::WaitCursor);
    gui::WaitCursor::reset();
    EXPECT_EQ(shownShape(), Qt::CrossCursor);
    QGuiApplication::restoreOverrideCursor();
}

TEST(WaitCursor, AScopeResetsAlsoWhenWorkFails)
{
    try {
        gui::WaitCursor::Scope busy;
        EXPECT_TRUE(gui::WaitCursor::isSet());
        throw std::runtime_error("work failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(gui::WaitCursor::isSet());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
