#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// The byte encoding of one block: five big-endian Int32 header fields, then the name bytes,
// then the data bytes.
//
//   offset 0   recordLength  20 + nameLength + dataLength (the whole record, header included)
//   offset 4   nameLength
//   offset 8   id
//   offset 12  tag
//   offset 16  dataLength
//   offset 20  name bytes, then data bytes
//
// A container is its records end to end, with nothing before, between or after them.
namespace BlockRecord {

constexpr std::size_t HeaderSize = 20;
constexpr std::size_t RecordLengthOffset = 0;
constexpr std::size_t NameLengthOffset = 4;
constexpr std::size_t IdOffset = 8;
constexpr std::size_t TagOffset = 12;
constexpr std::size_t DataLengthOffset = 16;

// The recordLength of a block with names and data of these byte lengths. Throws
// std::length_error when the record would not fit an Int32 length.
std::int32_t recordLength(std::uint64_t nameBytes, std::uint64_t dataBytes);

// Big-endian Int32 access; the caller makes sure the four bytes are there.
void putInt32(char* out, std::int32_t value) noexcept;
std::int32_t getInt32(const char* in) noexcept;

// The Int32 at offset in bytes; throws InvalidDocumentError when the four bytes are not all
// inside bytes.
std::int32_t readInt32(std::string_view bytes, std::size_t offset);

} // namespace BlockRecord
