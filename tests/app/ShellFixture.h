#pragma once
// A started application for tests of the shell: the real App with its bound plug-in, file
// types, menu bar and handlers, the preferences in memory, answering dialogs and no splash.
// Runs headless on the offscreen platform, with a runtime folder of the test program's own.
#include "app/App.h"
#include "document/MaskWindow.h"
#include "document/WindowParts.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/WindowList.h"
#include "shell/MaskMenuBar.h"
#include "support/MemoryUserDefaults.h"
#include "support/PrivateRuntimeFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

// A document window whose unsaved-changes flag and path tests can set, as an edit or a
// Save As would.
class TestWindow : public MaskWindow {
public:
    explicit TestWindow(const QString& path = QString()) : MaskWindow(*App::instance(), path) {}
    void markChanged() { DocumentTests::document(*this).markChanged(); }
    void setPathForTest(const QString& path) { fi = path; }
};

inline std::filesystem::path testPluginFolder()
{
    return std::filesystem::path(QUILLARY_TEST_STRINGARRAY_PLUGIN).parent_path();
}

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("QT_QPA_PLATFORM", "offscreen"); }

    void SetUp() override
    {
        app = std::make_unique<App>(argc, argv);
        app->setShowsSplash(false);
        app->setQuitWhenLastDocumentCloses(false);
        app->setUserDefaults(defaults);
        app->initPreferences(defaults);
        app->_Startup(testPluginFolder());
    }

    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* window : Gui::WindowList::instance().windows())
            windows.append(window);
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app.reset();
    }

    // Lets queued work (deferred deletes, queued calls) run.
    static void settle()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TestWindow* openWindow(const QString& path = QString())
    {
        auto* window = new TestWindow(path);
        window->Show();
        return window;
    }

    static int documentWindowCount()
    {
        int n = 0;
        for (QWidget* window : Gui::WindowList::instance().windows())
            n += dynamic_cast<MaskWindow*>(window) != nullptr;
        return n;
    }

    int argc = 1;
    char name[9] = "quillary";
    char* argv[2] = {name, nullptr};
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    std::shared_ptr<Gui::AnsweringDialogs> answers = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scopedDialogs{answers};
    std::unique_ptr<App> app;
};

// An application that is not started yet, with answering dialogs: for the tests that run it
// through runQuillary.
struct StartupRun : ::testing::Test {
    static void SetUpTestSuite() { qputenv("QT_QPA_PLATFORM", "offscreen"); }
    int argc = 1;
    char name[9] = "quillary";
    char* argv[2] = {name, nullptr};
    std::shared_ptr<Gui::AnsweringDialogs> answers = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scoped{answers};
    App app{argc, argv};
};
