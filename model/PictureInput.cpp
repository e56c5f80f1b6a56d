#include "model/PictureInput.h"

#include "model/Document.h"

namespace PictureInput {

void View::autoScaleIcons(Document& document, std::size_t index)
{
    document.scaleSmallerIcons(index);
}

PicturePtr fit(View& view, const PicturePtr& picture, std::int32_t width, std::int32_t height, bool& autoScale)
{
    PictureFitting::flattenOverWhite(*picture);
    const PictureFitting::Preferences preferences = view.fittingPreferences();
    const PictureFitting::Decision decision = PictureFitting::decide(picture->width(), picture->height(), width, height,
                                                                     preferences);
    switch (decision.road) {
    case PictureFitting::Road::AsIs:
        autoScale = *decision.autoScale;
        return picture;
    case PictureFitting::Road::Fit:
        if (decision.autoScale)
            autoScale = *decision.autoScale;
        return PictureFitting::resizePicture(*picture, decision.scale, decision.centre, width, height);
    case PictureFitting::Road::Ask:
        break;
    }
    const std::optional<FitAnswer> answer = view.askHowToFit(preferences.autoScale);
    if (!answer)
        return nullptr;
    autoScale = answer->autoScale;
    return PictureFitting::resizePicture(*picture, answer->scale, answer->centre, width, height);
}

} // namespace PictureInput
