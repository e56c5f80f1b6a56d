#pragma once
#include <QHash>
#include <QString>

#include <functional>

namespace Gui {

class MenuBar;

// Something that answers menu commands: the application object and every document window.
// Handlers are bound by menu item name (the window's _FileSave_Action under "FileSave"). A
// handler returns true when it handled the command; false lets the command go on to the next
// target (the front window first, then the application, then the menu bar's default).
//
// A window class derives from its Qt window class and from MenuTarget; the menu bar finds
// the frontmost visible window that is a MenuTarget through the window list.
class MenuTarget {
public:
    using Handler = std::function<bool()>;

    MenuTarget() = default;
    MenuTarget(const MenuTarget&) = delete;
    MenuTarget& operator=(const MenuTarget&) = delete;
    virtual ~MenuTarget();

    // Binds handler to the item name; a later binding of the same name replaces it.
    void addMenuHandler(const QString& itemName, Handler handler);
    bool hasMenuHandler(const QString& itemName) const;

    // Runs the handler bound to itemName and returns its result; false when none is bound.
    virtual bool handleMenuCommand(const QString& itemName);

    // This target's part of the menu-enabling pass (Event_EnableMenuItems): enable or check
    // items of bar. Runs before a menu opens and before a shortcut is matched. Default: none.
    virtual void enableMenuItems(MenuBar& bar);

private:
    QHash<QString, Handler> m_handlers;
};

} // namespace Gui
