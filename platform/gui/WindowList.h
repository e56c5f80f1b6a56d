#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Gui {

// The framework's window list: every top-level window that exists and has not been closed,
// visible or hidden, of any class, in front-to-back order (index 0 is the frontmost).
//
// A window joins the list when it is registered with add() (a window made hidden does this in
// its constructor, so that it counts before it is shown) or, at the latest, when it is first
// shown. Showing or activating a window brings it to index 0. A window leaves the list when
// its close event is accepted (Gui::Application reports this) or when it is destroyed; hiding
// a window keeps it in the list at its place. Pop-up menus, tool tips and other windows that
// are not ordinary windows or dialogs are never listed.
//
// There is one list per QApplication, made by Gui::Application (or by the first instance()).
class WindowList : public QObject {
    Q_OBJECT
public:
    // The application's list. Throws std::logic_error when no QApplication exists.
    static WindowList& instance();

    // WindowCount and Window(i) of the framework.
    int count() const { return static_cast<int>(m_windows.size()); }
    // The window at index, or nullptr when index is outside 0 .. count() - 1.
    QWidget* window(int index) const;
    // Index of the window in the list, -1 when it is not listed.
    int indexOf(const QWidget* window) const;
    // A copy of the list, front to back. Closing windows may delete them (WA_DeleteOnClose
    // deletes later, on the event loop); hold the copy in QPointers across such work.
    QList<QWidget*> windows() const;

    // Registers a window that is not listed yet at the back of the list (a new hidden
    // window); a listed window keeps its place. Only top-level windows of the kinds above.
    void add(QWidget* window);
    // Shows the window (restoring it when minimized), raises and activates it, and puts it
    // at index 0. Use it where the
    // program "shows" a window to bring it forward: QWidget::show() of a window that is
    // already visible raises no Show event and leaves the list as it is.
    void bringToFront(QWidget* window);

    // The frontmost window that is visible and is a T (a window class or an interface that
    // windows implement), or nullptr.
    template <class T>
    T* frontmost() const
    {
        for (const auto& w : m_windows)
            if (T* t = visibleAs<T>(w))
                return t;
        return nullptr;
    }

    // Called by Gui::Application when a window's close event was accepted.
    void windowClosed(QWidget* window);

    // True for the kinds of top-level widgets that the list holds.
    static bool isListable(const QWidget* widget);

signals:
    // The list's members or order changed.
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowList(QObject* parent);
    template <class T>
    static T* visibleAs(const QPointer<QWidget>& w);
    static bool isVisible(const QWidget* w);
    void moveToFront(QWidget* window);
    void remove(QObject* window);

    QList<QPointer<QWidget>> m_windows;
};

template <class T>
T* WindowList::visibleAs(const QPointer<QWidget>& w)
{
    if (!w || !isVisible(w.data()))
        return nullptr;
    return dynamic_cast<T*>(w.data());
}

} // namespace Gui
