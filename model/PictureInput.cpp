#include "model/PictureInput.h"

namespace PictureInput {

void Document::autoScaleIcons()
{
    if (ImageItem* icon = currentIcon())
        scaleSmallerIcons(icons(), static_cast<std::size_t>(icon->index()));
}

PicturePtr fit(Document& document, const PicturePtr& picture, std::int32_t width, std::int32_t height, bool& autoScale)
{
    PictureFitting::flattenOverWhite(*picture);
    const PictureFitting::Preferences preferences = document.fittingPreferences();
    const PictureFitting::Decision decision =
        PictureFitting::decide(picture->width(), picture->height(), width, height, preferences);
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
    const std::optional<FitAnswer> answer = document.askHowToFit(preferences.autoScale);
    if (!answer)
        return nullptr;
    autoScale = answer->autoScale;
    return PictureFitting::resizePicture(*picture, answer->scale, answer->centre, width, height);
}

bool store(Document& document, const PicturePtr& picture, bool& autoScale, bool undoSnapshot)
{
    ImageItem* icon = document.currentIcon();
    if (!picture || picture->isEmpty() || !icon)
        return false;
    const PicturePtr fitted = fit(document, picture, icon->width(), icon->height(), autoScale);
    if (!fitted)
        return false;
    if (undoSnapshot)
        document.saveUndo();
    icon->setImage(fitted);
    return true;
}

bool take(Document& document, const PicturePtr& picture, const Entry& entry)
{
    bool autoScale = false;
    if (!store(document, picture, autoScale, entry.undoSnapshot))
        return false;
    if (autoScale)
        document.autoScaleIcons();
    if (entry.repaint)
        document.repaint();
    if (entry.markChanged)
        document.markChanged();
    return true;
}

void scaleSmallerIcons(Icons& icons, std::size_t current)
{
    if (current >= icons.size())
        return;
    const PicturePtr source = icons[current]->image();
    if (!source)
        return;
    for (std::size_t i = current + 1; i < icons.size(); ++i)
        icons[i]->setImage(scaled(*source, icons[i]->width(), icons[i]->height()));
}

} // namespace PictureInput
