/*
 * Holds a picture's pixels and optional mask, and fills, draws, compares and resizes them. Pixel
 * memory is reference counted and may belong to several pictures at once, so a writer must first
 * have memory of its own: copyPixels makes a copy, while fill just takes a new block. A mask is
 * itself a Picture of the same size, whose pixels drawPicture turns into opacities. Resizing goes
 * through resample, which handles one layer of pixels at a time; scaled runs it for the picture
 * and again for its mask.
 */
#include "Picture.h"

#include "FloodFill.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

void checkSize(std::int32_t width, std::int32_t height)
{
    if (width < 0 || height < 0 || width > Picture::MaxSide || height > Picture::MaxSide)
        throw std::invalid_argument("picture size out of range: " + std::to_string(width) + " x " +
                                    std::to_string(height));
}

// One destination sample of a 1-D resampling: a run of source indexes with their weights.
struct Tap {
    // The weights belong to consecutive samples from first onwards: weights[k] is for sample first
    // + k.
    std::int32_t first = 0;
    std::vector<float> weights;
};

// Weights for resampling `from` samples to `to` samples: area average when shrinking,
// bilinear (pixel centres aligned, edges clamped) when growing.
std::vector<Tap> makeTaps(std::int32_t from, std::int32_t to)
{
    // Neither count may be 0, since the ratio divides by one and the clamping needs a last sample;
    // resample returns early for empty pictures.
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    const double ratio = static_cast<double>(from) / to;
    for (std::int32_t d = 0; d < to; ++d) {
        Tap& tap = taps[static_cast<std::size_t>(d)];
        if (from > to) {
            // Destination sample d covers the stretch from lo to hi of the source, and each source
            // sample counts by its share of it. From 5 to 2 samples the ratio is 2.5: d = 0 covers
            // 0 to 2.5, so samples 0, 1 and 2 get 0.4, 0.4 and 0.2.
            const double lo = d * ratio;
            const double hi = (d + 1) * ratio;
            const auto first = static_cast<std::int32_t>(std::floor(lo));
            // The bound of from - 1 keeps a hi that rounding pushed just above the source size
            // from reaching one sample too far.
            const auto last = std::min(from - 1, static_cast<std::int32_t>(std::ceil(hi)) - 1);
            tap.first = first;
            for (std::int32_t s = first; s <= last; ++s) {
                const double cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                tap.weights.push_back(static_cast<float>(cover / ratio));
            }
        } else {
            // From 2 to 4 samples the ratio is 0.5: d = 0 has its centre at -0.25 and takes sample
            // 0 alone, while d = 1 lies at 0.25 and mixes samples 0 and 1 by 0.75 and 0.25. Equal
            // sizes give whole centres, so the samples pass unchanged.
            const double centre = (d + 0.5) * ratio - 0.5;
            auto i0 = static_cast<std::int32_t>(std::floor(centre));
            const double f = centre - i0;
            if (i0 < 0) {
                tap.first = 0;
                tap.weights = {1.0f};
            } else if (i0 >= from - 1) {
                tap.first = from - 1;
                tap.weights = {1.0f};
            } else {
                tap.first = i0;
                tap.weights = {static_cast<float>(1.0 - f), static_cast<float>(f)};
            }
        }
    }
    return taps;
}

inline Color packRounded(float r, float g, float b) noexcept
{
    // Adding 0.5 before the cut rounds to nearest, so 99.6 becomes 100; the clamp catches sums
    // that leave the range through float error.
    auto q = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
    return rgb(q(r), q(g), q(b));
}

// Resamples the pixels of one picture (no mask) into a new picture of width x height.
PicturePtr resample(const Picture& src, std::int32_t width, std::int32_t height)
{
    auto out = Picture::createForOverwrite(width, height);
    if (out->isEmpty())
        return out;
    if (src.isEmpty()) {
        out->fill(White);
        return out;
    }
    // The weights depend only on the column or the row, so they are worked out once per axis. The
    // sums stay in floats between the two passes and are rounded once, at the end.
    const auto xTaps = makeTaps(src.width(), width);
    const auto yTaps = makeTaps(src.height(), height);

    // Horizontal pass into a float buffer of width x src.height, three channels.
    std::vector<float> mid(static_cast<std::size_t>(width) * src.height() * 3);
    for (std::int32_t y = 0; y < src.height(); ++y) {
        const Color* in = src.row(y);
        float* m = mid.data() + static_cast<std::size_t>(y) * width * 3;
        for (std::int32_t x = 0; x < width; ++x) {
            const Tap& tap = xTaps[static_cast<std::size_t>(x)];
            float r = 0, g = 0, b = 0;
            for (std::size_t k = 0; k < tap.weights.size(); ++k) {
                const Color c = in[tap.first + static_cast<std::int32_t>(k)];
                const float w = tap.weights[k];
                r += w * colorRed(c);
                g += w * colorGreen(c);
                b += w * colorBlue(c);
            }
            m[x * 3] = r;
            m[x * 3 + 1] = g;
            m[x * 3 + 2] = b;
        }
    }
    // Vertical pass, row by row of the output.
    std::vector<float> acc(static_cast<std::size_t>(width) * 3);
    // Adds up whole source rows, each times its weight, so that memory is read in order instead of
    // column by column.
    for (std::int32_t y = 0; y < height; ++y) {
        const Tap& tap = yTaps[static_cast<std::size_t>(y)];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (std::size_t k = 0; k < tap.weights.size(); ++k) {
            const float w = tap.weights[k];
            const float* m =
                mid.data() + static_cast<std::size_t>(tap.first + static_cast<std::int32_t>(k)) * width * 3;
            for (std::size_t i = 0; i < acc.size(); ++i)
                acc[i] += w * m[i];
        }
        Color* o = out->row(y);
        for (std::int32_t x = 0; x < width; ++x)
            o[x] = packRounded(acc[x * 3], acc[x * 3 + 1], acc[x * 3 + 2]);
    }
    return out;
}

} // namespace

Picture::Picture(std::int32_t width, std::int32_t height) : Picture(width, height, White) {}

// The other constructors build on the ForOverwrite one, which checks the size and allocates but
// leaves the pixel values unset.
Picture::Picture(std::int32_t width, std::int32_t height, Color fill) : Picture(width, height, ForOverwrite{})
{
    std::fill_n(m_pixels.get(), pixelCount(), fill);
}

Picture::Picture(std::int32_t width, std::int32_t height, ForOverwrite)
{
    // Checked before pixelCount() is used, so a negative or too large side never reaches the
    // allocation.
    checkSize(width, height);
    m_width = width;
    m_height = height;
    m_pixels = allocatePixels(pixelCount());
}

Picture::Pixels Picture::allocatePixels(std::size_t count)
{
    if (count == 0)
        return nullptr;
    // The values are not initialised: whoever asks for the memory must write every pixel before
    // one is read.
    return Pixels(new Color[count]);
}

void Picture::copyPixels()
{
    // The new block is complete before m_pixels changes, so a failed allocation leaves the picture
    // as it was.
    Pixels own = allocatePixels(pixelCount());
    std::copy_n(m_pixels.get(), pixelCount(), own.get());
    m_pixels = std::move(own);
}

void Picture::sharePixelsOf(const Picture& source)
{
    // Neither picture keeps a separate record of the block's size, so equal sides are what keeps
    // later row accesses inside it. The mask is not shared here.
    if (source.m_width != m_width || source.m_height != m_height)
        throw std::invalid_argument("pixels can be shared only between pictures of one size");
    m_pixels = source.m_pixels;
}

PicturePtr Picture::create(std::int32_t width, std::int32_t height)
{
    return std::make_shared<Picture>(width, height);
}

PicturePtr Picture::create(std::int32_t width, std::int32_t height, Color fill)
{
    return std::make_shared<Picture>(width, height, fill);
}

PicturePtr Picture::createForOverwrite(std::int32_t width, std::int32_t height)
{
    return std::make_shared<Picture>(width, height, ForOverwrite{});
}

Color Picture::pixel(std::int32_t x, std::int32_t y) const
{
    if (!contains(x, y))
        throw std::out_of_range("pixel position outside the picture");
    return row(y)[x];
}

void Picture::setPixel(std::int32_t x, std::int32_t y, Color color)
{
    if (!contains(x, y))
        throw std::out_of_range("pixel position outside the picture");
    // Only the low 24 bits are stored, as in fill and floodFill; operator== compares whole values,
    // so stray high bits would make equal colours differ.
    row(y)[x] = color & 0xFFFFFFu;
}

void Picture::fill(Color color)
{
    // Every pixel is written: shared pixels are left to the other side, not copied.
    if (m_pixels.use_count() > 1)
        m_pixels = allocatePixels(pixelCount());
    std::fill_n(m_pixels.get(), pixelCount(), color & 0xFFFFFFu);
}

void Picture::floodFill(std::int32_t x, std::int32_t y, Color color)
{
    // A start outside the picture does nothing, unlike pixel and setPixel, which throw.
    if (contains(x, y))
        floodFillCells(data(), m_width, m_height, x, y, color & 0xFFFFFFu);
}

const PicturePtr& Picture::ensureMask()
{
    if (!m_mask)
        m_mask = create(m_width, m_height, Black);
    return m_mask;
}

void Picture::setMask(PicturePtr mask)
{
    // A null mask passes both checks and takes the present mask away.
    if (mask && (mask->width() != m_width || mask->height() != m_height))
        throw std::invalid_argument("a mask must have its picture's size");
    // resample reads only a mask's pixels, so a mask below it would be lost on resizing.
    if (mask && mask->mask())
        throw std::invalid_argument("a mask cannot have a mask of its own");
    m_mask = std::move(mask);
}

void Picture::drawPicture(const Picture& source, std::int32_t x, std::int32_t y)
{
    const std::int32_t x0 = std::max(0, x);
    const std::int32_t y0 = std::max(0, y);
    // The sum is made in 64 bits because a large x plus the width could overflow 32.
    const auto x1 = static_cast<std::int32_t>(std::min<std::int64_t>(m_width, std::int64_t{x} + source.width()));
    const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(m_height, std::int64_t{y} + source.height()));
    if (x0 >= x1 || y0 >= y1)
        return;
    const Picture* mask = source.mask().get();
    for (std::int32_t ty = y0; ty < y1; ++ty) {
        // x0 - x skips the source columns cut off at the left: at x = -3 the first column drawn is
        // 3.
        const Color* s = source.row(ty - y) + (x0 - x);
        Color* t = row(ty) + x0;
        const std::int32_t n = x1 - x0;
        if (!mask) {
            std::copy(s, s + n, t);
            continue;
        }
        const Color* m = mask->row(ty - y) + (x0 - x);
        for (std::int32_t i = 0; i < n; ++i) {
            const int a = maskOpacity(m[i]);
            if (a == 255) {
                t[i] = s[i];
            } else if (a > 0) {
                // Adding 127 rounds the division to nearest: 200 over 100 at opacity 128 gives
                // (25600 + 12700 + 127) / 255 = 150.
                auto mix = [a](int sv, int tv) { return (sv * a + tv * (255 - a) + 127) / 255; };
                t[i] = rgb(mix(colorRed(s[i]), colorRed(t[i])), mix(colorGreen(s[i]), colorGreen(t[i])),
                           mix(colorBlue(s[i]), colorBlue(t[i])));
            }
        }
    }
}

void Picture::drawPicture(const Picture& source, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height)
{
    if (width == source.width() && height == source.height()) {
        drawPicture(source, x, y);
        return;
    }
    const PicturePtr s = scaled(source, width, height);
    drawPicture(*s, x, y);
}

PicturePtr Picture::clone() const
{
    auto copy = std::make_shared<Picture>(*this);
    // The mask gets a clone of its own, so that a change to one picture's mask does not show in
    // the other.
    if (m_mask)
        copy->m_mask = m_mask->clone();
    return copy;
}

bool Picture::operator==(const Picture& other) const
{
    if (m_width != other.m_width || m_height != other.m_height)
        return false;
    // Pictures that share one block are equal without a look at the pixels.
    if (m_pixels != other.m_pixels && !std::equal(data(), data() + pixelCount(), other.data()))
        return false;
    // A picture without a mask differs from one that has a mask, whatever that mask contains.
    if (!m_mask || !other.m_mask)
        return !m_mask && !other.m_mask;
    return *m_mask == *other.m_mask;
}

PicturePtr scaled(const Picture& source, std::int32_t width, std::int32_t height)
{
    checkSize(width, height);
    // An unchanged size needs no resampling; the caller still gets a separate picture, mask
    // included.
    if (width == source.width() && height == source.height())
        return source.clone();
    PicturePtr out = resample(source, width, height);
    if (source.mask())
        out->setMask(resample(*source.mask(), width, height));
    return out;
}

int lightness(Color c) noexcept
{
    const int r = colorRed(c), g = colorGreen(c), b = colorBlue(c);
    // With 200 as the largest channel and 101 as the smallest the sum is 301, and the result 151.
    const int sum = std::max({r, g, b}) + std::min({r, g, b});
    return (sum + 1) / 2; // (max + min) / 2, a half rounded away from zero
}
