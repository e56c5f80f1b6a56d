/*
 * Takes one incoming picture through flattening, the decision and, if needed, the user's answer,
 * and returns what is to be stored.
 */
#include "model/PictureInput.h"

namespace PictureInput {

std::optional<Fitted> fit(View& view, const PicturePtr& picture, std::int32_t width, std::int32_t height)
{
    // Comes first because the AsIs road hands back this same object, which must already be without
    // a mask. The caller's picture stays flattened even if the user cancels.
    PictureFitting::flattenOverWhite(*picture);
    const PictureFitting::Preferences preferences = view.fittingPreferences();
    const PictureFitting::Decision decision = PictureFitting::decide(picture->width(), picture->height(), width, height,
                                                                     preferences);
    switch (decision.road) {
    case PictureFitting::Road::AsIs:
        return Fitted{picture, decision.autoScale.value_or(false)};
    case PictureFitting::Road::Fit:
        return Fitted{PictureFitting::resizePicture(*picture, decision.scale, decision.centre, width, height),
                      decision.autoScale.value_or(false)};
    case PictureFitting::Road::Ask:
        break;
    }
    // Only the Ask road gets here; the answer then replaces the preferences entirely.
    const std::optional<FitAnswer> answer = view.askHowToFit(preferences.autoScale);
    if (!answer)
        return std::nullopt;
    return Fitted{PictureFitting::resizePicture(*picture, answer->scale, answer->centre, width, height),
                  answer->autoScale};
}

} // namespace PictureInput
