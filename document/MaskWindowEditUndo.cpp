#include "document/MaskWindow.h"

#include "model/DocumentSnapshot.h"
#include "platform/gui/WaitCursor.h"

// One level of undo over the whole document: the snapshots the window takes before a change
// and Edit > Undo, which swaps the document with the last snapshot.

namespace {

// A snapshot of a document window: its own copies of the seven working pictures and the four
// settings. It refers to its window without owning it; the window owns its undo stack, and
// the stack its snapshots, so a snapshot never outlives its window.
class MaskWindowUndo : public UndoObject {
public:
    // A negative transparency takes the one the window's canvas holds.
    MaskWindowUndo(MaskWindow& window, std::int32_t transparency) : mw(&window)
    {
        std::vector<PicturePtr> pictures;
        pictures.reserve(window.images.size());
        for (const auto& item : window.images)
            pictures.push_back(item->image());
        SettingsState settings = window.currentSettings();
        if (transparency >= 0)
            settings.transparency = transparency;
        state = DocumentSnapshot::take(pictures, settings);
    }

    // Puts the snapshot's pictures into the icons (its own copies: the snapshot is spent) and
    // its settings into the controls with snapshots held back, then repaints. The document
    // counts as changed when a picture was stored or emptied.
    void undo() override
    {
        bool picturesTouched = false;
        for (std::size_t i = 0; i < mw->images.size(); ++i) {
            ImageItem& item = *mw->images[i];
            const PicturePtr picture = i < state.images.size() ? state.images[i] : nullptr;
            picturesTouched = picturesTouched || picture || item.hasData();
            item.setImage(picture);
        }
        mw->setInhibitUpdates(true);
        mw->setTransparency(state.settings.transparency);
        mw->setCurrentDepthSetting(state.settings.depth);
        mw->setConverter(state.settings.converter);
        mw->setFill(state.settings.fill);
        mw->setInhibitUpdates(false);
        if (picturesTouched)
            mw->makeDirty(true);
        mw->update();
    }

private:
    MaskWindow* mw;
    DocumentSnapshot state;
};

} // namespace

void MaskWindow::saveUndo(std::int32_t transparency)
{
    if (inhibitUpdates)
        return;
    iconUndoList.push(std::make_unique<MaskWindowUndo>(*this, transparency));
}

bool MaskWindow::_EditUndo_Action()
{
    if (!iconUndoList.isUndoAvailable())
        return true;
    gui::WaitCursor::Scope wait;
    // Taken directly, not through saveUndo: the state now shown, whatever inhibitUpdates says.
    iconUndoList.undoWith(std::make_unique<MaskWindowUndo>(*this, -1));
    return true;
}
