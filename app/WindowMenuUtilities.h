#pragma once
#include <QAction>
#include <QString>

#include <cstdint>

class PluginEntryTable;
class QMenu;

// One entry of the Window menu: the window that stood at index wn of the window list when
// the menu was rebuilt (-1 for the "None" entry). Choosing it brings that window to the
// front. A new entry is disabled.
class WindowsMenuItem : public QAction {
    Q_OBJECT
public:
    WindowsMenuItem(const QString& text, std::int32_t index, QObject* parent = nullptr);

    // The window's title as listed (the action's text doubles any "&").
    QString title() const { return m_title; }
    std::int32_t windowIndex() const { return wn; }

    // Brings the window at index wn to the front; nothing when no window stands there.
    bool Event_Action();

protected:
    std::int32_t wn;

private:
    QString m_title;
};

namespace WindowMenuUtilities {

// Rebuilds the Window menu: one entry per visible document window, sorted by title through
// the StringArray plug-in (equal titles by window index), the frontmost one checked; a lone
// disabled "None" when there is none.
void buildWindowsMenu(QMenu* menu, const PluginEntryTable& entries);

} // namespace WindowMenuUtilities
