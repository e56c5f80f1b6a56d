/*
 * Holds an ordered list of shared blocks and converts it to and from one byte string. decodeData
 * checks each record's length before cutting the record out for a FileFormatData, and encodeData
 * writes the blocks back in list order. The typed setters store values as text in new blocks, and
 * the getters look them up by name, id and tag through findBlock.
 */
#include "FileFormat.h"

#include "BlockRecord.h"
#include "InvalidDocumentError.h"
#include "platform/base/BooleanText.h"
#include "platform/base/TextNumber.h"

#include <limits>
#include <stdexcept>

FileFormat::FileFormat(std::string_view data)
{
    FileFormat::decodeData(data);
}

std::string FileFormat::encodeData() const
{
    std::size_t total = 0;
    for (const auto& block : m_data)
        total += block->recordSize();
    // encodeInto gets a bare pointer, so each block must write no more than the recordSize()
    // counted above.
    std::string out(total, '\0');
    std::size_t offset = 0;
    for (const auto& block : m_data) {
        block->encodeInto(out.data() + offset);
        offset += block->recordSize();
    }
    return out;
}

void FileFormat::decodeData(std::string_view data)
{
    // Collected apart from m_data, so a throw part-way leaves the blocks held before as they were;
    // empty data yields an empty container.
    std::vector<FileFormatDataPtr> blocks;
    std::uint64_t offset = 0;
    const std::uint64_t total = data.size();
    while (offset < total) {
        if (blocks.size() == MaxDecodedBlocks)
            throw InvalidDocumentError("more than " + std::to_string(MaxDecodedBlocks) + " blocks");
        const std::int32_t recordLength = BlockRecord::readInt32(data, static_cast<std::size_t>(offset));
        // This also catches zero and negative lengths: a zero would leave offset where it is, and
        // a negative one would turn huge in the unsigned casts below.
        if (recordLength < static_cast<std::int32_t>(BlockRecord::HeaderSize))
            throw InvalidDocumentError("the record at byte " + std::to_string(offset) + " is shorter than its header");
        if (static_cast<std::uint64_t>(recordLength) > total - offset)
            throw InvalidDocumentError("the record at byte " + std::to_string(offset) + " runs past the end");
        blocks.push_back(std::make_shared<FileFormatData>(
            data.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(recordLength))));
        offset += static_cast<std::uint64_t>(recordLength);
    }
    m_data = std::move(blocks);
}

FileFormatDataPtr FileFormat::getDataBlock(std::int32_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_data.size())
        throw std::out_of_range("no block at index " + std::to_string(index));
    return m_data[static_cast<std::size_t>(index)];
}

std::int32_t FileFormat::getDataBlockCount() const noexcept
{
    constexpr std::size_t most = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(m_data.size() < most ? m_data.size() : most);
}

void FileFormat::addDataBlock(FileFormatDataPtr block)
{
    // encodeData, dump and findBlock dereference the blocks without a check, so null is kept out
    // here.
    if (!block)
        throw std::invalid_argument("a container holds blocks, not nothing");
    m_data.push_back(std::move(block));
}

std::string FileFormat::dump() const
{
    static const std::string rule = "----------------------------\n";
    std::string out;
    for (const auto& block : m_data)
        out += rule + "\n" + block->dump() + "\n";
    out += rule;
    return out;
}

// Appends even when a block with the same name, id and tag is present; findBlock returns the
// earliest match, so that is the one the getters read.
void FileFormat::setBooleanValue(std::string_view name, std::int32_t id, std::int32_t tag, bool value)
{
    auto block = std::make_shared<FileFormatData>(std::string(name), id, tag);
    block->setData(std::string(booleanToText(value)));
    addDataBlock(std::move(block));
}

void FileFormat::setIntegerValue(std::string_view name, std::int32_t id, std::int32_t tag, std::int32_t value)
{
    auto block = std::make_shared<FileFormatData>(std::string(name), id, tag);
    // Stored as decimal text: 300 becomes the three characters "300", not a four-byte Int32.
    block->setData(std::to_string(value));
    addDataBlock(std::move(block));
}

bool FileFormat::getBooleanValue(std::string_view name, std::int32_t id, std::int32_t tag) const
{
    const auto block = findBlock(name, id, tag, false);
    return block && textToBoolean(block->getData());
}

std::int32_t FileFormat::getIntegerValue(std::string_view name, std::int32_t id, std::int32_t tag) const
{
    const auto block = findBlock(name, id, tag, false);
    // A missing block reads as 0, which the caller cannot tell from a stored 0.
    return block ? textToInt32(block->getData()) : 0;
}

FileFormatDataPtr FileFormat::findBlock(std::string_view name, std::int32_t id, std::int32_t tag, bool anyTag) const
{
    const std::int32_t count = getDataBlockCount();
    for (std::int32_t i = 0; i < count; ++i) {
        auto block = getDataBlock(i);
        if (block->getName() == name && block->getId() == id && (anyTag || block->getTag() == tag))
            return block;
    }
    return nullptr;
}
