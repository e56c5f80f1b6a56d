#include "platform/pixels/ParallelDeflate.h"

#include "platform/process/Parallel.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace ParallelDeflate {
namespace {

// The deflate window: the most data before a piece that a match can reach back into.
constexpr std::size_t WindowBytes = 32u << 10;
// The longest match deflate makes.
constexpr std::size_t MaxMatch = 258;

// Room for one deflate state at the default memory level (zlib takes a little over 256 KiB),
// given by the calling thread so that the workers allocate nothing of their own: the state of
// each is cut from this block, and only an allocation beyond it goes to the heap.
constexpr std::size_t StateBytes = 288u << 10;

struct Workspace {
    std::uint8_t* base = nullptr;
    std::size_t used = 0;
    std::size_t size = 0;
};

voidpf takeMemory(voidpf opaque, uInt items, uInt size)
{
    auto* space = static_cast<Workspace*>(opaque);
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    const std::size_t rounded = (bytes + 15) & ~std::size_t{15};
    if (space->size - space->used >= rounded) {
        void* block = space->base + space->used;
        space->used += rounded;
        return block;
    }
    return std::malloc(bytes);
}

void giveMemory(voidpf opaque, voidpf block)
{
    const auto* space = static_cast<const Workspace*>(opaque);
    const auto* p = static_cast<const std::uint8_t*>(block);
    if (p < space->base || p >= space->base + space->size)
        std::free(block);
}

// zlib's own header for a stream of level and strategy with the full window.
std::uint16_t zlibHeader(int level, int strategy)
{
    if (level == Z_DEFAULT_COMPRESSION)
        level = 6;
    const unsigned levelFlags = (strategy >= Z_HUFFMAN_ONLY || level < 2) ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = ((Z_DEFLATED + ((15 - 8) << 4)) << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    return static_cast<std::uint16_t>(header);
}

// The deflate state of one slot of the work, made on the slot's first piece in memory given
// by the calling thread, so that the threads allocate nothing of their own.
struct Deflater {
    Deflater() = default;
    Deflater(const Deflater&) = delete; // zlib's state points back at its stream
    Deflater& operator=(const Deflater&) = delete;

    Workspace space;
    z_stream stream{};
    bool ready = false;

    ~Deflater()
    {
        if (ready)
            deflateEnd(&stream);
    }

    bool start(int level, int strategy)
    {
        if (ready)
            return deflateReset(&stream) == Z_OK;
        stream.zalloc = takeMemory;
        stream.zfree = giveMemory;
        stream.opaque = &space;
        ready = deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) == Z_OK;
        return ready;
    }
};

// Deflates one piece into its part; false when zlib fails.
bool deflatePiece(Deflater& deflater, std::span<const std::uint8_t> data, std::span<const std::size_t> ends,
                  std::size_t piece, Part& part, std::size_t capacity, int level, int strategy, uLong* checksum)
{
    if (!deflater.start(level, strategy))
        return false;
    z_stream& stream = deflater.stream;
    const std::size_t start = piece == 0 ? 0 : ends[piece - 1];
    const std::size_t end = ends[piece];
    const bool last = piece + 1 == ends.size();
    if (start > 0) {
        // Run-length coding reaches back one byte, Huffman coding alone not at all: neither
        // needs more than the longest match's worth of what came before.
        const std::size_t reach = strategy == Z_RLE || strategy == Z_HUFFMAN_ONLY ? MaxMatch : WindowBytes;
        const std::size_t dictionary = std::min(reach, start);
        deflateSetDictionary(&stream, data.data() + start - dictionary, static_cast<uInt>(dictionary));
    }
    const std::size_t header = piece == 0 ? 2 : 0;
    const std::size_t trailer = last ? 4 : 0;
    stream.next_in = const_cast<Bytef*>(data.data() + start);
    stream.avail_in = static_cast<uInt>(end - start);
    stream.next_out = part.bytes.get() + header;
    stream.avail_out = static_cast<uInt>(capacity - header - trailer);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // A sync flush is whole only when it left room to spare.
    if (last ? result != Z_STREAM_END : result != Z_OK || stream.avail_in != 0 || stream.avail_out == 0)
        return false;
    part.size = static_cast<std::size_t>(stream.next_out - part.bytes.get()) + trailer;
    *checksum = adler32(adler32(0, nullptr, 0), data.data() + start, static_cast<uInt>(end - start));
    return true;
}

void checkPieces(std::size_t size, std::span<const std::size_t> ends)
{
    if (ends.empty() || ends.back() != size || !std::is_sorted(ends.begin(), ends.end()))
        throw std::invalid_argument("the pieces must cover the data in order");
    // Each piece fits in one call of deflate.
    std::size_t start = 0;
    for (const std::size_t end : ends) {
        if (end - start > (1u << 30))
            throw std::invalid_argument("a piece is too large");
        start = end;
    }
}

void putBigEndian32(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

} // namespace

std::vector<std::size_t> pieceEnds(std::size_t size, std::size_t unit)
{
    unit = std::max<std::size_t>(unit, 1);
    const std::size_t units = (size + unit - 1) / unit;
    const std::size_t pieces = std::clamp<std::size_t>(size / PieceBytes, 1, std::max<std::size_t>(units, 1));
    const std::size_t unitsPerPiece = (units + pieces - 1) / pieces;
    std::vector<std::size_t> ends;
    for (std::size_t end = unitsPerPiece * unit; end < size; end += unitsPerPiece * unit)
        ends.push_back(end);
    ends.push_back(size);
    return ends;
}

std::vector<Part> compress(std::span<const std::uint8_t> data, std::span<const std::size_t> ends, int level,
                           int strategy)
{
    checkPieces(data.size(), ends);
    const std::size_t count = ends.size();
    std::vector<Part> parts(count);
    std::vector<std::size_t> capacities(count);
    std::vector<uLong> checksums(count, 1);
    std::size_t start = 0;
    for (std::size_t piece = 0; piece < count; ++piece) {
        // zlib's bound with the wrapper's six bytes, and the empty block of a sync flush.
        capacities[piece] = compressBound(static_cast<uLong>(ends[piece] - start)) + 16;
        parts[piece].bytes = std::make_unique_for_overwrite<std::uint8_t[]>(capacities[piece]);
        start = ends[piece];
    }

    const unsigned slots = Parallel::threadCount();
    const auto states = std::make_unique_for_overwrite<std::uint8_t[]>(StateBytes * slots);
    auto deflaters = std::make_unique<Deflater[]>(slots);
    for (unsigned slot = 0; slot < slots; ++slot)
        deflaters[slot].space = Workspace{states.get() + StateBytes * slot, 0, StateBytes};
    std::atomic<bool> failed{false};
    Parallel::forEach(count, [&](std::size_t piece, unsigned slot) {
        if (!deflatePiece(deflaters[slot], data, ends, piece, parts[piece], capacities[piece], level, strategy,
                          &checksums[piece]))
            failed = true;
    });
    deflaters.reset();
    if (failed)
        throw std::runtime_error("zlib could not compress the data");

    const std::uint16_t header = zlibHeader(level, strategy);
    parts.front().bytes[0] = static_cast<std::uint8_t>(header >> 8);
    parts.front().bytes[1] = static_cast<std::uint8_t>(header);
    uLong checksum = checksums.front();
    for (std::size_t piece = 1; piece < count; ++piece)
        checksum = adler32_combine(checksum, checksums[piece], static_cast<z_off_t>(ends[piece] - ends[piece - 1]));
    Part& last = parts.back();
    putBigEndian32(last.bytes.get() + last.size - 4, static_cast<std::uint32_t>(checksum));
    return parts;
}

} // namespace ParallelDeflate
