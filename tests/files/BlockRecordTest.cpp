/*
 * Checks the binary form of a document: a container of blocks, where a block is a 20-byte header
 * of five 32-bit numbers followed by its name and data. The tests encode containers and compare
 * exact bytes, or decode hand-built records, well formed and malformed, and look at the blocks or
 * the error that results. Typed values are stored as text in a block's data and found by name, id
 * and tag. Decoding is all or nothing: bad input raises InvalidDocumentError and leaves the object
 * as it was.
 */
#include "files/BlockRecord.h"
#include "files/FileFormat.h"
#include "files/InvalidDocumentError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Takes ints so that values such as 0xFF can be written without a cast, and the result may hold
// zero bytes.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Uses the same putInt32 as the code under test, so it cannot prove the byte order. The tests that
// pin the order spell their expected bytes out with bytes().
std::string int32(std::int32_t v)
{
    // putInt32 writes through a bare pointer, so the four bytes must exist first.
    std::string out(4, '\0');
    BlockRecord::putInt32(out.data(), v);
    return out;
}

// A record with the header fields given as they are, then name and data.
std::string record(std::int32_t recordLength, std::int32_t nameLength, std::int32_t id, std::int32_t tag,
                   std::int32_t dataLength, const std::string& name, const std::string& data)
{
    return int32(recordLength) + int32(nameLength) + int32(id) + int32(tag) + int32(dataLength) + name + data;
}

// The record length counts the header and itself: "string" with "1.0" gives 20 + 6 + 3 = 29.
std::string validRecord(const std::string& name, std::int32_t id, std::int32_t tag, const std::string& data)
{
    return record(static_cast<std::int32_t>(20 + name.size() + data.size()), static_cast<std::int32_t>(name.size()), id,
                  tag, static_cast<std::int32_t>(data.size()), name, data);
}

} // namespace

TEST(BlockRecord, EmptyBlockIsTwentyBytes)
{
    const FileFormatData block("", 0, 0);
    // Even an empty block carries its five header fields, and the first holds 0x14 = 20, the full
    // size.
    EXPECT_EQ(block.encodeData(), bytes({0, 0, 0, 0x14}) + std::string(16, '\0'));
}

TEST(BlockRecord, HeaderOrderIsLengthNameLengthIdTagDataLength)
{
    FileFormatData block("string", 1, 0);
    block.setData("1.0");
    // 0x1D is 29, the 20 header bytes plus 6 for the name and 3 for the data. Neither text ends in
    // a zero byte; the lengths alone separate them.
    EXPECT_EQ(block.encodeData(), bytes({0, 0, 0, 0x1D, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 3}) + "string1.0");
}

TEST(BlockRecord, NegativeAndLargeKeysAreBigEndian)
{
    const FileFormatData block("n", -2, 0x01020304);
    const std::string r = block.encodeData();
    // Skips the two length fields to reach id and tag. The id -2 is stored in two's complement as
    // FF FF FF FE.
    EXPECT_EQ(r.substr(8, 8), bytes({0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4}));
    const FileFormatData back(r);
    EXPECT_EQ(back.getId(), -2);
    EXPECT_EQ(back.getTag(), 0x01020304);
}

TEST(BlockRecord, RefusesARecordThatWouldNotFitAnInt32Length)
{
    constexpr std::uint64_t most = std::numeric_limits<std::int32_t>::max();
    // Name and data together may take the int32 maximum less the 20 header bytes; one byte more is
    // refused.
    EXPECT_EQ(BlockRecord::recordLength(most - 20, 0), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(BlockRecord::recordLength(most - 30, 10), std::numeric_limits<std::int32_t>::max());
    EXPECT_THROW(BlockRecord::recordLength(most - 20, 1), std::length_error);
    EXPECT_THROW(BlockRecord::recordLength(0, most), std::length_error);
    // The two sizes add up to 2^64, which wraps to 0 in 64 bits. A check made on the plain sum
    // would see only 20 and accept it.
    EXPECT_THROW(BlockRecord::recordLength(std::uint64_t{1} << 63, std::uint64_t{1} << 63), std::length_error);
}

TEST(FileFormat, EmptyContainerIsZeroBytes)
{
    EXPECT_EQ(FileFormat().encodeData(), "");
    // The braces matter: with parentheses the line would declare a function instead of a variable.
    const FileFormat decoded{std::string_view()};
    EXPECT_EQ(decoded.getDataBlockCount(), 0);
    // A lookup that finds no block does not throw; it gives false or 0, so a caller cannot tell a
    // missing setting from one stored with that value.
    EXPECT_FALSE(decoded.getBooleanValue("fillSetting", 0, 0));
    EXPECT_EQ(decoded.getIntegerValue("edgeSetting", 0, 0), 0);
}

TEST(FileFormat, EncodeDecodeEncodeGivesTheSameBytesAndBlocks)
{
    FileFormat original;
    auto binary = std::make_shared<FileFormatData>("bin", 7, -7);
    // The explicit length 5 is needed because the text starts with a zero byte, where a plain C
    // string would end.
    binary->setData(std::string("\0\x01\xFF\0z", 5));
    original.addDataBlock(binary);
    original.addDataBlock(std::make_shared<FileFormatData>("", 0, 0));
    original.setIntegerValue("edgeSetting", 0, 0, 3);
    original.setBooleanValue("fillSetting", 0, 0, true);
    const std::string encoded = original.encodeData();
    // The terms follow the order of adding: 28 bytes of binary block, 20 for the empty one, 32 for
    // "3" and 35 for "true", 115 in all.
    EXPECT_EQ(encoded.size(), (20u + 3 + 5) + 20 + (20 + 11 + 1) + (20 + 11 + 4));

    const FileFormat decoded(encoded);
    // Stops the test on a wrong count, since getDataBlock throws for an index past the end.
    ASSERT_EQ(decoded.getDataBlockCount(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(decoded.getDataBlock(i)->getName(), original.getDataBlock(i)->getName());
        EXPECT_EQ(decoded.getDataBlock(i)->getId(), original.getDataBlock(i)->getId());
        EXPECT_EQ(decoded.getDataBlock(i)->getTag(), original.getDataBlock(i)->getTag());
        EXPECT_EQ(decoded.getDataBlock(i)->getData(), original.getDataBlock(i)->getData());
    }
    EXPECT_EQ(decoded.encodeData(), encoded);
}

TEST(FileFormat, BlocksAreSharedNotCopied)
{
    FileFormat container;
    auto block = std::make_shared<FileFormatData>("a", 1, 0);
    container.addDataBlock(block);
    EXPECT_EQ(container.getDataBlock(0), block);
    // Changed after the block was added, yet the encoding holds it: the container keeps the
    // pointer and reads the data when it encodes.
    block->setData("later");
    EXPECT_EQ(FileFormat(container.encodeData()).getDataBlock(0)->getData(), "later");
    EXPECT_THROW(container.getDataBlock(1), std::out_of_range);
    EXPECT_THROW(container.getDataBlock(-1), std::out_of_range);
    EXPECT_THROW(container.addDataBlock(nullptr), std::invalid_argument);
}

// The setters add a block without looking for an earlier one, so a second call grows the file and
// does not change what the getter returns. A new value therefore needs a fresh container.
TEST(FileFormat, SettingAgainAppendsAndTheFirstMatchWins)
{
    FileFormat container;
    container.setIntegerValue("edgeSetting", 0, 0, 2);
    container.setIntegerValue("edgeSetting", 0, 0, 3);
    container.setBooleanValue("fillSetting", 0, 0, false);
    container.setBooleanValue("fillSetting", 0, 0, true);
    EXPECT_EQ(container.getDataBlockCount(), 4);
    EXPECT_EQ(container.getIntegerValue("edgeSetting", 0, 0), 2);
    EXPECT_FALSE(container.getBooleanValue("fillSetting", 0, 0));
}

TEST(FileFormat, LookupsNeedNameIdAndTagToMatch)
{
    FileFormat container;
    // The arguments are name, id, tag, value, so this block has id 0 and tag 1 and the lookup with
    // tag 0 must miss it.
    container.setIntegerValue("converterSetting", 0, 1, 2);
    container.setBooleanValue("fillSetting", 1, 0, true);
    EXPECT_EQ(container.getIntegerValue("converterSetting", 0, 0), 0);
    EXPECT_EQ(container.getIntegerValue("converterSetting", 0, 1), 2);
    EXPECT_FALSE(container.getBooleanValue("fillSetting", 0, 0));
    // Names are compared with case, so a capital F finds nothing.
    EXPECT_FALSE(container.getBooleanValue("FillSetting", 1, 0));
    EXPECT_TRUE(container.getBooleanValue("fillSetting", 1, 0));
}

TEST(FileFormat, BooleanIsTrueOnlyForExactlyTrue)
{
    // The stored text is compared whole, without trimming or folding case; whatever is not exactly
    // "true" reads as false.
    const struct {
        const char* data;
        bool value;
    } cases[] = {{"true", true},   {"false", false}, {"", false},  {"TRUE", false}, {"True", false},
                 {"true ", false}, {" true", false}, {"1", false}, {"yes", false}};
    for (const auto& c : cases) {
        FileFormat container;
        auto block = std::make_shared<FileFormatData>("fillSetting", 0, 0);
        block->setData(c.data);
        container.addDataBlock(block);
        EXPECT_EQ(container.getBooleanValue("fillSetting", 0, 0), c.value) << '"' << c.data << '"';
    }
    FileFormat written;
    written.setBooleanValue("t", 0, 0, true);
    written.setBooleanValue("f", 0, 0, false);
    EXPECT_EQ(written.getDataBlock(0)->getData(), "true");
    EXPECT_EQ(written.getDataBlock(1)->getData(), "false");
}

TEST(FileFormat, IntegersAreDecimalTextAndReadBackExactly)
{
    // The smallest value is written as a difference because 2147483648, to which a minus sign
    // would apply, does not fit a 32-bit int.
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {{-1, "-1"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) {
        FileFormat container;
        container.setIntegerValue("n", 0, 0, c.value);
        EXPECT_EQ(container.getDataBlock(0)->getData(), c.text);
        EXPECT_EQ(FileFormat(container.encodeData()).getIntegerValue("n", 0, 0), c.value);
    }
}

TEST(FileFormat, IntegerTextNotWrittenByUsFollowsTheNumberRule)
{
    FileFormat container;
    for (const char* text : {"2.5", "12abc", "abc", "99999999999"}) {
        // Each text doubles as the block's name, so one container holds all the cases and a lookup
        // picks its own.
        auto block = std::make_shared<FileFormatData>(text, 0, 0);
        block->setData(text);
        container.addDataBlock(block);
    }
    // A fraction is rounded, 2.5 to 3, and not cut off; digits before other text count, text
    // without leading digits gives 0, and a number too large stops at the int32 maximum.
    EXPECT_EQ(container.getIntegerValue("2.5", 0, 0), 3);
    EXPECT_EQ(container.getIntegerValue("12abc", 0, 0), 12);
    EXPECT_EQ(container.getIntegerValue("abc", 0, 0), 0);
    EXPECT_EQ(container.getIntegerValue("99999999999", 0, 0), 2147483647);
}

TEST(FileFormat, LongerRecordLengthSkipsTheExtraBytes)
{
    // The record claims 33 bytes, but header, name and data need only 29. The reader must step by
    // the claimed length, past "pad!", to find the next record at byte 33.
    const std::string padded = record(33, 6, 1, 0, 3, "string", "1.0") + "pad!";
    const FileFormat decoded(padded + validRecord("x", 2, 0, "y"));
    ASSERT_EQ(decoded.getDataBlockCount(), 2);
    EXPECT_EQ(decoded.getDataBlock(0)->getData(), "1.0");
    EXPECT_EQ(decoded.getDataBlock(1)->getName(), "x");
    // Padding is not kept: encoding the block again gives the 29 bytes it needs.
    EXPECT_EQ(decoded.getDataBlock(0)->encodeData().size(), 29u);
}

TEST(FileFormat, MalformedEncodingsAreRefusedWithTheDocumentError)
{
    const std::string good = validRecord("string", 1, 0, "1.0");
    // Each row breaks one rule. A record length of 0 would never advance a reader. In the 26-byte
    // record, the name of 3 and data of 4 each fit alone, but 20 + 3 + 4 = 27 does not. The
    // wrapping lengths add up with the header to 0x100000003, which is 3 in 32 bits and would pass
    // a check made there.
    const struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"recordLength 0", record(0, 0, 0, 0, 0, "", "")},
        {"negative recordLength", record(-20, 0, 0, 0, 0, "", "")},
        {"recordLength 19", record(19, 0, 0, 0, 0, "", "")},
        {"most negative recordLength", record(std::numeric_limits<std::int32_t>::min(), 0, 0, 0, 0, "", "")},
        {"record cut short", good.substr(0, good.size() - 1)},
        {"header cut short", good.substr(0, 12)},
        {"one stray byte", good + "x"},
        {"three stray bytes", good + "xyz"},
        {"stray header without its body", good + record(21, 0, 0, 0, 1, "", "")},
        {"largest recordLength", record(std::numeric_limits<std::int32_t>::max(), 0, 0, 0, 0, "", "")},
        {"negative nameLength", record(20, -1, 0, 0, 0, "", "")},
        {"negative dataLength", record(24, 0, 0, 0, -4, "", "abcd")},
        {"name past the record", record(22, 3, 0, 0, 0, "ab", "")},
        {"data past the record", record(25, 1, 0, 0, 5, "a", "bcde")},
        {"name and data past the record", record(26, 3, 0, 0, 4, "abc", "def")},
        {"lengths that wrap in 32 bits", record(28, 0x7FFFFFFF, 0, 0, 0x7FFFFFF0, "", "12345678")},
        {"largest dataLength", record(20, 0, 0, 0, std::numeric_limits<std::int32_t>::max(), "", "")},
        {"bad record after a good one", good + record(0, 0, 0, 0, 0, "", "")},
    };
    for (const auto& c : cases) {
        // Caught by hand because the message and the detail are checked too. An exception of
        // another type leaves the test and fails it.
        try {
            FileFormat decoded(c.data);
            ADD_FAILURE() << c.what << ": decoded " << decoded.getDataBlockCount() << " blocks";
        } catch (const InvalidDocumentError& e) {
            EXPECT_STREQ(e.what(), "not a valid Quillary document") << c.what;
            EXPECT_FALSE(e.detail().empty()) << c.what;
        }
    }
}

TEST(FileFormat, AFailedDecodeKeepsTheBlocksItHad)
{
    FileFormat container;
    container.setIntegerValue("kept", 0, 0, 1);
    // The first record is valid and only the trailing byte is wrong, so a decoder that stored
    // blocks as it read them would already have lost "kept".
    EXPECT_THROW(container.decodeData(validRecord("new", 0, 0, "") + "x"), InvalidDocumentError);
    ASSERT_EQ(container.getDataBlockCount(), 1);
    EXPECT_EQ(container.getDataBlock(0)->getName(), "kept");

    // A decode that succeeds replaces the old blocks and does not append to them.
    container.decodeData(validRecord("new", 0, 0, ""));
    ASSERT_EQ(container.getDataBlockCount(), 1);
    EXPECT_EQ(container.getDataBlock(0)->getName(), "new");
}

TEST(FileFormat, ABlockRecordOnItsOwnIsCheckedToo)
{
    EXPECT_THROW(FileFormatData(std::string_view("short")), InvalidDocumentError);
    // The data length of 1 points past a record that ends with its header.
    EXPECT_THROW(FileFormatData(record(20, 0, 0, 0, 1, "", "")), InvalidDocumentError);
    FileFormatData block("keep", 4, 5);
    // The same promise as for the container: a refused record leaves name and id untouched.
    EXPECT_THROW(block.decodeData(record(20, -1, 0, 0, 0, "", "")), InvalidDocumentError);
    EXPECT_EQ(block.getName(), "keep");
    EXPECT_EQ(block.getId(), 4);
}

TEST(FileFormat, RefusesMoreBlocksThanADocumentCouldHold)
{
    const std::string empty = validRecord("", 0, 0, "");
    std::string most;
    // Uses the smallest possible record, 20 bytes, so the limit is reached by the number of blocks
    // with as little data as possible.
    for (std::size_t i = 0; i < FileFormat::MaxDecodedBlocks; ++i)
        most += empty;
    // The limit itself is still allowed; one block more is refused.
    EXPECT_EQ(FileFormat(most).getDataBlockCount(), static_cast<std::int32_t>(FileFormat::MaxDecodedBlocks));
    EXPECT_THROW(FileFormat(most + empty), InvalidDocumentError);
}

TEST(FileFormat, DumpDescribesEveryBlock)
{
    FileFormat container;
    EXPECT_EQ(container.dump(), "----------------------------\n");
    auto block = std::make_shared<FileFormatData>("string", 1, 0);
    block->setData("not shown");
    container.addDataBlock(block);
    // An empty container prints a single rule, and the block adds its fields and a closing rule.
    // The data is left out of the dump.
    EXPECT_EQ(container.dump(), "----------------------------\n"
                                "\n"
                                "Name = \"string\"\n"
                                "Id = 1\n"
                                "Tag = 0\n"
                                "\n"
                                "----------------------------\n");
}
