#include "platform/gui/WindowList.h"

#include "support/GuiTestApp.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QTest>

namespace {

// A window that can refuse to close, as a document window with unsaved changes does.
class RefusingWindow : public QMainWindow {
public:
    explicit RefusingWindow(const QString& title) { setWindowTitle(title); }
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (refuse)
            event->ignore();
        else
            event->accept();
    }
};

QStringList titles()
{
    QStringList out;
    for (QWidget* w : Gui::WindowList::instance().windows())
        out << (w ? w->windowTitle() : QStringLiteral("(null)"));
    return out;
}

TEST(WindowList, ShowingAndActivatingBringAWindowToTheFront)
{
    auto& list = Gui::WindowList::instance();
    RefusingWindow a("A"), b("B"), c("C");
    a.show();
    b.show();
    c.show();
    EXPECT_EQ(titles(), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.window(0), &c);
    EXPECT_EQ(list.window(3), nullptr);
    EXPECT_EQ(list.window(-1), nullptr);

    list.bringToFront(&a);
    EXPECT_EQ(titles(), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(list.frontmost<QMainWindow>(), &a);

    // Activation by the platform (a click on the window) counts the same.
    b.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&b));
    EXPECT_EQ(titles(), (QStringList{"B", "A", "C"}));
}

TEST(WindowList, BringingAMinimizedWindowToTheFrontRestoresIt)
{
    auto& list = Gui::WindowList::instance();
    RefusingWindow a("A"), b("B");
    a.show();
    b.show();
    a.setWindowState(a.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(a.isMinimized());

    // Chosen from the Window menu, or opened again: the user sees it in front.
    list.bringToFront(&a);
    EXPECT_FALSE(a.isMinimized());
    EXPECT_EQ(list.window(0), &a);
}

TEST(WindowList, HiddenWindowsCountUntilTheyClose)
{
    auto& list = Gui::WindowList::instance();
    RefusingWindow shown("Shown"), hidden("Hidden");
    shown.show();
    list.add(&hidden); // made hidden: listed at the back, not shown
    list.add(&hidden); // twice changes nothing
    EXPECT_EQ(titles(), (QStringList{"Shown", "Hidden"}));
    EXPECT_FALSE(hidden.isVisible());

    // Hiding keeps a window in the list at its place; the front visible window is the next.
    shown.hide();
    EXPECT_EQ(titles(), (QStringList{"Shown", "Hidden"}));
    EXPECT_EQ(list.frontmost<QMainWindow>(), nullptr);
    shown.show();

    // A refused close keeps the window; an accepted one removes it, though the object lives.
    shown.refuse = true;
    EXPECT_FALSE(shown.close());
    EXPECT_EQ(titles(), (QStringList{"Shown", "Hidden"}));
    shown.refuse = false;
    EXPECT_TRUE(shown.close());
    EXPECT_EQ(titles(), (QStringList{"Hidden"}));
    EXPECT_TRUE(hidden.close()); // a hidden window closes as well
    EXPECT_EQ(list.count(), 0);

    // An activation that the platform delivers after the close does not list it again: the
    // last document window would otherwise seem open, and closing it would not quit.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&shown, &activate);
    EXPECT_EQ(list.count(), 0);

    // Shown again, a closed window is listed again, in front.
    shown.show();
    EXPECT_EQ(titles(), (QStringList{"Shown"}));
}

TEST(WindowList, DestroyedWindowsLeaveAndPopupsNeverJoin)
{
    auto& list = Gui::WindowList::instance();
    auto* doomed = new RefusingWindow("Doomed");
    RefusingWindow kept("Kept");
    doomed->show();
    kept.show();
    ASSERT_EQ(list.count(), 2);
    delete doomed;
    EXPECT_EQ(titles(), (QStringList{"Kept"}));

    QMenu popup(&kept);
    popup.addAction(QStringLiteral("Item"));
    popup.popup(kept.geometry().center());
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(titles(), (QStringList{"Kept"}));
    popup.hide();
}

} // namespace
