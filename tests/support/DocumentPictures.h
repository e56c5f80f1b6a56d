#pragma once
// Putting pictures into a document's icons in tests, through the document's own road: as a
// picture file opened from outside (PictureInput::OpenDocument) arrives, with no undo snapshot
// and no change mark, the document announcing the new picture. A picture of the icon's size is
// stored as it is, a picture of another size drawn at its size into the top-left corner of the
// icon on white (a fit that neither scales nor centres); give one without a mask of its own
// (its transparency would be flattened over white).
#include "model/Document.h"
#include "model/PictureInput.h"

#include <cstddef>
#include <stdexcept>

namespace DocumentPictures {

// Fits without asking, neither scaling nor centring, and fills no smaller icon.
class AsIs : public PictureInput::View {
public:
    PictureFitting::Preferences fittingPreferences() const override { return {false, false, false, false}; }
    std::optional<PictureInput::FitAnswer> askHowToFit(bool) override
    {
        throw std::logic_error("the preferences say not to ask");
    }
};

inline void put(Document& document, std::size_t index, const PicturePtr& picture)
{
    AsIs view;
    if (!document.takePicture(index, picture, PictureInput::OpenDocument, view))
        throw std::logic_error("the test picture was not stored");
}

// The background pass over every icon: each mask out of date is computed.
inline void computeMasks(Document& document)
{
    for (int i = 0; i < IconCount; ++i)
        document.updateNextIcon();
}

} // namespace DocumentPictures
