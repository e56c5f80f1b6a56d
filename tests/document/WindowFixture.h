#pragma once
// What the tests of the document window share: a window made the way the application makes
// it, and the restoring of the preferences a test changes. Each concern of the window has its
// own test file; they all build on these.
#include "DocumentTestHost.h"
#include "WindowParts.h"

#include <QPointer>

#include <memory>

namespace DocumentTests {

// A document window with what tests reach beyond its controls, menu items and document: the
// view mode, the near-white colour and storing a fitted picture.
class TestMaskWindow : public MaskWindow {
public:
    using MaskWindow::DisplayMode;
    using MaskWindow::getDisplayMode;
    using MaskWindow::getFlashColor;
    using MaskWindow::MaskWindow;
    using MaskWindow::setIconImage;
};

// A window made the way the application makes it, closed at the end of the test.
struct Window {
    QPointer<TestMaskWindow> w;
    explicit Window(const QString& path = {}, DocumentHost& host = sharedHost()) : w(new TestMaskWindow(host, path)) {}
    ~Window()
    {
        if (w) {
            document(*w).markChanged(false);
            w->close();
        }
        DocumentTests::flushDeletes();
    }
    TestMaskWindow* operator->() const { return w.data(); }
    TestMaskWindow& operator*() const { return *w; }
};

inline ApplicationPreferences& prefs()
{
    return sharedHost().prefs;
}

// Brings all ten preferences back to their defaults when the test ends: a fresh store.
struct PreferenceReset {
    ~PreferenceReset() { prefs().initPreferences(std::make_shared<MemoryUserDefaults>()); }
};

} // namespace DocumentTests
