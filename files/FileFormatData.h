#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One block of a container: a name, an id, a tag and a data string, all byte strings.
// Encoded as one block record (BlockRecord.h). The name, id and tag are fixed when the block
// is made; the data can be replaced. The name and data lengths of the record are the byte
// lengths of the name and data, so they always agree with them.
class FileFormatData {
public:
    // A block with that name, id and tag and no data.
    FileFormatData(std::string name, std::int32_t id, std::int32_t tag);
    // A block decoded from one record (see decodeData).
    explicit FileFormatData(std::string_view record);
    virtual ~FileFormatData() = default;

    FileFormatData(const FileFormatData&) = default;
    FileFormatData& operator=(const FileFormatData&) = default;

    // The block's record. Throws std::length_error when it would not fit an Int32 length.
    virtual std::string encodeData() const;
    virtual void setData(std::string data);
    // Reads name, id, tag and data from a record. The record's own recordLength is not used;
    // bytes after the name and data are ignored. Throws InvalidDocumentError, leaving the
    // block unchanged, when the record is shorter than its header, a length is negative or
    // the name and data do not fit in the record.
    virtual void decodeData(std::string_view record);

    virtual const std::string& getName() const noexcept { return m_name; }
    virtual std::int32_t getId() const noexcept { return m_id; }
    virtual std::int32_t getTag() const noexcept { return m_tag; }
    virtual const std::string& getData() const noexcept { return m_data; }

    // Three lines for debugging: Name = "name", Id = id, Tag = tag.
    virtual std::string dump() const;

    // The byte length of the record; throws std::length_error as encodeData does.
    std::size_t recordSize() const;
    // Writes the record into out, which has room for recordSize() bytes.
    void encodeInto(char* out) const;

private:
    std::string m_data;
    std::string m_name;
    std::int32_t m_id = 0;
    std::int32_t m_tag = 0;
};
