#include "platform/pixels/ParallelDeflate.h"

#include "platform/process/Parallel.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>

namespace ParallelDeflate {
namespace {

// The deflate window: the most data before a piece that a match can reach back into.
constexpr std::size_t WindowBytes = 32u << 10;
// The longest match deflate makes.
constexpr std::size_t MaxMatch = 258;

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

// The deflate state of a thread, made on its first piece and kept for the next ones, of this
// call and of every later call with the same level and strategy: a state is some 270 KiB,
// cleared on every reset, and one a thread serves every compression that thread takes part
// in, also while calls run inside one another. A reset state compresses as a new one does.
// Beside it, the room that a piece's compressed data is written into before it is copied out
// at its size.
struct Deflater {
    Deflater() = default;
    Deflater(const Deflater&) = delete; // zlib's state points back at its stream
    Deflater& operator=(const Deflater&) = delete;

    z_stream stream{};
    bool ready = false;
    int level = 0;
    int strategy = 0;
    std::unique_ptr<std::uint8_t[]> out;
    std::size_t outSize = 0;

    ~Deflater() { end(); }

    void end() noexcept
    {
        if (ready)
            deflateEnd(&stream);
        ready = false;
    }

    bool start(int newLevel, int newStrategy)
    {
        if (ready && level == newLevel && strategy == newStrategy)
            return deflateReset(&stream) == Z_OK;
        end();
        stream = z_stream{};
        ready = deflateInit2(&stream, newLevel, Z_DEFLATED, -15, 8, newStrategy) == Z_OK;
        level = newLevel;
        strategy = newStrategy;
        return ready;
    }

    // Room for at least bytes bytes of output.
    std::uint8_t* room(std::size_t bytes)
    {
        if (outSize < bytes) {
            out = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
            outSize = bytes;
        }
        return out.get();
    }
};

Deflater& threadDeflater()
{
    thread_local Deflater deflater;
    return deflater;
}

// Deflates one piece into its part, through the thread's deflater; false when zlib fails.
bool deflatePiece(std::span<const std::uint8_t> data, std::span<const std::size_t> ends, std::size_t piece, Part& part,
                  int level, int strategy, uLong* checksum)
{
    Deflater& deflater = threadDeflater();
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
    // zlib's bound with the wrapper's six bytes, and the empty block of a sync flush.
    const std::size_t capacity = compressBound(static_cast<uLong>(end - start)) + 16;
    std::uint8_t* const out = deflater.room(capacity);
    stream.next_in = const_cast<Bytef*>(data.data() + start);
    stream.avail_in = static_cast<uInt>(end - start);
    stream.next_out = out + header;
    stream.avail_out = static_cast<uInt>(capacity - header - trailer);
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // A sync flush is whole only when it left room to spare.
    if (last ? result != Z_STREAM_END : result != Z_OK || stream.avail_in != 0 || stream.avail_out == 0)
        return false;
    part.size = static_cast<std::size_t>(stream.next_out - out) + trailer;
    part.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(part.size);
    std::memcpy(part.bytes.get(), out, part.size - trailer);
    *checksum = ParallelDeflate::adler32(1, data.subspan(start, end - start));
    return true;
}

// Adler-32's modulus, and the most bytes whose sums cannot overflow 32 bits before it is
// taken (as zlib has them); a multiple of 16.
constexpr std::uint32_t AdlerBase = 65521;
constexpr std::size_t AdlerBlock = 5552;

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

std::uint32_t adler32(std::uint32_t adler, std::span<const std::uint8_t> data) noexcept
{
    std::uint32_t s1 = adler & 0xFFFF;
    std::uint32_t s2 = adler >> 16;
    const std::uint8_t* p = data.data();
    std::size_t left = data.size();
#if defined(__SSE2__)
    // For a block of n bytes b[i]: s1 += sum b[i], s2 += n * s1 + sum (n - i) b[i]. Taken 16
    // bytes at a time, b[16j + k] weighs 16 (chunks - 1 - j) + (16 - k): the first part is
    // 16 times the sum, over the chunks, of the bytes of the chunks before each, the second
    // each chunk's bytes weighed 16 down to 1.
    const __m128i zero = _mm_setzero_si128();
    const __m128i weightsHigh = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i weightsLow = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (left >= 16) {
        const std::size_t n = std::min(left, AdlerBlock) / 16 * 16;
        __m128i sums = zero;    // the bytes, in two 64-bit halves
        __m128i before = zero;  // the bytes of the chunks before each chunk, summed
        __m128i weighed = zero; // each chunk weighed 16 down to 1, in four 32-bit lanes
        for (std::size_t i = 0; i < n; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            before = _mm_add_epi32(before, sums);
            sums = _mm_add_epi32(sums, _mm_sad_epu8(bytes, zero));
            weighed = _mm_add_epi32(weighed, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weightsHigh));
            weighed = _mm_add_epi32(weighed, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weightsLow));
        }
        const auto lanes = [](__m128i v) {
            alignas(16) std::uint32_t lane[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
            return std::uint64_t{lane[0]} + lane[1] + lane[2] + lane[3];
        };
        const std::uint64_t added = lanes(sums);
        const std::uint64_t s2Next = std::uint64_t{s2} + std::uint64_t{n} * s1 + 16 * lanes(before) + lanes(weighed);
        s1 = static_cast<std::uint32_t>((s1 + added) % AdlerBase);
        s2 = static_cast<std::uint32_t>(s2Next % AdlerBase);
        p += n;
        left -= n;
    }
#endif
    while (left > 0) {
        const std::size_t n = std::min(left, AdlerBlock);
        for (std::size_t i = 0; i < n; ++i) {
            s1 += p[i];
            s2 += s1;
        }
        s1 %= AdlerBase;
        s2 %= AdlerBase;
        p += n;
        left -= n;
    }
    return (s2 << 16) | s1;
}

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
    std::vector<uLong> checksums(count, 1);
    std::atomic<bool> failed{false};
    Parallel::forEach(count, [&](std::size_t piece, unsigned) {
        if (!deflatePiece(data, ends, piece, parts[piece], level, strategy, &checksums[piece]))
            failed = true;
    });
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
