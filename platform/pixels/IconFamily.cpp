/*
 * Encodes square pictures of six fixed sizes as ICNS elements and joins them into one file image.
 * A picture's width selects an entry of one constant table, and that entry's index is also the
 * slot its encoded bytes are kept in. Encoding happens when a picture is set, either as run-length
 * colour planes plus a mask or as a PNG; building the file then only concatenates the slots behind
 * a header. The setters may be called in any order, since the table fixes the order of the
 * elements.
 */
#include "platform/pixels/IconFamily.h"

#include "platform/base/ByteOrder.h"
#include "platform/process/Parallel.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct SlotKind {
    std::int32_t size;
    char image[5];
    char mask[5]; // "" for the PNG elements
};

// The position here is the index into m_slots, so this order is also the element order in the
// file, and sizes() relies on it being ascending.
constexpr std::array<SlotKind, 6> Kinds{{{16, "is32", "s8mk"},
                                         {32, "il32", "l8mk"},
                                         {48, "ih32", "h8mk"},
                                         {128, "it32", "t8mk"},
                                         {256, "ic08", ""},
                                         {512, "ic09", ""}}};

int slotOf(std::int32_t size) noexcept
{
    for (std::size_t i = 0; i < Kinds.size(); ++i)
        if (Kinds[i].size == size)
            return static_cast<int>(i);
    return -1;
}

// The length is written as 0 to reserve bytes 4 to 7; finishElement must run once the content is
// complete.
Bytes elementHeader(const char* code)
{
    Bytes out;
    ByteOrder::putCode(out, code);
    ByteOrder::putBE32(out, 0);
    return out;
}

void finishElement(Bytes& element)
{
    // The length counts the 8 header bytes too: a 16 x 16 mask element gives 8 + 256 = 264.
    ByteOrder::setBE32(element, 4, static_cast<std::uint32_t>(element.size()));
}

// Three run-length planes red, green, blue, each over the whole picture row by row.
Bytes runLengthImage(const Picture& picture, const char* code, bool leadingZeros)
{
    Bytes out = elementHeader(code);
    // These four bytes come before the first plane and count towards the element's length.
    if (leadingZeros)
        ByteOrder::putBE32(out, 0);
    const std::size_t count = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.height());
    std::vector<std::uint8_t> plane(count);
    for (int shift : {16, 8, 0}) {
        const Color* p = picture.data();
        for (std::size_t i = 0; i < count; ++i)
            plane[i] = static_cast<std::uint8_t>(p[i] >> shift);
        // Each plane is encoded by its own call, so no run crosses from one colour to the next.
        Icns::appendRunLength(plane.data(), count, out);
    }
    finishElement(out);
    return out;
}

// Reads size * size mask pixels without checking the mask's dimensions; makeSlot has compared them
// with the picture's before.
Bytes maskElement(const Picture* mask, std::int32_t size, const char* code)
{
    Bytes out = elementHeader(code);
    const std::size_t count = static_cast<std::size_t>(size) * static_cast<std::size_t>(size);
    if (!mask) {
        out.insert(out.end(), count, 255);
    } else {
        const Color* m = mask->data();
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(maskOpacity(m[i]));
    }
    finishElement(out);
    return out;
}

Bytes pngElement(const Bytes& png, const char* code)
{
    Bytes out = elementHeader(code);
    out.insert(out.end(), png.begin(), png.end());
    finishElement(out);
    return out;
}

} // namespace

IconFamily::IconFamily(const Png::EncodeSettings& pngEncoding) : m_pngEncoding(pngEncoding) {}

bool IconFamily::isSupportedSize(std::int32_t size) noexcept
{
    return slotOf(size) >= 0;
}

bool IconFamily::isPngSize(std::int32_t size) noexcept
{
    const int index = slotOf(size);
    return index >= 0 && Kinds[static_cast<std::size_t>(index)].mask[0] == '\0';
}

bool IconFamily::holds(const Picture& picture) noexcept
{
    return picture.width() == picture.height() && isSupportedSize(picture.width());
}

std::vector<std::int32_t> IconFamily::sizes()
{
    std::vector<std::int32_t> out;
    for (auto kind = Kinds.rbegin(); kind != Kinds.rend(); ++kind)
        out.push_back(kind->size);
    return out;
}

// The elements of picture in its slot: the slot's index, or -1 for a picture of no slot.
int IconFamily::makeSlot(const Picture& picture, const Picture* mask, const Bytes* png, Slot* slot) const
{
    // Past this check slotOf cannot return -1, so the index is valid for Kinds.
    if (!holds(picture))
        return -1;
    const int index = slotOf(picture.width());
    if (mask && (mask->width() != picture.width() || mask->height() != picture.height()))
        return -1;
    const SlotKind& kind = Kinds[static_cast<std::size_t>(index)];
    if (kind.mask[0] == '\0') {
        // A ready PNG is copied as it is and mask goes unused, because those bytes already carry
        // it.
        slot->image = png ? pngElement(*png, kind.image)
                          : pngElement(Png::encodeWithMask(picture, mask, -1.0, m_pngEncoding), kind.image);
    } else {
        slot->image = runLengthImage(picture, kind.image, kind.size == 128);
        slot->mask = maskElement(mask, kind.size, kind.mask);
    }
    return index;
}

bool IconFamily::setIconImage(const Picture& picture, const Picture* mask)
{
    // Encoding into a local slot leaves the stored one untouched when the picture is refused.
    Slot slot;
    const int index = makeSlot(picture, mask, nullptr, &slot);
    if (index < 0)
        return false;
    m_slots[static_cast<std::size_t>(index)] = std::move(slot);
    return true;
}

void IconFamily::setIconImages(std::span<const PicturePtr> pictures, std::span<const std::shared_ptr<const Bytes>> pngs)
{
    // Each task writes only its own elements of these two vectors and makeSlot changes no member,
    // so the tasks need no lock.
    std::vector<Slot> slots(pictures.size());
    std::vector<int> indexes(pictures.size(), -1);
    Parallel::forEach(pictures.size(), [&](std::size_t i, unsigned) {
        if (pictures[i])
            indexes[i] = makeSlot(*pictures[i], pictures[i]->mask().get(), i < pngs.size() ? pngs[i].get() : nullptr,
                                  &slots[i]);
    });
    // Storing in index order after the parallel part makes the later of two equal sizes win,
    // whichever was encoded first.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (indexes[i] >= 0)
            m_slots[static_cast<std::size_t>(indexes[i])] = std::move(slots[i]);
}

Bytes IconFamily::Data() const
{
    // Starts at 8 for the file header, which the length field includes; unset slots add nothing.
    std::size_t total = 8;
    for (const Slot& slot : m_slots)
        total += slot.image.size() + slot.mask.size();
    Bytes out;
    out.reserve(total);
    ByteOrder::putCode(out, "icns");
    ByteOrder::putBE32(out, static_cast<std::uint32_t>(total));
    for (const Slot& slot : m_slots) {
        out.insert(out.end(), slot.image.begin(), slot.image.end());
        out.insert(out.end(), slot.mask.begin(), slot.mask.end());
    }
    return out;
}

namespace Icns {

void appendRunLength(const std::uint8_t* data, std::size_t count, Bytes& out)
{
    // Counts the equal bytes from i on, at least 1 and at most limit, which also bounds the
    // look-ahead.
    auto repeatsAt = [&](std::size_t i, std::size_t limit) {
        std::size_t n = 1;
        while (n < limit && i + n < count && data[i + n] == data[i])
            ++n;
        return n;
    };
    std::size_t i = 0;
    while (i < count) {
        const std::size_t run = repeatsAt(i, 130);
        if (run >= 3) {
            // Maps 3 to 130 onto 128 to 255: 200 equal bytes become a run of 130 (control 255) and
            // one of 70 (control 195).
            out.push_back(static_cast<std::uint8_t>(run + 125));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        // A literal run up to the next repeat of three or more, at most 128 bytes; the very
        // first one takes at least two bytes so that the data never begins with 00.
        const std::size_t start = i;
        // With 5 7 7 7 7 the literal takes 5 7 (control 1), and the remaining three 7s still form
        // a run (control 128).
        const std::size_t least = start == 0 ? 2 : 1;
        while (i < count && i - start < 128) {
            if (i - start >= least && repeatsAt(i, 3) >= 3)
                break;
            ++i;
        }
        out.push_back(static_cast<std::uint8_t>(i - start - 1));
        out.insert(out.end(), data + start, data + i);
    }
}

} // namespace Icns
