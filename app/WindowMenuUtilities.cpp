/*
 * Fills a menu with one checkable action per visible MaskWindow. A rebuild first drops the old
 * actions, then joins each window's title and list index into one string, sorts those strings
 * through the plug-in's StringArray, and splits them again into the action's title and index. An
 * action holds no pointer to its window, only that index, so a choice reaches the window that
 * stands there at that moment.
 */
#include "app/WindowMenuUtilities.h"

#include "document/MaskWindow.h"
#include "platform/base/TextNumber.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/WindowList.h"
#include "platform/pluginhost/StringArray.h"
#include "shell/AuxString.h"

#include <QMenu>

WindowsMenuItem::WindowsMenuItem(const QString& text, std::int32_t index, QObject* parent)
    : QAction(parent)
    , wn(index)
    , m_title(text)
{
    // Qt reads a lone & as the mark of a shortcut letter, so "A&B" is set as "A&&B".
    QString shown = text;
    setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    setEnabled(false);
    connect(this, &QAction::triggered, this, [this] { Gui::guard([this] { Event_Action(); }); });
}

bool WindowsMenuItem::Event_Action()
{
    if (QWidget* window = Gui::WindowList::instance().window(wn))
        Gui::WindowList::instance().bringToFront(window);
    return false;
}

namespace WindowMenuUtilities {

void buildWindowsMenu(QMenu* menu, const PluginEntryTable& entries)
{
    const QList<QAction*> old = menu->actions();
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        menu->removeAction(*it);
        // deleteLater waits for the event loop, so an action whose triggered signal is still being
        // handled outlives the rebuild.
        if ((*it)->parent() == menu)
            (*it)->deleteLater();
    }

    StringArray list(entries);
    std::int32_t front = -1;
    const Gui::WindowList& windows = Gui::WindowList::instance();
    for (int i = 0; i < windows.count(); ++i) {
        QWidget* window = windows.window(i);
        if (!window || !window->isVisible() || !dynamic_cast<MaskWindow*>(window))
            continue;
        if (front == -1)
            front = i;
        list.append((window->windowTitle() + QLatin1Char('.') + QString::number(i)).toStdString());
    }

    if (list.count() < 1) {
        menu->addAction(new WindowsMenuItem(QStringLiteral("None"), -1, menu));
        return;
    }
    list.sort(true);
    for (std::int32_t k = 0; k < list.count(); ++k) {
        const QString key = QString::fromStdString(list.item(k));
        const std::int32_t index = textToInt32(AuxString::getSuffix(key).toStdString());
        auto* item = new WindowsMenuItem(AuxString::getPrefix(key), index, menu);
        menu->addAction(item);
        item->setEnabled(true);
        item->setCheckable(true);
        item->setChecked(index == front);
    }
}

} // namespace WindowMenuUtilities
