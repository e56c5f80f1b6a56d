#include "platform/gui/ExceptionGuard.h"

#include "support/GuiTestApp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>
#include <stdexcept>

namespace {

// Installs a handler that records what it gets, and restores the previous one.
class RecordingHandler {
public:
    explicit RecordingHandler(bool result = true)
    {
        m_previous = Gui::setUnhandledExceptionHandler([this, result](std::exception_ptr e) {
            texts << Gui::describeException(e);
            return result;
        });
    }
    ~RecordingHandler() { Gui::setUnhandledExceptionHandler(m_previous); }
    QStringList texts;

private:
    Gui::UnhandledExceptionHandler m_previous;
};

// An object whose event handler fails, as any of our widgets might.
class FailingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("handler failed");
        return QObject::event(e);
    }
};

TEST(ExceptionGuard, HandsAnEscapedExceptionToTheHandler)
{
    RecordingHandler handler;
    EXPECT_TRUE(Gui::guard([] {}));
    EXPECT_FALSE(Gui::guard([] { throw std::out_of_range("index 7"); }));
    EXPECT_FALSE(Gui::guard([] { throw 42; }));
    EXPECT_EQ(handler.texts, (QStringList{"index 7", "unknown exception"}));
}

TEST(ExceptionGuard, EventsDeliveredByTheApplicationAreGuarded)
{
    RecordingHandler handler;
    FailingObject object;
    QEvent sent(QEvent::User);
    QCoreApplication::sendEvent(&object, &sent);
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(handler.texts, (QStringList{"handler failed", "handler failed"}));
}

// The handler runs once; a failure inside it goes to the last resort, which ends the event
// loops. Run in a child process, since an application told to exit runs no further event loop
// (a modal dialog of a later test would return at once).
TEST(ExceptionGuardDeathTest, AnExceptionWhileTheHandlerRunsDoesNotReachTheHandlerAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int calls = 0;
            Gui::setUnhandledExceptionHandler([&](std::exception_ptr) {
                ++calls;
                // The handler's own dialog fails too: the last resort takes that one.
                Gui::guard([] { throw std::runtime_error("inner"); });
                return true;
            });
            QEventLoop loop;
            QTimer::singleShot(0, [] { Gui::guard([] { throw std::runtime_error("outer"); }); });
            const int status = loop.exec();
            std::_Exit(calls == 1 ? status : 2); // no static destructors under a live application
        },
        ::testing::ExitedWithCode(1), "unhandled exception: inner");
}

// The last resort ends the event loops with status 1 and names the exception. It runs in a
// child process, since an application told to exit runs no further event loops.
TEST(ExceptionGuardDeathTest, WithoutAHandlerTheApplicationQuitsWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RecordingHandler declining(false);
            QEventLoop loop;
            QTimer::singleShot(0, [] { Gui::guard([] { throw std::runtime_error("boom"); }); });
            std::_Exit(loop.exec()); // no static destructors under a live application
        },
        ::testing::ExitedWithCode(1), "unhandled exception: boom");
}

} // namespace
