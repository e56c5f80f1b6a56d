#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// A colour 0x00RRGGBB: red in bits 16-23, green in bits 8-15, blue in bits 0-7.
using Color = std::uint32_t;

constexpr Color White = 0xFFFFFFu;
constexpr Color Black = 0x000000u;

constexpr int colorRed(Color c) noexcept
{
    return static_cast<int>((c >> 16) & 0xFFu);
}
constexpr int colorGreen(Color c) noexcept
{
    return static_cast<int>((c >> 8) & 0xFFu);
}
constexpr int colorBlue(Color c) noexcept
{
    return static_cast<int>(c & 0xFFu);
}
constexpr Color rgb(int r, int g, int b) noexcept
{
    return (static_cast<Color>(r & 0xFF) << 16) | (static_cast<Color>(g & 0xFF) << 8) | static_cast<Color>(b & 0xFF);
}
constexpr Color grey(int g) noexcept
{
    return rgb(g, g, g);
}

// The mask convention: a mask pixel of grey g means opacity 255 - g (black opaque, white fully
// transparent). The opacity (alpha) of a mask pixel, and the mask pixel of an opacity 0..255.
constexpr std::uint8_t maskOpacity(Color maskPixel) noexcept
{
    return static_cast<std::uint8_t>(255 - colorBlue(maskPixel));
}
constexpr Color maskFromOpacity(int opacity) noexcept
{
    return grey(255 - opacity);
}

// A colour of opacity 0..255 laid over white: each channel mixed with white by the opacity, so
// that a fully transparent pixel becomes white whatever colour it carried. The one rule by which
// a picture's own transparency is flattened.
constexpr Color overWhite(Color c, int opacity) noexcept
{
    const auto over = [opacity](int v) { return (v * opacity + 255 * (255 - opacity) + 127) / 255; };
    return opacity == 255 ? (c & 0xFFFFFFu) : rgb(over(colorRed(c)), over(colorGreen(c)), over(colorBlue(c)));
}

// What a reader makes of a picture's own transparency: a mask, or the picture flattened over
// white (overWhite), opaque and without a mask.
enum class Transparency { Mask, OverWhite };

// Makes a row of pixels that carry their opacity in the top byte (0xAARRGGBB, straight alpha,
// as decoders write them) a row of a picture: each opacity goes into the mask row, or, without
// a mask row, each pixel is flattened over white.
void separateOpacity(Color* row, Color* maskRow, std::size_t width) noexcept;

class Picture;
// Pictures are shared: whoever holds a PicturePtr sees the same pixels.
using PicturePtr = std::shared_ptr<Picture>;

// A 32-bit picture of width x height pixels with an optional mask picture of the same size.
// Its mask follows the mask convention above (maskOpacity).
// Rows are contiguous; row(y) gives direct access for loops over pixels.
//
// Pixels are shared copy-on-write: a clone (or a copy of the object) holds the same pixel
// block as its source until one of them writes, and costs nothing until then. Everything that
// writes detaches first, so that the other side never sees it: the non-const row() and data(),
// setPixel, fill, floodFill and drawing into the picture. Read through a const picture (or a
// const reference) wherever nothing is written, so that reading never makes a copy. A pointer
// from the non-const row() or data() is for writing now: it stays this picture's only while
// no clone is taken of it.
class Picture {
    struct ForOverwrite {};

public:
    // Largest side a picture may have; keeps width * height * 4 far from overflow.
    static constexpr std::int32_t MaxSide = 32768;

    // A new picture is white. Throws std::invalid_argument for a negative or oversize side.
    Picture(std::int32_t width, std::int32_t height);
    Picture(std::int32_t width, std::int32_t height, Color fill);
    // For the class itself and createForOverwrite: the pixels are left unset.
    Picture(std::int32_t width, std::int32_t height, ForOverwrite);

    static PicturePtr create(std::int32_t width, std::int32_t height);
    static PicturePtr create(std::int32_t width, std::int32_t height, Color fill);
    // A picture whose pixels are left as memory gives them, not filled: for a caller that
    // writes every pixel next (a decoder, scaling, a mask computation). Reading a pixel before
    // it is written gives an undefined colour.
    static PicturePtr createForOverwrite(std::int32_t width, std::int32_t height);
    // A picture over a block of pixels made elsewhere (a decoder's own image, taken over rather
    // than copied): width * height pixels 0x00RRGGBB, row after row, released through the
    // block's deleter once no picture shares it. Throws std::invalid_argument for a negative or
    // oversize side, or for no block where there are pixels.
    static PicturePtr adopt(std::int32_t width, std::int32_t height, std::shared_ptr<Color[]> pixels);

    std::int32_t width() const noexcept { return m_width; }
    std::int32_t height() const noexcept { return m_height; }
    bool isEmpty() const noexcept { return m_width == 0 || m_height == 0; }

    // Writing access: the pixels become this picture's own first.
    Color* row(std::int32_t y)
    {
        detach();
        return m_pixels.get() + static_cast<std::size_t>(y) * m_width;
    }
    const Color* row(std::int32_t y) const noexcept { return m_pixels.get() + static_cast<std::size_t>(y) * m_width; }
    Color* data()
    {
        detach();
        return m_pixels.get();
    }
    const Color* data() const noexcept { return m_pixels.get(); }

    // True when the two pictures hold one pixel block (a clone and its source, until either
    // writes).
    bool sharesPixelsWith(const Picture& other) const noexcept
    {
        return m_pixels != nullptr && m_pixels == other.m_pixels;
    }
    // Takes the pixels of source, shared until either side writes; the mask stays. Throws
    // std::invalid_argument when the sizes differ.
    void sharePixelsOf(const Picture& source);

    // Checked pixel access: a position outside the picture throws std::out_of_range.
    Color pixel(std::int32_t x, std::int32_t y) const;
    void setPixel(std::int32_t x, std::int32_t y, Color color);
    bool contains(std::int32_t x, std::int32_t y) const noexcept
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height;
    }

    void fill(Color color);

    // Paints the 4-connected region of the start pixel's exact colour with color.
    // A start outside the picture does nothing.
    void floodFill(std::int32_t x, std::int32_t y, Color color);

    // The mask, or null when the picture has none.
    const PicturePtr& mask() const noexcept { return m_mask; }
    // The mask, made (black, fully opaque) when the picture has none.
    const PicturePtr& ensureMask();
    // Sets or removes the mask; a mask of another size throws std::invalid_argument.
    void setMask(PicturePtr mask);
    void removeMask() noexcept { m_mask.reset(); }

    // Draws source with its top-left corner at (x, y), unscaled, clipped to this picture.
    // Where source has a mask, it is blended over this picture by the mask's opacity.
    void drawPicture(const Picture& source, std::int32_t x, std::int32_t y);
    // Draws source scaled to width x height at (x, y) (see scaled()), clipped.
    void drawPicture(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

    // A copy: size, pixels and a copy of the mask, if any, each shared with this picture until
    // one side writes.
    PicturePtr clone() const;

    // Same size, same pixels, and equal masks (both absent or equal pictures).
    bool operator==(const Picture& other) const;

private:
    using Pixels = std::shared_ptr<Color[]>;

    static Pixels allocatePixels(std::size_t count);
    std::size_t pixelCount() const noexcept
    {
        return static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height);
    }
    // Makes the pixels this picture's own: copied when another picture shares them.
    void detach()
    {
        if (m_pixels.use_count() > 1)
            copyPixels();
    }
    void copyPixels();

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    Pixels m_pixels; // null when the picture has no pixels
    PicturePtr m_mask;
};

// Smooth scaling of a picture (and of its mask, if any) to width x height: along each axis an
// area average when shrinking and bilinear interpolation when growing. A picture scaled to
// its own size is its clone, sharing its pixels until one side writes. Throws
// std::invalid_argument for a negative or oversize size.
PicturePtr scaled(const Picture& source, std::int32_t width, std::int32_t height);

struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The picture scaled to each of the sizes, in order: the same pictures as scaled() gives for
// each size, made in one pass over the source and its mask, which takes each source row apart
// once for all of them (a large picture goes in bands side by side: a row where two bands meet
// once in each) and keeps little more than a row of each result in the making. Throws
// std::invalid_argument for a negative or oversize size.
std::vector<PicturePtr> scaledToSizes(const Picture& source, std::span<const PictureSize> sizes);

// The lightness of a colour, (max(R, G, B) + min(R, G, B)) / 2, rounded by toInt32.
int lightness(Color c) noexcept;
