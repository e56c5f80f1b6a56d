#pragma once
// How a test reaches into a document window from outside: its controls and timers by the
// names they bear as object names, and the document it shows through its canvas.
#include "canvas/IconCanvas.h"
#include "document/MaskWindow.h"
#include "model/Document.h"
#include "support/DocumentPictures.h"

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace DocumentTests {

// The control (or timer) named name of the window; throws when the window has none of class T.
template <class T = QWidget>
T* control(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw std::logic_error(std::string("the window has no control named ") + name);
    return found;
}

inline IconCanvas* canvas(const MaskWindow& window)
{
    return control<IconCanvas>(window, "ImageCanvas");
}

// The document the window shows, and its settings.
inline Document& document(const MaskWindow& window)
{
    return *canvas(window)->document();
}
inline const SettingsState& settings(const MaskWindow& window)
{
    return document(window).settings();
}

// The icon at index of the window's document holds picture, put there without a snapshot or a
// change mark (DocumentPictures::put); the window shows it as the document announces it.
inline void put(const MaskWindow& window, std::size_t index, const PicturePtr& picture)
{
    DocumentPictures::put(document(window), index, picture);
}

} // namespace DocumentTests
