/*
 * Copies a document's state for undo. An empty icon keeps its place as null, so indexes still
 * match the icons.
 */
#include "model/DocumentSnapshot.h"

DocumentSnapshot DocumentSnapshot::take(std::span<const PicturePtr> pictures, const SettingsState& settings)
{
    DocumentSnapshot snapshot;
    snapshot.images.reserve(pictures.size());
    for (const PicturePtr& picture : pictures)
        snapshot.images.push_back(picture ? picture->clone() : nullptr);
    snapshot.settings = settings;
    return snapshot;
}
