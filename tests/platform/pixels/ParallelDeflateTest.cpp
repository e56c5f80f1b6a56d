#include "platform/pixels/ParallelDeflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes joined(const std::vector<ParallelDeflate::Part>& parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.view().begin(), part.view().end());
    return out;
}

// Inflates a whole zlib stream, Adler-32 checked; empty when zlib finds it damaged or short.
Bytes inflated(const Bytes& stream, std::size_t expected)
{
    Bytes out(expected + 1);
    uLongf size = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

// Noise with stretches of repeats, as picture rows give them.
Bytes mixedData(std::size_t size)
{
    Bytes data(size);
    std::mt19937 random(11);
    for (std::size_t i = 0; i < size; ++i)
        data[i] = (i / 4096) % 3 == 0 ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>(i / 512);
    return data;
}

} // namespace

// The checksum is zlib's for every length and start, continuing from any value: around the
// 16-byte steps and the blocks whose sums it reduces, and over bytes of 255 that make the
// largest sums.
TEST(ParallelDeflate, Adler32IsZlibsForEveryLengthStartAndValueBefore)
{
    Bytes random(70000);
    std::mt19937 generator(3);
    for (auto& b : random)
        b = static_cast<std::uint8_t>(generator());
    const Bytes full(70000, 255);
    for (const Bytes* data : {static_cast<const Bytes*>(&random), &full})
        for (const std::size_t start : {0u, 1u, 7u, 15u})
            for (const std::size_t length :
                 {0u, 1u, 15u, 16u, 17u, 31u, 33u, 5551u, 5552u, 5553u, 5568u, 11104u, 11120u, 65536u, 69985u})
                for (const std::uint32_t before : {1u, 0xFFF0FFF0u, 0x12345678u}) {
                    const std::span<const std::uint8_t> part(data->data() + start, length);
                    const auto expected = static_cast<std::uint32_t>(
                        adler32(before, part.data(), static_cast<uInt>(part.size())));
                    EXPECT_EQ(ParallelDeflate::adler32(before, part), expected)
                        << start << " " << length << " " << before << " " << (data == &full);
                }
}

TEST(ParallelDeflate, PiecesAreWholeUnitsOfAboutTheirSize)
{
    struct Case {
        std::size_t size, unit, pieces;
    } cases[] = {
        {0, 1, 1},                             // nothing at all is one empty piece
        {1000, 10, 1},                         // too little to share out
        {1049088, 2049, 16},                   // 512 x 512 with alpha
        {262400, 1025, 4},                     // 256 x 256 with alpha
        {66048, 513, 1},                       // 128 x 128 with alpha
        {200003, 7, 3},                        // the last piece takes what is left
        {3 * (64u << 10), 3 * (64u << 10), 1}, // never less than one unit
    };
    for (const Case& c : cases) {
        const std::vector<std::size_t> ends = ParallelDeflate::pieceEnds(c.size, c.unit);
        ASSERT_EQ(ends.size(), c.pieces) << c.size;
        EXPECT_EQ(ends.back(), c.size);
        for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
            EXPECT_EQ(ends[i] % c.unit, 0u) << c.size;
            EXPECT_LT(ends[i], ends[i + 1]) << c.size;
        }
    }
}

TEST(ParallelDeflate, ThePiecesJoinIntoOneStreamThatInflatesToTheData)
{
    const Bytes data = mixedData(700000);
    const std::vector<std::size_t> layouts[] = {
        {data.size()}, // one piece
        ParallelDeflate::pieceEnds(data.size(), 1000),
        {1, 70000, 70000, data.size()}, // a piece of one byte and an empty one
    };
    struct Setting {
        int level, strategy;
    } settings[] = {{1, Z_DEFAULT_STRATEGY}, {6, Z_RLE}, {9, Z_FILTERED}, {0, Z_DEFAULT_STRATEGY}, {1, Z_HUFFMAN_ONLY}};
    for (const auto& ends : layouts)
        for (const Setting& s : settings) {
            const Bytes stream = joined(ParallelDeflate::compress(data, ends, s.level, s.strategy));
            EXPECT_EQ(inflated(stream, data.size()), data) << ends.size() << " pieces, level " << s.level;
            // The header is zlib's own for the level.
            EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);
        }
    const Bytes empty;
    const std::size_t none[] = {0};
    EXPECT_EQ(inflated(joined(ParallelDeflate::compress(empty, none, 1, Z_RLE)), 0), empty);
}

// Each piece looks back into the data before it, so repeats across a piece's start still
// compress; and the bytes never depend on which thread made which piece.
TEST(ParallelDeflate, RepeatsAcrossPiecesCompressAndTheBytesAreAlwaysTheSame)
{
    Bytes block(20000);
    std::mt19937 random(5);
    for (auto& b : block)
        b = static_cast<std::uint8_t>(random());
    Bytes data;
    for (int i = 0; i < 40; ++i)
        data.insert(data.end(), block.begin(), block.end());
    const std::size_t whole[] = {data.size()};
    const std::vector<std::size_t> ends = ParallelDeflate::pieceEnds(data.size(), 100);
    ASSERT_GE(ends.size(), 8u);
    const Bytes single = joined(ParallelDeflate::compress(data, whole, 1, Z_DEFAULT_STRATEGY));
    const Bytes pieces = joined(ParallelDeflate::compress(data, ends, 1, Z_DEFAULT_STRATEGY));
    // Without the data before it, every piece would hold the 20000 random bytes again.
    EXPECT_LT(pieces.size(), single.size() + 2000);
    for (int run = 0; run < 5; ++run)
        EXPECT_EQ(joined(ParallelDeflate::compress(data, ends, 1, Z_DEFAULT_STRATEGY)), pieces);
}

// The states the threads keep between calls compress as new ones: a stream of one piece is
// zlib's own stream of the data, byte for byte, and a stream of many pieces always the same,
// whatever level and strategy the calls before it had (a refused level among them).
TEST(ParallelDeflate, EveryCallCompressesAsIfItWereTheFirst)
{
    const Bytes data = mixedData(300000);
    const std::size_t whole[] = {data.size()};
    const std::vector<std::size_t> ends = ParallelDeflate::pieceEnds(data.size(), 1);
    const auto zlibStream = [&data](int level, int strategy) {
        z_stream stream{};
        EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, 15, 8, strategy), Z_OK);
        Bytes out(compressBound(static_cast<uLong>(data.size())));
        stream.next_in = const_cast<Bytef*>(data.data());
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    };
    struct Setting {
        int level, strategy;
    };
    const Setting settings[] = {{1, Z_DEFAULT_STRATEGY}, {6, Z_RLE}, {9, Z_DEFAULT_STRATEGY}, {1, Z_RLE},
                                {1, Z_DEFAULT_STRATEGY}, {6, Z_RLE}, {1, Z_DEFAULT_STRATEGY}};
    std::vector<Bytes> first(std::size(settings));
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < std::size(settings); ++i) {
            const auto [level, strategy] = settings[i];
            EXPECT_EQ(joined(ParallelDeflate::compress(data, whole, level, strategy)), zlibStream(level, strategy))
                << level << " " << strategy;
            const Bytes pieces = joined(ParallelDeflate::compress(data, ends, level, strategy));
            EXPECT_EQ(inflated(pieces, data.size()), data);
            if (first[i].empty())
                first[i] = pieces;
            EXPECT_EQ(pieces, first[i]) << level << " " << strategy;
            EXPECT_THROW(ParallelDeflate::compress(data, ends, 12, strategy), std::runtime_error);
        }
}

TEST(ParallelDeflate, RefusesPiecesThatDoNotCoverTheDataAndLevelsZlibDoesNotKnow)
{
    const Bytes data(1000, 7);
    const std::size_t shortOf[] = {500};
    const std::size_t backwards[] = {600, 400, 1000};
    const std::size_t none[] = {0};
    EXPECT_THROW(ParallelDeflate::compress(data, shortOf, 1, Z_RLE), std::invalid_argument);
    EXPECT_THROW(ParallelDeflate::compress(data, backwards, 1, Z_RLE), std::invalid_argument);
    EXPECT_THROW(ParallelDeflate::compress(data, {none, 0}, 1, Z_RLE), std::invalid_argument);
    const std::size_t whole[] = {1000};
    EXPECT_THROW(ParallelDeflate::compress(data, whole, 12, Z_RLE), std::runtime_error);
}
