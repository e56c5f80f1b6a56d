/*
 * Converts one block to its record and back. Encoding measures first and fills second: recordSize
 * gives the length and encodeInto writes into memory the caller provides, while encodeData does
 * both for a single record. Decoding checks the lengths in the header before it copies the name or
 * data.
 */
#include "FileFormatData.h"

#include "BlockRecord.h"
#include "InvalidDocumentError.h"

#include <cstring>

FileFormatData::FileFormatData(std::string name, std::int32_t id, std::int32_t tag)
    : m_name(std::move(name))
    , m_id(id)
    , m_tag(tag)
{
}

FileFormatData::FileFormatData(std::string_view record)
{
    // The qualified call names the version that runs here in any case: during construction an
    // override in a subclass is not reached.
    FileFormatData::decodeData(record);
}

std::size_t FileFormatData::recordSize() const
{
    return static_cast<std::size_t>(BlockRecord::recordLength(m_name.size(), m_data.size()));
}

void FileFormatData::encodeInto(char* out) const
{
    using namespace BlockRecord;
    // recordLength is evaluated before anything is written, so a block that is too large throws
    // with out untouched. Once it passes, the casts of the two shorter lengths below cannot
    // overflow.
    putInt32(out + RecordLengthOffset, recordLength(m_name.size(), m_data.size()));
    putInt32(out + NameLengthOffset, static_cast<std::int32_t>(m_name.size()));
    putInt32(out + IdOffset, m_id);
    putInt32(out + TagOffset, m_tag);
    putInt32(out + DataLengthOffset, static_cast<std::int32_t>(m_data.size()));
    if (!m_name.empty())
        std::memcpy(out + HeaderSize, m_name.data(), m_name.size());
    if (!m_data.empty())
        std::memcpy(out + HeaderSize + m_name.size(), m_data.data(), m_data.size());
}

std::string FileFormatData::encodeData() const
{
    std::string record(recordSize(), '\0');
    encodeInto(record.data());
    return record;
}

void FileFormatData::setData(std::string data)
{
    m_data = std::move(data);
}

void FileFormatData::decodeData(std::string_view record)
{
    using namespace BlockRecord;
    if (record.size() < HeaderSize)
        throw InvalidDocumentError("a record is shorter than its header");
    const std::int32_t nameLength = getInt32(record.data() + NameLengthOffset);
    const std::int32_t id = getInt32(record.data() + IdOffset);
    const std::int32_t tag = getInt32(record.data() + TagOffset);
    const std::int32_t dataLength = getInt32(record.data() + DataLengthOffset);
    if (nameLength < 0 || dataLength < 0)
        throw InvalidDocumentError("a record has a negative name or data length");
    // Summed in 64 bits because two lengths of 2147483647 plus the 20-byte header make 4294967314,
    // which would wrap to 18 in 32 bits and pass the check.
    const std::uint64_t needed = std::uint64_t{HeaderSize} + static_cast<std::uint64_t>(nameLength) +
                                 static_cast<std::uint64_t>(dataLength);
    if (needed > record.size())
        throw InvalidDocumentError("a record's name and data run past its end");
    // Both copies are made before a member changes, so a failed allocation leaves the block as it
    // was.
    std::string name(record.substr(HeaderSize, static_cast<std::size_t>(nameLength)));
    std::string data(
        record.substr(HeaderSize + static_cast<std::size_t>(nameLength), static_cast<std::size_t>(dataLength)));
    m_name = std::move(name);
    m_data = std::move(data);
    m_id = id;
    m_tag = tag;
}

std::string FileFormatData::dump() const
{
    return "Name = \"" + m_name + "\"\nId = " + std::to_string(m_id) + "\nTag = " + std::to_string(m_tag) + "\n";
}
