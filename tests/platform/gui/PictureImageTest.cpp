/*
 * Checks the conversions between pictures and Qt images in both directions. Pictures drawn as rows
 * of letters go through toQImage and back through toPicture, and are compared by pixel, by mask
 * and as a whole. A mask's grey is the reverse of an image's alpha: alpha is 255 minus grey. The
 * last test also compares the address of the pixels, to tell an image taken over from one copied.
 */
#include "platform/gui/PictureImage.h"

#include "support/GuiTestApp.h"
#include "support/PixelArt.h"

namespace {

using PixelArt::picture;

// In the art '.' is white, '#' black and digits are greys: '5' is 128, '9' is 230. The round trip
// must keep even the colours under fully transparent pixels, which a premultiplied format would
// lose.
TEST(PictureImage, APictureWithMaskRoundTripsThroughStraightAlpha)
{
    auto pic = picture({"r.#b", "g45n"});
    pic->setMask(picture({"#..9", "0#5."}));
    const QImage image = Gui::toQImage(*pic);
    ASSERT_EQ(image.format(), QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(4, 2));
    EXPECT_EQ(image.pixel(0, 0), qRgba(255, 0, 0, 255));       // black mask: opaque
    EXPECT_EQ(image.pixel(1, 0), qRgba(255, 255, 255, 0));     // white mask: transparent, colour kept
    EXPECT_EQ(image.pixel(3, 0), qRgba(0, 0, 255, 255 - 230)); // straight, not premultiplied
    EXPECT_EQ(image.pixel(2, 1), qRgba(128, 128, 128, 255 - 128));

    const PicturePtr back = Gui::toPicture(image);
    EXPECT_EQ(PixelArt::art(*back), PixelArt::art(*pic));
    ASSERT_NE(back->mask(), nullptr);
    EXPECT_EQ(PixelArt::art(*back->mask()), PixelArt::art(*pic->mask()));
    EXPECT_TRUE(*back == *pic);
}

TEST(PictureImage, APictureWithoutMaskIsOpaqueAndComesBackWithoutOne)
{
    auto pic = picture({"r.", "#b", "gn"});
    // The mask is made to be ignored: the image must be RGB32 in spite of it. It is removed before
    // the next conversion, which by default would turn it into alpha.
    pic->ensureMask();
    const QImage ignoring = Gui::toQImage(*pic, Gui::MaskUse::Ignore);
    EXPECT_EQ(ignoring.format(), QImage::Format_RGB32);
    pic->removeMask();
    const QImage image = Gui::toQImage(*pic);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 255));
    const PicturePtr back = Gui::toPicture(image);
    EXPECT_EQ(back->mask(), nullptr);
    EXPECT_TRUE(*back == *pic);
    // Empty goes to empty both ways: a picture of no size gives a null image, and a null image
    // gives a picture without pixels, not a null pointer.
    EXPECT_TRUE(Gui::toQImage(*Picture::create(0, 0)).isNull());
    EXPECT_TRUE(Gui::toPicture(QImage())->isEmpty());
}

TEST(PictureImage, OtherFormatsAreReadRowByRow)
{
    // Three bytes a pixel and an odd width: rows are padded, so they must be read as rows.
    QImage rgb(3, 2, QImage::Format_RGB888);
    // A row holds 3 x 3 = 9 bytes of pixels but takes 12, so reading straight on would go wrong
    // from the second row.
    const QRgb colours[2][3] = {{qRgb(1, 2, 3), qRgb(40, 50, 60), qRgb(255, 0, 128)},
                                {qRgb(7, 8, 9), qRgb(0, 0, 0), qRgb(250, 251, 252)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            rgb.setPixel(x, y, colours[y][x]);
    const PicturePtr fromRgb = Gui::toPicture(rgb);
    EXPECT_EQ(fromRgb->mask(), nullptr);
    // qRgb sets the top byte to 255, which a picture's pixel does not carry, so it is cut off
    // before comparing.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(fromRgb->pixel(x, y), colours[y][x] & 0xFFFFFFu) << x << "," << y;

    // Premultiplied pixels come back straight.
    QImage pre(1, 1, QImage::Format_ARGB32_Premultiplied);
    pre.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
    const PicturePtr fromPre = Gui::toPicture(pre);
    ASSERT_NE(fromPre->mask(), nullptr);
    EXPECT_EQ(fromPre->mask()->pixel(0, 0), grey(127));
    // Premultiplying rounds: 200 * 128 / 255 is stored as 100, and 100 * 255 / 128 comes back as
    // 199, hence the margin of 2.
    EXPECT_NEAR(colorRed(fromPre->pixel(0, 0)), 200, 2);
    EXPECT_NEAR(colorGreen(fromPre->pixel(0, 0)), 100, 2);
    EXPECT_NEAR(colorBlue(fromPre->pixel(0, 0)), 50, 2);
}

// A 32-bit image that nothing else shares becomes the picture without a copy: its pixels are
// the picture's, made ours in place. An image the caller still holds is left as it was.
TEST(PictureImage, AnImageOfItsOwnIsTakenOverAndASharedOneLeftAlone)
{
    const auto image = [](QImage::Format format) {
        QImage made(3, 2, format);
        made.fill(Qt::white);
        made.setPixel(0, 0, qRgb(10, 20, 30));
        const QRgb half = qRgba(200, 100, 50, 128);
        made.setPixel(1, 0,
                      format == QImage::Format_RGB32                  ? qRgb(1, 2, 3)
                      : format == QImage::Format_ARGB32_Premultiplied ? qPremultiply(half)
                                                                      : half);
        made.setPixel(2, 1, format == QImage::Format_RGB32 ? qRgb(4, 5, 6) : 0u);
        return made;
    };
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const Transparency transparency : {Transparency::Mask, Transparency::OverWhite}) {
            SCOPED_TRACE(std::to_string(format) + (transparency == Transparency::Mask ? " mask" : " over white"));
            const bool alpha = format != QImage::Format_RGB32;
            QImage own = image(format);
            // Noted before the move, after which own can no longer be asked; the address is
            // compared, not read through.
            const auto* bits = reinterpret_cast<const Color*>(own.constBits());
            const PicturePtr taken = Gui::toPicture(std::move(own), transparency);

            const QImage held = image(format);
            // A deep copy: a plain one would share its pixels with held, so a write straight into
            // them would alter both and go unseen.
            const QImage before = held.copy();
            const PicturePtr copied = Gui::toPicture(held, transparency);
            EXPECT_EQ(held, before);
            EXPECT_NE(copied->data(), reinterpret_cast<const Color*>(held.constBits()));

            if (format != QImage::Format_ARGB32_Premultiplied) {
                EXPECT_EQ(std::as_const(*taken).data(), bits);
            }
            EXPECT_TRUE(*taken == *copied);
            ASSERT_EQ(taken->mask() != nullptr, alpha && transparency == Transparency::Mask);
            EXPECT_EQ(taken->pixel(0, 0), rgb(10, 20, 30));
            EXPECT_EQ(taken->pixel(0, 1), White);
            if (!alpha) {
                EXPECT_EQ(taken->pixel(1, 0), rgb(1, 2, 3));
                EXPECT_EQ(taken->pixel(2, 1), rgb(4, 5, 6));
            } else if (taken->mask()) {
                EXPECT_EQ(taken->mask()->pixel(1, 0), grey(127));
                EXPECT_EQ(taken->mask()->pixel(2, 1), White);
                EXPECT_NEAR(colorRed(taken->pixel(1, 0)), 200, 2);
            } else {
                EXPECT_EQ(taken->pixel(2, 1), White);
                // For red this is (25600 + 32385) / 255 = 227, and for blue 152.
                EXPECT_NEAR(colorRed(taken->pixel(1, 0)), (200 * 128 + 255 * 127) / 255, 2);
                EXPECT_NEAR(colorBlue(taken->pixel(1, 0)), (50 * 128 + 255 * 127) / 255, 2);
            }
        }
    }
}

} // namespace
