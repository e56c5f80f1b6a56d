#pragma once
// A stand-in for the application object in tests of the document window. It numbers untitled
// windows from 1, keeps the preferences in memory (at their defaults until a test sets them),
// offers the preview backgrounds a test lists and records which windows reached it. Including
// this header also makes the program's Gui::Application (support/GuiTestApp.h), which runs
// headless, and deletes the application's menu bar, which every document window shows, before
// that application goes.
#include "document/DocumentHost.h"
#include "document/MaskWindow.h"
#include "platform/gui/PictureFile.h"
#include "shell/ApplicationPreferences.h"
#include "shell/MaskMenuBar.h"
#include "support/GuiTestApp.h"
#include "support/MemoryUserDefaults.h"

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <stdexcept>
#include <vector>

namespace DocumentTests {

class TestDocumentHost : public DocumentHost {
public:
    TestDocumentHost() { prefs.initPreferences(std::make_shared<MemoryUserDefaults>()); }

    std::int32_t getWindowNumber() override { return ++windowNumber; }
    const ApplicationPreferences& preferences() const override { return prefs; }
    QStringList getBackgroundPictures() const override { return backgrounds; }
    PicturePtr loadPreviewPicture(std::int32_t index) const override
    {
        if (index < 0 || index >= backgrounds.size())
            throw std::out_of_range("no background picture at that index");
        return openPictureFile(backgrounds.at(index)).valueOr(nullptr);
    }
    bool isLoadingDocument() const override { return loading; }
    bool isQuitting() const override { return quitting; }
    void saveDocumentReference(MaskWindow* window) override { referenced.push_back(window); }
    void closeDocument(MaskWindow* window) override { closed.push_back(window); }

    ApplicationPreferences prefs;
    std::int32_t windowNumber = 0;
    QStringList backgrounds;
    bool loading = false;
    bool quitting = false;
    std::vector<MaskWindow*> referenced;
    std::vector<MaskWindow*> closed;
};

// The host the tests share; a test that needs a fresh one makes its own.
inline TestDocumentHost& sharedHost()
{
    static TestDocumentHost host;
    return host;
}

class MenuBarEnvironment : public ::testing::Environment {
public:
    void TearDown() override { MaskMenuBar::destroyInstance(); }
};

// Registered after the application's environment, so torn down before it.
inline ::testing::Environment* const menuBarEnvironment = ::testing::AddGlobalTestEnvironment(new MenuBarEnvironment);

// Runs the deletions that closed windows asked for.
inline void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace DocumentTests
