#pragma once
// Conversion between our Picture (0x00RRGGBB pixels with an optional grey mask, grey g =
// opacity 255 - g) and Qt's QImage. Qt pictures exist only in the Qt layers; this is where
// they meet ours. Both directions work on whole pixel rows.
#include "platform/pixels/Picture.h"

#include <QImage>

namespace Gui {

enum class MaskUse { Apply, Ignore };

// A picture as a QImage. Without a mask, or with MaskUse::Ignore: Format_RGB32, fully opaque.
// With its mask: Format_ARGB32, straight (not premultiplied) alpha = 255 - the mask's grey
// (its blue component, as in the PNG writer). An empty picture gives a null QImage.
QImage toQImage(const Picture& picture, MaskUse use = MaskUse::Apply);

// A QImage of any format as a picture. Colours are straight: premultiplied images are
// converted first. An image with an alpha channel gives a mask with grey = 255 - alpha, or
// with Transparency::OverWhite is flattened over white; one without gives no mask. A null
// image gives an empty (0 x 0) picture. Throws std::invalid_argument for an image with a side
// above Picture::MaxSide.
//
// An image of 32-bit pixels that nothing else shares (one moved in, fresh from a reader) is
// taken over: the picture's pixels are the image's own, made ours in place, with no second
// copy of a large picture. Any other image is converted a band of rows at a time.
PicturePtr toPicture(QImage image, Transparency transparency = Transparency::Mask);

} // namespace Gui
