/*
 * Compares UTF-8 texts by decoding both one code point at a time, folding each through a sorted
 * table of runs and stopping at the first difference. Bytes that do not decode become values above
 * U+10FFFF, so they still take part in the order. Texts that fold alike fall through to a plain
 * byte comparison.
 */
#include "platform/pluginhost/CaseFold.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace {

struct FoldRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    // Only code points a whole number of strides from first fold: with first 0x100 and stride 2,
    // 0x102 folds and 0x101 stays as it is.
    std::int32_t stride;
};

constexpr FoldRun kFoldRuns[] = {
#include "platform/pluginhost/CaseFoldTable.inc"
};

// Decodes one code point at text[pos] and advances pos; malformed bytes decode one by one.
char32_t nextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(pos);
    const char32_t malformed = 0x110000 + b0;
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // Lead bytes: length of the sequence, payload bits and the smallest value it may encode.
    std::size_t length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        c = b0 & 0x1F;
        minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        c = b0 & 0x0F;
        minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        c = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return malformed;
    }
    if (text.size() - pos < length) {
        ++pos;
        return malformed;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(pos + k);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return malformed;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: E0 80 80 gives 0, below the
    // minimum 0x800. Only the lead byte is consumed, so the bytes after it are decoded again on
    // their own.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return malformed;
    }
    pos += length;
    return c;
}

int sign(long long v)
{
    return (v > 0) - (v < 0);
}

} // namespace

char32_t simpleCaseFold(char32_t c)
{
    // The last run starting at or before c; runs do not overlap.
    const auto* it = std::upper_bound(std::begin(kFoldRuns), std::end(kFoldRuns), c,
                                      [](char32_t v, const FoldRun& r) { return v < r.first; });
    if (it == std::begin(kFoldRuns))
        return c;
    const FoldRun& run = *(it - 1);
    if (c > run.last || (c - run.first) % static_cast<char32_t>(run.stride) != 0)
        return c;
    // The sum is signed because a fold can go down, as U+1E9E to U+00DF does.
    return static_cast<char32_t>(static_cast<std::int64_t>(c) + run.delta);
}

int compareTextExactly(std::string_view a, std::string_view b)
{
    return sign(a.compare(b));
}

int compareTextIgnoringCase(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = simpleCaseFold(nextCodePoint(a, i));
        const char32_t cb = simpleCaseFold(nextCodePoint(b, j));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    // "A" and "a" get here with equal folds, and their bytes 0x41 and 0x61 give -1.
    return compareTextExactly(a, b);
}
