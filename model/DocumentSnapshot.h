#pragma once
#include "imaging/MaskSettings.h"
#include "platform/pixels/Picture.h"

#include <span>
#include <vector>

// One moment of a document for undo: its own copy of every icon's working picture, in icon
// order (null for an empty icon), and the four mask settings. Nothing derived is kept (masks,
// previews and near-white pictures are made again from the working pictures), and nothing
// the document holds is shared: later changes to the document leave the snapshot as it was.
struct DocumentSnapshot {
    std::vector<PicturePtr> images;
    SettingsState settings;

    // The snapshot of these working pictures and settings; every picture is copied.
    static DocumentSnapshot take(std::span<const PicturePtr> pictures, const SettingsState& settings);
};
