#pragma once
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// An ICNS icon family: one picture with its mask per icon size, encoded as a whole ICNS file.
// Sizes and the elements they become:
//   16 "is32" + "s8mk", 32 "il32" + "l8mk", 48 "ih32" + "h8mk", 128 "it32" + "t8mk"
//   (run-length colour planes and an 8-bit mask), 256 "ic08" and 512 "ic09" (PNG with alpha).
class IconFamily {
public:
    // The PNG elements are written with the settings of every picture written on a save or an
    // export.
    static constexpr Png::EncodeSettings DefaultPngEncoding = Png::QuickEncoding;

    explicit IconFamily(const Png::EncodeSettings& pngEncoding = DefaultPngEncoding);

    // Puts the picture into the slot of its size, replacing what the slot held, with mask as its
    // transparency (mask convention: grey g = opacity 255 - g; null means opaque).
    // Returns false and keeps nothing for a picture that is not square or of another size,
    // or whose mask has another size.
    bool setIconImage(const Picture& picture, const Picture* mask);
    // setIconImage for every picture with its own mask, in order (a later picture of a size
    // replaces an earlier one), the elements made side by side. Null pictures are skipped.
    // pngs[i], where given, is pictures[i]'s PNG with its mask in the family's PNG encoding,
    // made before: a size the family keeps as PNG takes those bytes rather than encoding the
    // picture again.
    void setIconImages(std::span<const PicturePtr> pictures, std::span<const std::shared_ptr<const Bytes>> pngs = {});

    // The complete ICNS file of every picture set: "icns", the file's length, then the
    // elements from the smallest size up. Only the header when nothing is set.
    Bytes Data() const;

    static bool isSupportedSize(std::int32_t size) noexcept;
    // Whether the family keeps pictures of this size as PNG (256 and 512).
    static bool isPngSize(std::int32_t size) noexcept;
    // Whether the family has a slot for the picture: a square of a supported size.
    static bool holds(const Picture& picture) noexcept;
    // The sizes the family holds, largest first.
    static std::vector<std::int32_t> sizes();

private:
    struct Slot {
        Bytes image; // the image element, header included; empty when the slot is unset
        Bytes mask;  // the mask element, header included; empty for the PNG sizes
    };
    // png: the picture's PNG, made before, or null.
    int makeSlot(const Picture& picture, const Picture* mask, const Bytes* png, Slot* slot) const;

    Png::EncodeSettings m_pngEncoding;
    std::array<Slot, 6> m_slots;
};

namespace Icns {

// Appends the ICNS run-length encoding of count bytes: a control byte n below 128 announces
// n + 1 literal bytes (1 to 128), a control byte n of 128 or more one byte repeated n - 125
// times (3 to 130). The first control byte is never 00 (some readers take data beginning with
// a zero byte for something else), so a single leading literal byte is joined with the next.
void appendRunLength(const std::uint8_t* data, std::size_t count, Bytes& out);

} // namespace Icns
