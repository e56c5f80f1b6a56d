#pragma once
#include "FileFormatData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using FileFormatDataPtr = std::shared_ptr<FileFormatData>;

// A container of blocks in order, encoded as their records end to end (BlockRecord.h).
// Blocks are shared: addDataBlock keeps the caller's block and getDataBlock hands out the
// stored block itself, so a later setData on it changes the container.
//
// On top of the blocks the container stores typed values addressed by name, id and tag: a
// Boolean as the text "true" or "false", an Int32 as its decimal text. Setting a value again
// appends another block; lookups return the first block that matches.
class FileFormat {
public:
    // The most blocks a decoded container may hold; a document has a dozen.
    static constexpr std::size_t MaxDecodedBlocks = 65536;

    FileFormat() = default;
    // A container decoded from its encoding; throws InvalidDocumentError (see decodeData).
    explicit FileFormat(std::string_view data);
    virtual ~FileFormat() = default;

    // The records of all blocks in list order. Throws std::length_error when a block's record
    // would not fit an Int32 length.
    virtual std::string encodeData() const;
    // Replaces the whole list by the blocks decoded from data. Every length is checked before
    // it is used; a malformed encoding (a recordLength below 20, a record running past the
    // end, stray bytes after the last record, a bad name or data length, too many blocks)
    // throws InvalidDocumentError and leaves the list as it was.
    virtual void decodeData(std::string_view data);
    // The block at index; throws std::out_of_range outside 0 .. count - 1.
    virtual FileFormatDataPtr getDataBlock(std::int32_t index) const;
    virtual std::int32_t getDataBlockCount() const noexcept;
    // Appends the block; a null block throws std::invalid_argument.
    virtual void addDataBlock(FileFormatDataPtr block);
    // A description of all blocks for debugging.
    virtual std::string dump() const;

    virtual void setBooleanValue(std::string_view name, std::int32_t id, std::int32_t tag, bool value);
    virtual void setIntegerValue(std::string_view name, std::int32_t id, std::int32_t tag, std::int32_t value);
    // The first block with this name, id and tag: true only for the data "true"; false when
    // there is no such block.
    virtual bool getBooleanValue(std::string_view name, std::int32_t id, std::int32_t tag) const;
    // The first block with this name, id and tag, its data read as a number (textToInt32);
    // 0 when there is no such block.
    virtual std::int32_t getIntegerValue(std::string_view name, std::int32_t id, std::int32_t tag) const;

protected:
    // The first block with this name and id, and this tag unless anyTag; null when none.
    FileFormatDataPtr findBlock(std::string_view name, std::int32_t id, std::int32_t tag, bool anyTag) const;

private:
    std::vector<FileFormatDataPtr> m_data;
};
