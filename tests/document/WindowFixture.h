#pragma once
// What the tests of the document window share: a window made the way the application makes
// it, and the restoring of the preferences a test changes. Each concern of the window has its
// own test file; they all build on these.
#include "DocumentTestHost.h"

#include <QPointer>

#include <memory>

namespace doctest {

// A window made the way the application makes it, closed at the end of the test.
struct Window {
    QPointer<MaskWindow> w;
    explicit Window(const QString& path = {}, DocumentHost& host = sharedHost()) : w(new MaskWindow(host, path)) {}
    ~Window()
    {
        if (w) {
            w->makeDirty(false);
            w->close();
        }
        doctest::flushDeletes();
    }
    MaskWindow* operator->() const { return w.data(); }
};

inline ApplicationPreferences& prefs()
{
    return sharedHost().prefs;
}

// Brings all ten preferences back to their defaults when the test ends: a fresh store.
struct PreferenceReset {
    ~PreferenceReset() { prefs().initPreferences(std::make_shared<MemoryUserDefaults>()); }
};

} // namespace doctest
