/*
 * Builds one set of menus that several menu bars can show, decides which items are enabled and
 * routes a chosen item to its handler. The add functions record each item in m_entries under its
 * name, so a parent must be added before what goes into it. Opening a menu, pressing a known
 * shortcut or choosing an item first resets the enabled states and lets the targets adjust them. A
 * chosen item that is still enabled is then offered to the targets and the default handler until
 * one returns true.
 */
#include "platform/gui/MenuBar.h"

#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/KeyboardShortcut.h"
#include "platform/gui/MenuTarget.h"
#include "platform/gui/WindowList.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <stdexcept>

namespace Gui {

MenuBar::MenuBar(QObject* parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

MenuBar::~MenuBar()
{
    // Submenus and items are children of their menus.
    qDeleteAll(m_topMenus);
}

void MenuBar::registerName(const QString& name, const Entry& e)
{
    m_entries.insert(name, e);
    m_order.append(name);
}

QMenu* MenuBar::parentMenu(const QString& parentName) const
{
    const auto it = m_entries.constFind(parentName);
    if (it == m_entries.constEnd() || !it->menu)
        throw std::invalid_argument("no menu named " + parentName.toStdString());
    return it->menu;
}

QMenu* MenuBar::newMenu(const QString& name, const QString& text)
{
    if (name.isEmpty() || m_entries.contains(name))
        throw std::invalid_argument("menu item name taken or empty: " + name.toStdString());
    auto* menu = new QMenu(text);
    // enableSubmenus recognises a submenu by the QMenu's object name, so it must equal the
    // registered name.
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    connect(menu, &QMenu::aboutToShow, this, [this] { guard([this] { runEnablingPass(); }); });
    return menu;
}

QMenu* MenuBar::addMenu(const QString& name, const QString& text)
{
    QMenu* menu = newMenu(name, text);
    m_topMenus.append(menu);
    registerName(name, Entry{menu->menuAction(), menu, nullptr, true});
    return menu;
}

QMenu* MenuBar::addSubmenu(const QString& parentName, const QString& name, const QString& text, bool autoEnable)
{
    QMenu* parent = parentMenu(parentName);
    QMenu* menu = newMenu(name, text);
    // The flags are passed on because setParent with the parent alone would clear the popup window
    // type. The parent menu owns this one from here on.
    menu->setParent(parent, menu->windowFlags());
    parent->addMenu(menu);
    registerName(name, Entry{menu->menuAction(), menu, parent, autoEnable});
    return menu;
}

QAction* MenuBar::addItem(const QString& parentName, const QString& name, const QString& text, const QString& shortcut,
                          bool autoEnable)
{
    QMenu* parent = parentMenu(parentName);
    if (name.isEmpty() || m_entries.contains(name))
        throw std::invalid_argument("menu item name taken or empty: " + name.toStdString());
    // Parsed before the action exists, so a bad shortcut throws with nothing added to the menu.
    const QKeySequence keys = keySequenceFromShortcut(shortcut);
    auto* action = new QAction(text, parent);
    action->setObjectName(name);
    action->setShortcut(keys);
    parent->addAction(action);
    if (!keys.isEmpty())
        m_shortcutKeys.insert(keys[0].toCombined());
    connect(action, &QAction::triggered, this, [this, name] { guard([&] { choose(name); }); });
    registerName(name, Entry{action, nullptr, parent, autoEnable});
    return action;
}

QAction* MenuBar::addSeparator(const QString& parentName, const QString& name)
{
    QMenu* parent = parentMenu(parentName);
    if (name.isEmpty() || m_entries.contains(name))
        throw std::invalid_argument("menu item name taken or empty: " + name.toStdString());
    QAction* action = parent->addSeparator();
    action->setObjectName(name);
    registerName(name, Entry{action, nullptr, parent, true});
    return action;
}

const MenuBar::Entry& MenuBar::entry(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd())
        throw std::out_of_range("no menu item named " + name.toStdString());
    return *it;
}

QAction* MenuBar::find(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : it->action;
}

QAction* MenuBar::item(const QString& name) const
{
    return entry(name).action;
}

QMenu* MenuBar::menu(const QString& name) const
{
    const auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? nullptr : it->menu;
}

bool MenuBar::autoEnable(const QString& name) const
{
    return entry(name).autoEnable;
}

void MenuBar::setEnabled(const QString& name, bool enabled)
{
    entry(name).action->setEnabled(enabled);
}

void MenuBar::setChecked(const QString& name, bool checked)
{
    QAction* action = entry(name).action;
    // Qt does not check an action that is not checkable, so this must come first.
    action->setCheckable(true);
    action->setChecked(checked);
}

void MenuBar::installInto(QMainWindow* window) const
{
    installInto(window->menuBar());
}

void MenuBar::installInto(QMenuBar* bar) const
{
    // QMenuBar::addMenu takes no ownership, so one menu can stand in several windows and outlive
    // them.
    for (QMenu* menu : m_topMenus)
        bar->addMenu(menu);
}

MenuTarget* MenuBar::frontTarget() const
{
    return WindowList::instance().frontmost<MenuTarget>();
}

void MenuBar::setDefaultHandler(const QString& name, Handler handler)
{
    m_defaults.insert(name, std::move(handler));
}

bool MenuBar::dispatch(const QString& name)
{
    // A front window that is also the application target is skipped here, so its handler is asked
    // once, below.
    if (MenuTarget* window = frontTarget(); window && window != m_application && window->handleMenuCommand(name))
        return true;
    if (m_application && m_application->handleMenuCommand(name))
        return true;
    const auto it = m_defaults.constFind(name);
    if (it != m_defaults.constEnd() && *it) {
        // A copy, so that the handler stays alive even if it replaces its own entry through
        // setDefaultHandler.
        const Handler handler = *it;
        return handler();
    }
    return false;
}

bool MenuBar::choose(const QString& name)
{
    QAction* action = item(name);
    runEnablingPass();
    return action->isEnabled() && dispatch(name);
}

bool MenuBar::enableSubmenus(QMenu* menu)
{
    bool any = false;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // Menus not registered here keep their own state. The recursion settles the inner submenus
        // first: one enabled item two levels down enables the inner submenu, and that in turn
        // enables the outer one.
        if (QMenu* sub = action->menu(); sub && m_entries.contains(sub->objectName()))
            action->setEnabled(enableSubmenus(sub));
        any = any || action->isEnabled();
    }
    return any;
}

void MenuBar::runEnablingPass()
{
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        if (it->parent == nullptr || it->action->isSeparator())
            continue; // the bar's own menus stay enabled
        it->action->setEnabled(it->autoEnable);
    }
    MenuTarget* window = frontTarget();
    // The application target runs before the front window, so where both set the same item the
    // window's choice stands.
    if (m_application)
        m_application->enableMenuItems(*this);
    if (window && window != m_application)
        window->enableMenuItems(*this);
    // Last, since a submenu's state follows from the items the targets have just set; the result
    // replaces the submenu's own autoEnable value.
    for (QMenu* menu : m_topMenus)
        enableSubmenus(menu);
    emit enablingPassDone();
}

bool MenuBar::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride before it matches shortcuts, and a disabled action's shortcut does
    // not trigger it, so the states must be brought up to date here. The event itself is passed
    // on.
    if (event->type() == QEvent::ShortcutOverride && !m_shortcutKeys.isEmpty()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keypad keys carry an extra modifier that the stored combinations lack, so it is masked
        // out: Ctrl with the keypad's 5 is found under Ctrl+5.
        const QKeyCombination combination(key->modifiers() & ~Qt::KeypadModifier, static_cast<Qt::Key>(key->key()));
        if (m_shortcutKeys.contains(combination.toCombined()))
            guard([this] { runEnablingPass(); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Gui
