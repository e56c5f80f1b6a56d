#include "platform/pixels/Picture.h"

#include "platform/pixels/FloodFill.h"
#include "platform/process/Parallel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

void checkSize(std::int32_t width, std::int32_t height)
{
    if (width < 0 || height < 0 || width > Picture::MaxSide || height > Picture::MaxSide)
        throw std::invalid_argument("picture size out of range: " + std::to_string(width) + " x " +
                                    std::to_string(height));
}

// The weights of a 1-D resampling, one run of source samples per destination sample:
// destination d takes count[d] source samples from first[d] on, weighted by the weights from
// offset[d] on. Kept in four flat arrays so that the passes walk them without a pointer chase.
struct Taps {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> count;
    std::vector<std::size_t> offset;
    std::vector<float> weights;

    void add(std::int32_t from, std::initializer_list<float> run)
    {
        first.push_back(from);
        count.push_back(static_cast<std::int32_t>(run.size()));
        offset.push_back(weights.size());
        weights.insert(weights.end(), run);
    }
};

// Weights for resampling `from` samples to `to` samples: area average when shrinking,
// bilinear (pixel centres aligned, edges clamped) when growing.
Taps makeTaps(std::int32_t from, std::int32_t to)
{
    Taps taps;
    taps.first.reserve(static_cast<std::size_t>(to));
    taps.count.reserve(static_cast<std::size_t>(to));
    taps.offset.reserve(static_cast<std::size_t>(to));
    const double ratio = static_cast<double>(from) / to;
    for (std::int32_t d = 0; d < to; ++d) {
        if (from > to) {
            const double lo = d * ratio;
            const double hi = (d + 1) * ratio;
            const auto first = static_cast<std::int32_t>(std::floor(lo));
            const auto last = std::min(from - 1, static_cast<std::int32_t>(std::ceil(hi)) - 1);
            taps.first.push_back(first);
            taps.count.push_back(last - first + 1);
            taps.offset.push_back(taps.weights.size());
            for (std::int32_t s = first; s <= last; ++s) {
                const double cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                taps.weights.push_back(static_cast<float>(cover / ratio));
            }
        } else {
            const double centre = (d + 0.5) * ratio - 0.5;
            auto i0 = static_cast<std::int32_t>(std::floor(centre));
            const double f = centre - i0;
            if (i0 < 0)
                taps.add(0, {1.0f});
            else if (i0 >= from - 1)
                taps.add(from - 1, {1.0f});
            else
                taps.add(i0, {static_cast<float>(1.0 - f), static_cast<float>(f)});
        }
    }
    return taps;
}

// The horizontal weights laid out for the pass that takes them: every destination sample
// the same number of them (the largest count), the runs shorter than that padded with zero
// weights. The values summed are never negative, so adding a zero product changes no sum: the
// padded sums are the same floats, bit for bit, and their loops all of one length. The
// weights of four destination samples that go side by side are interleaved: the k-th weight
// of each, then the k+1-th of each.
struct EvenTaps {
    std::int32_t count = 0;
    std::vector<std::int32_t> first;
    std::vector<float> weights; // count for each destination sample

    explicit EvenTaps(const Taps& taps) : first(taps.first)
    {
        for (const std::int32_t n : taps.count)
            count = std::max(count, n);
        const auto n = static_cast<std::size_t>(count);
        weights.assign(first.size() * n, 0.0f);
        const std::size_t sideBySide = first.size() / 4 * 4;
        for (std::size_t d = 0; d < first.size(); ++d)
            for (std::int32_t k = 0; k < taps.count[d]; ++k) {
                const float w = taps.weights[taps.offset[d] + static_cast<std::size_t>(k)];
                const auto ki = static_cast<std::size_t>(k);
                weights[d < sideBySide ? d / 4 * 4 * n + ki * 4 + d % 4 : d * n + ki] = w;
            }
    }
};

// Four floats as one vector: a pixel's channels and a zero. The arithmetic on one is that of
// each of its floats alone.
using Float4 = float __attribute__((vector_size(16)));

// One row of the horizontal pass: each destination sample's weighted sum of the source
// pixels, in the order of its weights, written as red, green and blue floats at out. Four
// destination samples go side by side, so that their sums overlap in time. in holds the
// source row and then count zero pixels, where the padded weights of the last samples read.
void horizontalRow(const EvenTaps& taps, const Float4* __restrict in, float* __restrict out, std::size_t width)
{
    const auto count = static_cast<std::size_t>(taps.count);
    const float* w = taps.weights.data();
    // A pixel's floats are its blue, green and red (pixelsAsFloats); written red first.
    const auto put = [&out](const Float4& a) {
        out[0] = a[2];
        out[1] = a[1];
        out[2] = a[0];
        out += 3;
    };
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const Float4* p0 = in + taps.first[x];
        const std::ptrdiff_t p1 = taps.first[x + 1] - taps.first[x];
        const std::ptrdiff_t p2 = taps.first[x + 2] - taps.first[x];
        const std::ptrdiff_t p3 = taps.first[x + 3] - taps.first[x];
        Float4 a0{}, a1{}, a2{}, a3{};
        for (std::size_t k = 0; k < count; ++k, ++p0, w += 4) {
            a0 += w[0] * p0[0];
            a1 += w[1] * p0[p1];
            a2 += w[2] * p0[p2];
            a3 += w[3] * p0[p3];
        }
        put(a0);
        put(a1);
        put(a2);
        put(a3);
    }
    for (; x < width; ++x) {
        const Float4* p = in + taps.first[x];
        Float4 a{};
        for (std::size_t k = 0; k < count; ++k)
            a += w[k] * p[k];
        w += count;
        put(a);
    }
}

// A row of pixels as floats: blue, green, red and a zero each.
void pixelsAsFloats(const Color* in, Float4* out, std::size_t width)
{
    using Int4 = std::int32_t __attribute__((vector_size(16)));
    for (std::size_t x = 0; x < width; ++x) {
        const Color c = in[x];
        const Int4 bytes{static_cast<std::int32_t>(c & 0xFF), static_cast<std::int32_t>((c >> 8) & 0xFF),
                         static_cast<std::int32_t>((c >> 16) & 0xFF), 0};
        out[x] = __builtin_convertvector(bytes, Float4);
    }
}

inline Color packRounded(float r, float g, float b) noexcept
{
    auto q = [](float v) { return std::clamp(static_cast<int>(v + 0.5f), 0, 255); };
    return rgb(q(r), q(g), q(b));
}

// Pictures of at least this many pixels, source and results together, are resampled in bands
// side by side.
constexpr std::size_t BandedPixels = 128u << 10;

// One size of a resampling: its weights along each axis, the rows of the horizontal pass that
// a result row takes at most, and its result for each picture resampled.
struct Target {
    std::int32_t width = 0, height = 0;
    EvenTaps xTaps;
    Taps yTaps;
    std::int32_t ring = 0;
    std::vector<Color*> out; // the result's pixels, one per picture

    // The source rows [first, end) that result row y takes from.
    std::int32_t first(std::int32_t y) const noexcept { return yTaps.first[static_cast<std::size_t>(y)]; }
    std::int32_t end(std::int32_t y) const noexcept { return first(y) + yTaps.count[static_cast<std::size_t>(y)]; }
    std::size_t rowFloats() const noexcept { return static_cast<std::size_t>(width) * 3; }
};

// Result row y of target from the horizontal pass's rows it takes, kept in ring (row r at
// r % target.ring): each channel's weighted sum, in the order of its weights, rounded.
void verticalRow(const Target& target, std::int32_t y, const float* ring, float* __restrict acc, Color* out)
{
    const auto yi = static_cast<std::size_t>(y);
    const Taps& yTaps = target.yTaps;
    const std::size_t floats = target.rowFloats();
    std::fill(acc, acc + floats, 0.0f);
    const float* w = yTaps.weights.data() + yTaps.offset[yi];
    for (std::int32_t k = 0; k < yTaps.count[yi]; ++k) {
        const std::int32_t row = yTaps.first[yi] + k;
        const float* __restrict m = ring + static_cast<std::size_t>(row % target.ring) * floats;
        const float wk = w[k];
        for (std::size_t i = 0; i < floats; ++i)
            acc[i] += wk * m[i];
    }
    for (std::size_t x = 0; x < static_cast<std::size_t>(target.width); ++x)
        out[x] = packRounded(acc[x * 3], acc[x * 3 + 1], acc[x * 3 + 2]);
}

// Resamples pictures of one size (a picture and its mask; masks of their own are not looked
// at) into a new picture of each size, in order: the results of pictures[i] are the i-th list.
// Horizontally first, then vertically, every sum in the order of its weights: the same
// arithmetic for every picture and every set of sizes, so that a picture always scales to the
// same pixels.
//
// The source rows are taken in bands, side by side for a large picture. A band takes apart
// each source row it needs into its three channels once, as floats (exact for 0..255), for
// every size and makes the horizontal pass of each size that takes from the row; a result row
// is summed as soon as the last row it takes from is there, so that each size keeps only the
// few rows of the horizontal pass that one result row takes. A band makes the result rows
// whose first source row lies in it, reading on into the next band as far as they reach.
std::vector<std::vector<PicturePtr>> resample(std::span<const Picture* const> pictures,
                                              std::span<const PictureSize> sizes)
{
    const Picture& src = *pictures.front();
    std::vector<std::vector<PicturePtr>> results(pictures.size());
    std::vector<Target> targets;
    std::size_t pixels = static_cast<std::size_t>(src.width()) * static_cast<std::size_t>(src.height());
    std::size_t widest = 0, padding = 0;
    std::int32_t from = src.height(), to = 0;
    for (const PictureSize& size : sizes) {
        std::vector<Color*> out;
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            PicturePtr picture = Picture::createForOverwrite(size.width, size.height);
            if (!picture->isEmpty() && src.isEmpty())
                picture->fill(White);
            out.push_back(picture->data());
            results[i].push_back(std::move(picture));
        }
        if (size.width == 0 || size.height == 0 || src.isEmpty())
            continue;
        Target target{
            size.width, size.height,   EvenTaps(makeTaps(src.width(), size.width)), makeTaps(src.height(), size.height),
            0,          std::move(out)};
        for (std::int32_t y = 0; y < target.height; ++y)
            target.ring = std::max(target.ring, target.end(y) - target.first(y));
        widest = std::max(widest, static_cast<std::size_t>(target.width));
        padding = std::max(padding, static_cast<std::size_t>(target.xTaps.count));
        pixels += static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
        from = std::min(from, target.first(0));
        to = std::max(to, target.end(target.height - 1));
        targets.push_back(std::move(target));
    }
    if (targets.empty())
        return results;

    const auto srcWidth = static_cast<std::size_t>(src.width());
    const std::size_t threads = pixels < BandedPixels ? 1 : Parallel::threadCount();
    const auto rows = static_cast<std::size_t>(to - from);
    const std::size_t bands = std::min(threads, rows);
    // Where each size's kept rows lie among a picture's.
    std::vector<std::size_t> ringAt;
    std::size_t ringFloats = 0;
    for (const Target& target : targets) {
        ringAt.push_back(ringFloats);
        ringFloats += static_cast<std::size_t>(target.ring) * target.rowFloats();
    }

    const auto band = [&](std::size_t b, unsigned) {
        const auto bandFirst = from + static_cast<std::int32_t>(rows * b / bands);
        const auto bandEnd = from + static_cast<std::int32_t>(rows * (b + 1) / bands);
        // The result rows [begin, end) of each size that this band makes, and the source rows
        // they take from.
        struct Part {
            std::int32_t begin = 0, end = 0, next = 0;
            std::int32_t firstRow = 0, endRow = 0;
        };
        std::vector<Part> parts(targets.size());
        std::int32_t firstRow = bandEnd, endRow = bandFirst;
        for (std::size_t t = 0; t < targets.size(); ++t) {
            const Target& target = targets[t];
            Part& part = parts[t];
            while (part.begin < target.height && target.first(part.begin) < bandFirst)
                ++part.begin;
            part.end = b + 1 == bands ? target.height : part.begin;
            while (part.end < target.height && target.first(part.end) < bandEnd)
                ++part.end;
            part.next = part.begin;
            if (part.begin == part.end)
                continue;
            part.firstRow = target.first(part.begin);
            part.endRow = target.end(part.end - 1);
            firstRow = std::min(firstRow, part.firstRow);
            endRow = std::max(endRow, part.endRow);
        }
        // A source row as floats with the zero pixels after it that the padded weights read,
        // each size's kept rows of the horizontal pass for each picture, and a result row's sums.
        const auto rowIn = std::make_unique<Float4[]>(srcWidth + padding);
        const auto kept = std::make_unique_for_overwrite<float[]>(ringFloats * pictures.size());
        const auto acc = std::make_unique_for_overwrite<float[]>(widest * 3);
        const auto ringOf = [&](std::size_t t, std::size_t i) { return kept.get() + ringFloats * i + ringAt[t]; };
        for (std::int32_t y = firstRow; y < endRow; ++y) {
            for (std::size_t i = 0; i < pictures.size(); ++i) {
                bool taken = false;
                for (std::size_t t = 0; t < targets.size(); ++t) {
                    const Target& target = targets[t];
                    if (y < parts[t].firstRow || y >= parts[t].endRow)
                        continue;
                    if (!taken)
                        pixelsAsFloats(pictures[i]->row(y), rowIn.get(), srcWidth);
                    taken = true;
                    horizontalRow(target.xTaps, rowIn.get(),
                                  ringOf(t, i) + static_cast<std::size_t>(y % target.ring) * target.rowFloats(),
                                  static_cast<std::size_t>(target.width));
                }
            }
            for (std::size_t t = 0; t < targets.size(); ++t) {
                const Target& target = targets[t];
                Part& part = parts[t];
                for (; part.next < part.end && target.end(part.next) - 1 <= y; ++part.next)
                    for (std::size_t i = 0; i < pictures.size(); ++i)
                        verticalRow(target, part.next, ringOf(t, i), acc.get(),
                                    target.out[i] +
                                        static_cast<std::size_t>(part.next) * static_cast<std::size_t>(target.width));
            }
        }
    };
    if (bands == 1)
        band(0, 0);
    else
        Parallel::forEach(bands, band);
    return results;
}

} // namespace

Picture::Picture(std::int32_t width, std::int32_t height) : Picture(width, height, White) {}

Picture::Picture(std::int32_t width, std::int32_t height, Color fill) : Picture(width, height, ForOverwrite{})
{
    std::fill_n(m_pixels.get(), pixelCount(), fill);
}

Picture::Picture(std::int32_t width, std::int32_t height, ForOverwrite)
{
    checkSize(width, height);
    m_width = width;
    m_height = height;
    m_pixels = allocatePixels(pixelCount());
}

Picture::Pixels Picture::allocatePixels(std::size_t count)
{
    if (count == 0)
        return nullptr;
    return Pixels(new Color[count]);
}

void Picture::copyPixels()
{
    Pixels own = allocatePixels(pixelCount());
    std::copy_n(m_pixels.get(), pixelCount(), own.get());
    m_pixels = std::move(own);
}

void Picture::sharePixelsOf(const Picture& source)
{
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

PicturePtr Picture::adopt(std::int32_t width, std::int32_t height, std::shared_ptr<Color[]> pixels)
{
    checkSize(width, height);
    if (!pixels && width > 0 && height > 0)
        throw std::invalid_argument("a picture needs its pixels");
    auto picture = createForOverwrite(0, 0);
    picture->m_width = width;
    picture->m_height = height;
    picture->m_pixels = std::move(pixels);
    return picture;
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
    if (mask && (mask->width() != m_width || mask->height() != m_height))
        throw std::invalid_argument("a mask must have its picture's size");
    if (mask && mask->mask())
        throw std::invalid_argument("a mask cannot have a mask of its own");
    m_mask = std::move(mask);
}

void Picture::drawPicture(const Picture& source, std::int32_t x, std::int32_t y)
{
    const std::int32_t x0 = std::max(0, x);
    const std::int32_t y0 = std::max(0, y);
    const auto x1 = static_cast<std::int32_t>(std::min<std::int64_t>(m_width, std::int64_t{x} + source.width()));
    const auto y1 = static_cast<std::int32_t>(std::min<std::int64_t>(m_height, std::int64_t{y} + source.height()));
    if (x0 >= x1 || y0 >= y1)
        return;
    const Picture* mask = source.mask().get();
    for (std::int32_t ty = y0; ty < y1; ++ty) {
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
    if (m_mask)
        copy->m_mask = m_mask->clone();
    return copy;
}

bool Picture::operator==(const Picture& other) const
{
    if (m_width != other.m_width || m_height != other.m_height)
        return false;
    if (m_pixels != other.m_pixels && !std::equal(data(), data() + pixelCount(), other.data()))
        return false;
    if (!m_mask || !other.m_mask)
        return !m_mask && !other.m_mask;
    return *m_mask == *other.m_mask;
}

PicturePtr scaled(const Picture& source, std::int32_t width, std::int32_t height)
{
    const PictureSize size{width, height};
    return scaledToSizes(source, {&size, 1}).front();
}

std::vector<PicturePtr> scaledToSizes(const Picture& source, std::span<const PictureSize> sizes)
{
    // The sizes the picture has already take no part in resampling: those results are clones.
    std::vector<PictureSize> others;
    for (const PictureSize& size : sizes) {
        checkSize(size.width, size.height);
        if (size.width != source.width() || size.height != source.height())
            others.push_back(size);
    }
    // The picture and its mask in one pass.
    std::vector<const Picture*> pictures{&source};
    if (source.mask())
        pictures.push_back(source.mask().get());
    const std::vector<std::vector<PicturePtr>> results = resample(pictures, others);
    std::vector<PicturePtr> out;
    out.reserve(sizes.size());
    std::size_t next = 0;
    for (const PictureSize& size : sizes) {
        if (size.width == source.width() && size.height == source.height()) {
            out.push_back(source.clone());
            continue;
        }
        PicturePtr picture = results[0][next];
        if (source.mask())
            picture->setMask(results[1][next]);
        ++next;
        out.push_back(std::move(picture));
    }
    return out;
}

void separateOpacity(Color* __restrict row, Color* __restrict maskRow, std::size_t width) noexcept
{
    if (maskRow) {
        for (std::size_t x = 0; x < width; ++x) {
            maskRow[x] = maskFromOpacity(static_cast<int>(row[x] >> 24));
            row[x] &= 0xFFFFFFu;
        }
    } else {
        for (std::size_t x = 0; x < width; ++x)
            row[x] = overWhite(row[x], static_cast<int>(row[x] >> 24));
    }
}

int lightness(Color c) noexcept
{
    const int r = colorRed(c), g = colorGreen(c), b = colorBlue(c);
    const int sum = std::max({r, g, b}) + std::min({r, g, b});
    return (sum + 1) / 2; // (max + min) / 2, a half rounded away from zero
}
