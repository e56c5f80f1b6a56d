#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One zlib stream made of pieces deflated side by side. zlib compresses a megabyte of picture
// rows at a hundred or two megabytes a second, which makes deflate the largest single cost of
// a save or an export; the pieces of a large picture are compressed on the machine's cores
// at once. Each piece but the first starts with the 32 KiB of data before it as its
// dictionary and each but the last ends on a byte boundary (a sync flush), so that the pieces
// join into one ordinary stream that any inflater reads, nearly as small as one made in a
// single pass. The bytes depend only on the data, the piece ends, the level and the strategy,
// never on the number of threads (platform/process/Parallel.h).
namespace ParallelDeflate {

// The least data worth a piece of its own: a picture of 512 x 512 pixels with alpha makes
// sixteen pieces, one of 256 x 256 four, one of 128 x 128 stays whole.
inline constexpr std::size_t PieceBytes = 64u << 10;

// A part of the stream: the first holds the zlib header, the last the Adler-32 of the data.
struct Part {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;

    std::span<const std::uint8_t> view() const noexcept { return {bytes.get(), size}; }
};

// Consecutive pieces of size bytes, each of about PieceBytes and a whole number of unit bytes
// (a row of a picture), the last taking what is left; returns the end offset of each piece.
std::vector<std::size_t> pieceEnds(std::size_t size, std::size_t unit);

// The Adler-32 checksum of data continuing from adler (1 for none yet), as zlib's adler32
// gives it, sixteen bytes at a time where the processor can.
std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> data) noexcept;

// The zlib stream of data at the zlib level and strategy, one part per piece; pieceEnds are
// ascending and the last is data.size(). Throws std::bad_alloc when memory runs out and
// std::runtime_error when zlib refuses the level or the strategy.
std::vector<Part> compress(std::span<const std::uint8_t> data, std::span<const std::size_t> pieceEnds, int level,
                           int strategy);

} // namespace ParallelDeflate
