#pragma once
#include "platform/pixels/Picture.h"

#include <cstdint>
#include <optional>

// Fitting an incoming picture to an icon: whether to take it as it is, ask the user or fit it
// as the preferences say, and the fitting itself. Offsets and drawn sizes are rounded to the
// nearest pixel, so a picture scaled to fill a side fills all of it.
namespace PictureFitting {

// Where the source is drawn in the target, and at what size.
struct Placement {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    bool operator==(const Placement&) const = default;
};

// Scale and centre: the whole source w x h, its proportions kept, as large as the target
// W x H allows, centred across the other side. A wider source fills the width, any other the
// height; a drawn side is at least one pixel.
Placement proportional(std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H);
// Centre alone: the source at its own size, centred; a larger source gets negative offsets and
// is cut off on both sides.
Placement centred(std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H);

// A new picture of exactly width x height made from source:
// - scale and centre: the proportional placement on white;
// - scale alone: the source stretched smoothly to the size;
// - centre alone: the source at its own size, centred on white;
// - neither: the source at its own size at the top-left corner on white.
// Whatever the source does not cover is white; the result has no mask (a source's own
// transparency is flattened over white).
PicturePtr resizePicture(const Picture& source, bool scale, bool centre, std::int32_t width, std::int32_t height);

// Flattens the picture's own transparency over white and removes its mask: a pixel of
// opacity a becomes its colour mixed with white by a, so a fully transparent pixel becomes
// white whatever colour it carried. A picture without a mask is left as it is.
void flattenOverWhite(Picture& picture);

// What decides how an incoming picture is fitted.
struct Preferences {
    bool alwaysAsk = true; // ask when the size is wrong
    bool scale = true;     // how to fit without asking
    bool centre = true;
    bool autoScale = false; // fill the smaller icons afterwards
};

// Icons at least this wide take the auto scale preference also when a picture of the wrong
// size is fitted without asking; narrower ones never auto scale on that road.
inline constexpr std::int32_t AutoScaleFromWidth = 128;

enum class Road {
    AsIs, // the size is right: the picture is taken unchanged
    Ask,  // the size is wrong and the user is asked how to fit it
    Fit,  // the size is wrong and it is fitted with scale and centre
};

struct Decision {
    Road road = Road::AsIs;
    bool scale = false;
    bool centre = false;
    // Whether the smaller icons are filled afterwards; nothing when the caller's answer stands
    // (and, on the Ask road, until the user has answered).
    std::optional<bool> autoScale;
};

// The decision for a picture of w x h going into an icon of W x H.
Decision decide(std::int32_t w, std::int32_t h, std::int32_t W, std::int32_t H, const Preferences& preferences);

} // namespace PictureFitting
