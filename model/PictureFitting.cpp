/*
 * Chooses how an incoming picture is brought to an icon's size and does the pixel work. decide
 * only compares sizes and preferences; resizePicture carries out a fit, taking its offsets from
 * proportional or centred and drawing onto a new white canvas. Stretching skips the canvas, so
 * that path flattens its own result.
 */
#include "model/PictureFitting.h"

#include "platform/base/Rounding.h"

#include <algorithm>

namespace PictureFitting {

Placement proportional(std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H)
{
    const double sw = w, sh = h, tw = W, th = H;
    double dw = 0, dh = 0;
    Placement p;
    // Equal sides take the else branch. A 200 x 100 source into 32 x 32 gives dw = 32, dh = 100 *
    // (32 / 200) = 16 and y = 8.
    if (h < w) {
        dw = tw;
        dh = sh * (tw / sw);
        p.y = toInt32((th - dh) / 2);
    } else {
        dw = sw * (th / sh);
        dh = th;
        p.x = toInt32((tw - dw) / 2);
    }
    // A very thin source could round to nothing: 1000 x 1 into 32 x 32 gives a height of 0.032,
    // which is raised to 1.
    p.width = std::max(1, toInt32(dw));
    p.height = std::max(1, toInt32(dh));
    return p;
}

Placement centred(std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H)
{
    // Subtracting as doubles avoids integer overflow; an odd gap rounds away from zero, so 16 in
    // 33 starts at 9.
    return {toInt32((static_cast<double>(W) - w) / 2), toInt32((static_cast<double>(H) - h) / 2), w, h};
}

PicturePtr resizePicture(const Picture& source, bool scale, bool centre, std::int32_t width, std::int32_t height)
{
    if (scale && !centre) {
        PicturePtr stretched = scaled(source, width, height);
        flattenOverWhite(*stretched);
        return stretched;
    }
    PicturePtr target = Picture::create(width, height, White);
    if (source.isEmpty())
        return target;
    if (scale) {
        const Placement p = proportional(source.width(), source.height(), width, height);
        target->drawPicture(source, p.x, p.y, p.width, p.height);
    } else if (centre) {
        const Placement p = centred(source.width(), source.height(), width, height);
        target->drawPicture(source, p.x, p.y);
    } else {
        target->drawPicture(source, 0, 0);
    }
    return target;
}

void flattenOverWhite(Picture& picture)
{
    const Picture* mask = picture.mask().get();
    if (!mask)
        return;
    const std::int32_t w = picture.width();
    for (std::int32_t y = 0; y < picture.height(); ++y) {
        Color* p = picture.row(y);
        const Color* m = mask->row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            const int a = maskOpacity(m[x]);
            // Fully opaque pixels are already right and keep their exact colour.
            if (a != 255)
                p[x] = overWhite(p[x], a);
        }
    }
    picture.removeMask();
}

Decision decide(std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H, const Preferences& preferences)
{
    // Tested before alwaysAsk, so a picture of the right size never causes a question.
    if (w == W && h == H)
        return {Road::AsIs, false, false, preferences.autoScale};
    if (preferences.alwaysAsk)
        return {Road::Ask, false, false, std::nullopt};
    Decision d{Road::Fit, preferences.scale, preferences.centre, std::nullopt};
    if (W >= AutoScaleFromWidth)
        d.autoScale = preferences.autoScale;
    return d;
}

} // namespace PictureFitting
