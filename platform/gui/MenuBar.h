#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

namespace Gui {

class MenuTarget;

// One menu bar model: menus, submenus, items and separators, each found by its Name. The
// same QMenu and QAction objects are installed into the QMenuBar of every window that shows
// the bar, so every window shows the same menus, and enabling or checking an item shows in
// all of them at once. Captions keep "&" before their access key.
//
// Commands. Choosing an item (by menu or shortcut) runs choose(name): an enabling pass, then,
// only when the pass left the item enabled, dispatch(name). dispatch gives the command to the
// frontmost visible window that is a MenuTarget (see WindowList) first; when it has no handler
// for the name or its handler returns false, the application target gets it; when that also
// declines, the default handler of the item, if any (such as quitting for "FileQuit"). Every
// handler runs inside the exception guard.
//
// Enabling. runEnablingPass() runs before any of its menus opens, before a key press that
// matches one of its shortcuts is matched (Qt's ShortcutOverride) and before a chosen command
// runs. In each pass every item whose AutoEnable flag is on is enabled and every other item is
// disabled; then the application target's enableMenuItems and the front window's
// enableMenuItems run, which only enable; last, each submenu's own item is enabled exactly
// when an item inside it is. Checked states and the entries of dynamic menus (the Window menu)
// are left to the enablers.
class MenuBar : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<bool()>;

    // Make the bar after the QApplication: it watches the application's key events for its
    // shortcuts from then on.
    explicit MenuBar(QObject* parent = nullptr);
    ~MenuBar() override;

    // Building, in menu order. Names are unique within the bar; a taken name or an unknown
    // parent throws std::invalid_argument. The shortcut is in the menu tables' notation
    // (keySequenceFromShortcut); empty for none.
    QMenu* addMenu(const QString& name, const QString& text);
    QMenu* addSubmenu(const QString& parentName, const QString& name, const QString& text, bool autoEnable = true);
    QAction* addItem(const QString& parentName, const QString& name, const QString& text, const QString& shortcut = {},
                     bool autoEnable = true);
    QAction* addSeparator(const QString& parentName, const QString& name);

    // The item of that name (a menu's or submenu's own item included), or nullptr.
    QAction* find(const QString& name) const;
    // The item of that name; throws std::out_of_range when there is none.
    QAction* item(const QString& name) const;
    // The menu or submenu of that name, or nullptr.
    QMenu* menu(const QString& name) const;
    // The top-level menus, in bar order.
    QList<QMenu*> menus() const { return m_topMenus; }
    // Every name, in the order the items were added.
    QStringList names() const { return m_order; }
    bool autoEnable(const QString& name) const;

    // Enabling helpers for enablers; an unknown name throws std::out_of_range.
    void enable(const QString& name) { setEnabled(name, true); }
    void setEnabled(const QString& name, bool enabled);
    void setChecked(const QString& name, bool checked);

    // Puts the bar's menus into a window's menu bar (made when the window has none).
    void installInto(QMainWindow* window) const;
    void installInto(QMenuBar* bar) const;

    // The application object's handlers and enabler. Not owned; it must outlive the bar or
    // be unset first. Null for none.
    void setApplicationTarget(MenuTarget* target) { m_application = target; }
    MenuTarget* applicationTarget() const { return m_application; }
    // The front document window: the frontmost visible window that is a MenuTarget.
    MenuTarget* frontTarget() const;
    // The framework's own answer to a command that no target handled.
    void setDefaultHandler(const QString& name, Handler handler);

    // Runs the command as described above. Returns true when a handler handled it.
    bool dispatch(const QString& name);
    // What choosing the item does: an enabling pass, then dispatch(name) when the pass left
    // the item enabled. False, with nothing run, for a disabled item.
    bool choose(const QString& name);
    // The enabling pass described above.
    void runEnablingPass();

signals:
    // Emitted after every enabling pass.
    void enablingPassDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QAction* action = nullptr;
        QMenu* menu = nullptr;   // set for menus and submenus
        QMenu* parent = nullptr; // the menu it stands in; null for top-level menus
        bool autoEnable = true;
    };
    const Entry& entry(const QString& name) const;
    QMenu* parentMenu(const QString& parentName) const;
    void registerName(const QString& name, const Entry& e);
    QMenu* newMenu(const QString& name, const QString& text);
    bool enableSubmenus(QMenu* menu);

    QHash<QString, Entry> m_entries;
    QStringList m_order;
    QList<QMenu*> m_topMenus;
    QHash<QString, Handler> m_defaults;
    QSet<int> m_shortcutKeys;
    MenuTarget* m_application = nullptr;
};

} // namespace Gui
