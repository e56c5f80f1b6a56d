#pragma once
// What the tests of the document window's edits share: answered dialogs, pictures with a clear
// shape, and a way to see which icons' masks a command left to recompute.
#include "WindowFixture.h"

#include "canvas/IconCanvas.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/gui/WaitCursor.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

#include <memory>
#include <vector>

namespace DocumentTests {

// Dialogs answered from a script for the lifetime of the object.
struct Answers {
    std::shared_ptr<Gui::AnsweringDialogs> dialogs = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scoped{dialogs};
    Gui::AnsweringDialogs* operator->() const { return dialogs.get(); }
};

// Drops data on the window's canvas as a drag from elsewhere would, then lets the event loop
// bring what the drop leads to (a message, the Import question), which comes once the drop
// has finished.
inline void drop(MaskWindow& window, const QMimeData& data)
{
    // Qt hands a drop only to the widget that took the drag's entering.
    const QPoint at(100, 100);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas(window), &enter);
    QDropEvent event(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(canvas(window), &event);
    QCoreApplication::sendPostedEvents(&window);
}

// A white picture of w x h with a coloured square in its middle third.
inline PicturePtr shapePicture(std::int32_t w, std::int32_t h, Color shape = 0xFF0000)
{
    auto picture = Picture::create(w, h, White);
    for (std::int32_t y = h / 3; y < h - h / 3; ++y)
        for (std::int32_t x = w / 3; x < w - w / 3; ++x)
            picture->row(y)[x] = shape;
    return picture;
}

// Computes every icon's mask with the window's settings, so that none is left to recompute.
inline void computeMasks(MaskWindow& window)
{
    DocumentPictures::computeMasks(document(window));
}

// A picture in every icon, every mask computed, the document unchanged and nothing to undo.
inline void fillAndSettle(TestMaskWindow& window)
{
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        put(window, i, shapePicture(IconSizes[i], IconSizes[i]));
    computeMasks(window);
    document(window).markChanged(false);
}

// The icons' masks now, held so that no later mask can take their place in memory.
inline std::vector<PicturePtr> masks(const MaskWindow& window)
{
    std::vector<PicturePtr> out;
    for (const ImageItem& item : document(window).icons())
        out.push_back(item.mask());
    return out;
}

// For each icon whose mask is no longer the one in before: recomputed by the command, or left
// to recompute (which this does now).
inline std::vector<bool> recomputedSince(MaskWindow& window, const std::vector<PicturePtr>& before)
{
    computeMasks(window);
    std::vector<bool> out;
    for (std::size_t i = 0; i < document(window).icons().size(); ++i)
        out.push_back(document(window).icons()[i].mask() != before[i]);
    return out;
}

inline const std::vector<bool> AllSeven(7, true);
inline const std::vector<bool> NoneOfSeven(7, false);

} // namespace DocumentTests
