#pragma once

namespace Gui {

// The application's cursor around long work (the framework's MouseCursor set to the wait
// cursor, then back to nil). It is set and reset, not stacked: setting it twice and resetting
// it once shows the standard arrow again, and resetting it when it is not set does nothing.
class WaitCursor {
public:
    static void set();
    static void reset();
    static bool isSet();

    // Sets the wait cursor for the lifetime of the object and resets it at the end, also
    // when an exception leaves the scope. Being a reset, the end of an inner scope also ends
    // the wait cursor of an outer one.
    class Scope {
    public:
        Scope() { set(); }
        ~Scope() { reset(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

} // namespace Gui
