#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// What the header of a picture file declares, and whether the data after it can fill that, for
// the formats whose pixels Qt's readers decode: GIF, the portable bitmap, grey and pixel maps,
// XPM and XBM. A reader makes the whole picture its header declares and fills what the data
// lacks with nothing or the background, so a file cut short, or one whose data could never fill
// its size, is refused here before the picture is made. Every length is checked before it is used; nothing is
// allocated.
namespace PictureCheck {

enum class Verdict {
    Unknown,  // a format not checked here, or a header too odd to tell: the reader decides
    Whole,    // the data can fill the picture the header declares
    TooLarge, // a side larger than the largest asked for
    Damaged,  // cut short, or data that cannot fill the picture
};

// The verdict on a file of the format Qt's readers name ("gif", "pbm", "pgm", "ppm", "xpm",
// "xbm") for pictures of at most maxSide pixels a side.
Verdict check(std::string_view format, std::span<const std::uint8_t> bytes, std::uint32_t maxSide);

// The same for a file of which only the start is at hand (its first bytes; a few kilobytes hold
// every header), and its whole size: the verdict, where the header and the size tell it (the
// portable maps, X pixmaps), or nothing when it depends on data beyond the start (GIF codes, X
// bitmap bytes).
std::optional<Verdict> checkStart(std::string_view format, std::span<const std::uint8_t> start, std::uint64_t size,
                                  std::uint32_t maxSide);

// A plain (text) portable bitmap whose raster runs its digits together, as the format allows and
// netpbm writes it, with a space after each digit, which Qt's reader needs between samples;
// nothing for any other bytes, and for a plain bitmap whose digits stand apart already.
std::optional<std::vector<std::uint8_t>> separatedPlainBitmap(std::span<const std::uint8_t> bytes);

} // namespace PictureCheck
