/*
 * Packs and unpacks a block's header numbers byte by byte, so the result does not depend on the
 * machine's byte order.
 */
#include "BlockRecord.h"

#include "InvalidDocumentError.h"

#include <limits>
#include <stdexcept>

namespace BlockRecord {

std::int32_t recordLength(std::uint64_t nameBytes, std::uint64_t dataBytes)
{
    constexpr std::uint64_t limit = std::numeric_limits<std::int32_t>::max();
    // Each length is tested alone first so that the 64-bit sum cannot wrap round to a small
    // number; 4 name bytes and 10 data bytes give 34.
    if (nameBytes > limit || dataBytes > limit || HeaderSize + nameBytes + dataBytes > limit)
        throw std::length_error("a block of this size does not fit in a document");
    return static_cast<std::int32_t>(HeaderSize + nameBytes + dataBytes);
}

void putInt32(char* out, std::int32_t value) noexcept
{
    const auto u = static_cast<std::uint32_t>(value);
    out[0] = static_cast<char>((u >> 24) & 0xFFu);
    out[1] = static_cast<char>((u >> 16) & 0xFFu);
    out[2] = static_cast<char>((u >> 8) & 0xFFu);
    out[3] = static_cast<char>(u & 0xFFu);
}

std::int32_t getInt32(const char* in) noexcept
{
    // A plain char may be signed: without the unsigned char step, 0x80 could widen to 0xFFFFFF80
    // and spoil the higher bytes.
    const auto b = [in](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])); };
    return static_cast<std::int32_t>((b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3));
}

std::int32_t readInt32(std::string_view bytes, std::size_t offset)
{
    // Subtracting avoids an overflow in offset + 4; of 10 bytes, offset 6 is the last accepted.
    if (offset > bytes.size() || bytes.size() - offset < 4)
        throw InvalidDocumentError("a number at byte " + std::to_string(offset) + " lies past the end");
    return getInt32(bytes.data() + offset);
}

} // namespace BlockRecord
