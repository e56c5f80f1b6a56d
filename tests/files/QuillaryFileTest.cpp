/*
 * Checks that documents survive encoding and reading, and that odd or damaged input is either
 * ignored or refused. Test data comes from two sides: writtenDocument goes through the setters,
 * while imageRecord and hand-made blocks supply bytes and tags that the setters would not produce.
 * The encoded string then goes to the QuillaryFile constructor, and the getters are compared with
 * what went in. Lookups rather than block positions decide what a document contains, so several
 * tests reorder, duplicate or add blocks. The tests on disk pass the same content through
 * writeFile and readFile in a folder of their own.
 */
#include "files/QuillaryFile.h"
#include "files/InvalidDocumentError.h"
#include "imaging/IconSizes.h"
#include "platform/pixels/PngCodec.h"
#include "support/PatternPictures.h"
#include "support/PixelArt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

using PatternPictures::pattern;

// Takes numbers instead of a string literal because the expected headers are full of zero bytes,
// at which a literal converted to std::string would end.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// The records of a document as the window writes it.
QuillaryFile writtenDocument(const SettingsState& settings, const std::string& version = "1.0.0 Development 1")
{
    QuillaryFile doc;
    doc.setVersion(version);
    // The seed goes up with the size, 1 for 512 pixels to 7 for 16, so a test that counts in the
    // same way can rebuild each expected picture.
    int seed = 0;
    for (std::int32_t size : IconSizes)
        doc.setImage(pattern(size, ++seed), size);
    // Blocks are stored in the order of these calls: version first, then the images, then the four
    // settings. The test of the block order depends on it.
    doc.setSettings(settings);
    return doc;
}

// Compares what the getters return, not the encoded bytes, so it also accepts documents whose
// blocks are in another order or have extra ones between them.
void expectSameContent(const QuillaryFile& read, const QuillaryFile& written)
{
    for (std::int32_t size : IconSizes) {
        const auto a = read.getImage(size);
        const auto b = written.getImage(size);
        // Both must be null or neither, since the pictures are dereferenced next. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(a == nullptr, b == nullptr) << size;
        if (a) {
            EXPECT_TRUE(*a == *b) << size;
        }
    }
    EXPECT_EQ(read.getSettings(), written.getSettings());
    EXPECT_EQ(read.getVersion(), written.getVersion());
}

// Builds a single encoded image block around any bytes and any tag, which lets tests store damaged
// pictures that setImage could not be given.
std::string imageRecord(std::int32_t id, std::int32_t tag, const std::string& data)
{
    FileFormatData block("image", id, tag);
    block.setData(data);
    return block.encodeData();
}

std::string pngText(const Picture& picture)
{
    const Bytes png = Png::encode(picture);
    // The length is passed along because PNG data contains zero bytes.
    return {reinterpret_cast<const char*>(png.data()), png.size()};
}

class QuillaryFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The name joins the run's random seed with the test's name, so tests of one run do not
        // share a folder. A later run can arrive at the same name, hence the removal of leftovers
        // before the folder is created.
        dir = std::filesystem::temp_directory_path() /
              ("quillary-doc-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

} // namespace

TEST(QuillaryFile, EmptyDocumentReadsAsNothing)
{
    EXPECT_EQ(QuillaryFile().encodeData(), "");
    // Zero bytes are a valid document without blocks, not a damaged one, so this constructor must
    // not throw.
    const QuillaryFile doc{std::string_view()};
    EXPECT_EQ(doc.getDataBlockCount(), 0);
    for (std::int32_t size : IconSizes)
        EXPECT_EQ(doc.getImage(size), nullptr);
    EXPECT_EQ(doc.getVersion(), "");
    // With no setting blocks to read, the settings are those of a default SettingsState.
    EXPECT_EQ(doc.getSettings(), SettingsState{});
}

TEST(QuillaryFile, WrittenDocumentHasTwelveBlocksInOrder)
{
    const QuillaryFile doc = writtenDocument({true, 2, 1, 50}, "1.2.3");
    const char* names[] = {"string",
                           "image",
                           "image",
                           "image",
                           "image",
                           "image",
                           "image",
                           "image",
                           "converterSetting",
                           "edgeSetting",
                           "transparencySetting",
                           "fillSetting"};
    // The version is the string block with id 1, an image block's id is its icon size, and the
    // setting blocks all have id 0 and differ by name.
    const std::int32_t ids[] = {1, 512, 256, 128, 48, 32, 24, 16, 0, 0, 0, 0};
    ASSERT_EQ(doc.getDataBlockCount(), 12);
    for (std::int32_t i = 0; i < 12; ++i) {
        EXPECT_EQ(doc.getDataBlock(i)->getName(), names[i]) << i;
        EXPECT_EQ(doc.getDataBlock(i)->getId(), ids[i]) << i;
        EXPECT_EQ(doc.getDataBlock(i)->getTag(), 0) << i;
    }
    const std::string encoded = doc.encodeData();
    // A record starts with five big-endian 32-bit numbers: whole length, name length, id, tag and
    // data length. Here 20 header bytes, 6 for "string" and 5 for "1.2.3" make 31.
    EXPECT_EQ(encoded.substr(0, 31),
              bytes({0, 0, 0, 31, 0, 0, 0, 6, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5}) + "string1.2.3");
    // The length is 20 + 16 + 1 = 37, or 0x25, and the setting is stored as the text "2", not as a
    // binary number.
    EXPECT_EQ(doc.getDataBlock(8)->encodeData(),
              bytes({0, 0, 0, 0x25, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) + "converterSetting2");
    EXPECT_EQ(doc.getDataBlock(9)->getData(), "1");
    // The fill setting is stored as a word: 20 + 11 + 4 bytes for "true", and one more for
    // "false".
    EXPECT_EQ(doc.getDataBlock(11)->encodeData().size(), 35u);
    EXPECT_EQ(writtenDocument({false, 0, 0, 0}).getDataBlock(11)->encodeData().size(), 36u);
}

TEST(QuillaryFile, SevenPicturesAndFourSettingsReadBackExactly)
{
    const QuillaryFile written = writtenDocument({true, 1, 2, 73});
    const QuillaryFile read(written.encodeData());
    EXPECT_EQ(read.getSettings(), (SettingsState{true, 1, 2, 73}));
    EXPECT_EQ(read.getVersion(), "1.0.0 Development 1");
    // Counting starts again at zero so that each size gets the seed it had in writtenDocument.
    int seed = 0;
    for (std::int32_t size : IconSizes) {
        const auto picture = read.getImage(size);
        ASSERT_NE(picture, nullptr) << size;
        EXPECT_TRUE(*picture == *pattern(size, ++seed)) << size;
    }
    // Encoding what was read gives identical bytes, so reading loses neither the order of the
    // blocks nor their data.
    EXPECT_EQ(read.encodeData(), written.encodeData());
}

TEST(QuillaryFile, PictureWithAMaskKeepsIt)
{
    auto picture = PixelArt::picture({"r.#", "gb."});
    picture->setMask(PixelArt::picture({"#.5", "0#9"}));
    QuillaryFile doc;
    // The picture is 3 by 2 pixels but is stored under 16: the id names the slot and does not have
    // to match the picture's own size.
    doc.setImage(picture, 16);
    const auto back = QuillaryFile(doc.encodeData()).getImage(16);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelArt::art(*back), PixelArt::art(*picture));
    ASSERT_NE(back->mask(), nullptr);
    EXPECT_EQ(PixelArt::greys(*back->mask()), PixelArt::greys(*picture->mask()));
}

TEST(QuillaryFile, EmptySizesStayEmpty)
{
    QuillaryFile doc;
    doc.setVersion("v");
    for (std::int32_t size : IconSizes)
        doc.setImage(size == 48 ? PixelArt::picture({"#."}) : nullptr, size);
    doc.setImage(Picture::create(0, 0), 100);
    doc.setCustomImage(nullptr);
    // The version and the seven sizes make eight blocks, because a null picture still gets one.
    // The two calls just above add one more between them.
    EXPECT_EQ(doc.getDataBlockCount(), 9);

    const QuillaryFile read(doc.encodeData());
    // An image block without a picture reads back as null, the same answer as for a missing block.
    for (std::int32_t size : IconSizes)
        EXPECT_EQ(read.getImage(size) != nullptr, size == 48) << size;
    EXPECT_EQ(read.getImage(100), nullptr);
}

TEST(QuillaryFile, BlocksInAnotherOrderReadTheSame)
{
    const QuillaryFile written = writtenDocument({true, 2, 3, 100});
    std::string reversed;
    // Starts at the last block and joins the encoded records with nothing between them; each
    // record carries its own length, so the reader can still separate them.
    for (std::int32_t i = written.getDataBlockCount() - 1; i >= 0; --i)
        reversed += written.getDataBlock(i)->encodeData();
    expectSameContent(QuillaryFile(reversed), written);
}

TEST(QuillaryFile, UnknownBlocksChangeNothing)
{
    const QuillaryFile written = writtenDocument({false, 1, 1, 20});
    QuillaryFile withExtras;
    // Three blocks the getters must pass over: a custom image, a name no getter asks for, and a
    // known setting name with id 1 instead of 0.
    withExtras.setCustomImage(pattern(8, 9));
    withExtras.setIntegerValue("somethingNew", 0, 0, 5);
    withExtras.setIntegerValue("converterSetting", 1, 0, 2);
    // The extras come first, so a search that stopped at the first "converterSetting" without
    // looking at its id would find the wrong one.
    std::string encoded = withExtras.encodeData() + written.encodeData();
    const QuillaryFile read(encoded);
    EXPECT_EQ(read.getDataBlockCount(), 15);
    expectSameContent(read, written);
}

TEST(QuillaryFile, ImagesAreFoundByIdWithAnyTagAndTheFirstCounts)
{
    const auto first = PixelArt::picture({"r"});
    const auto second = PixelArt::picture({"g"});
    // Two blocks share the id 48. The red one has tag 7 and comes first, and it must win over the
    // green one with tag 0.
    const std::string encoded = imageRecord(48, 7, pngText(*first)) + imageRecord(48, 0, pngText(*second));
    const QuillaryFile doc(encoded);
    ASSERT_NE(doc.getImage(48), nullptr);
    EXPECT_EQ(PixelArt::art(*doc.getImage(48)), PixelArt::Art{"r"});
    EXPECT_EQ(doc.getImage(64), nullptr);
    EXPECT_EQ(doc.getImage(100), nullptr);

    FileFormatData version("string", 1, 9);
    version.setData("tagged");
    EXPECT_EQ(QuillaryFile(version.encodeData()).getVersion(), "tagged");
}

TEST(QuillaryFile, SettingsWithAnotherTagAreNotFound)
{
    QuillaryFile doc;
    // Settings are looked up by name, id and tag together, unlike images and the version. The
    // stored values 2 and true differ from the defaults, so a match despite the tags 1 and 3 would
    // show.
    doc.setIntegerValue("converterSetting", 0, 1, 2);
    doc.setBooleanValue("fillSetting", 0, 3, true);
    EXPECT_EQ(QuillaryFile(doc.encodeData()).getSettings(), SettingsState{});
}

TEST(QuillaryFile, SettingsAreBroughtIntoRange)
{
    // Converter and edge values outside 0 to 2 and 0 to 3 fall back to 0, while transparency is
    // held within 0 to 100, so 101 becomes 100. Fractions are rounded: 1.4 gives 1, 2.6 gives 3
    // and 49.5 gives 50. Only the exact text "true" switches the fill on; "TRUE" and "1" do not.
    const struct {
        const char* converter;
        const char* edge;
        const char* transparency;
        const char* fill;
        SettingsState expected;
    } cases[] = {
        {"2", "3", "100", "true", {true, 2, 3, 100}},
        {"0", "0", "0", "false", {false, 0, 0, 0}},
        {"3", "4", "101", "TRUE", {false, 0, 0, 100}},
        {"-1", "-1", "-5", "1", {false, 0, 0, 0}},
        {"1.4", "2.6", "49.5", "true", {true, 1, 3, 50}},
        {"99999999999", "junk", "-99999999999", "", {false, 0, 0, 0}},
        {nullptr, nullptr, nullptr, nullptr, {false, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        QuillaryFile doc;
        const std::pair<const char*, const char*> blocks[] = {{"converterSetting", c.converter},
                                                              {"edgeSetting", c.edge},
                                                              {"transparencySetting", c.transparency},
                                                              {"fillSetting", c.fill}};
        for (const auto& [name, text] : blocks) {
            // A null entry leaves the block out altogether, which tests a missing setting and not
            // a badly written one.
            if (!text)
                continue;
            // The text is stored as it stands because the typed setters could not write values
            // such as "junk" or "1.4".
            auto block = std::make_shared<FileFormatData>(name, 0, 0);
            block->setData(text);
            doc.addDataBlock(block);
        }
        EXPECT_EQ(QuillaryFile(doc.encodeData()).getSettings(), c.expected)
            << (c.converter ? c.converter : "missing") << ' ' << (c.edge ? c.edge : "") << ' '
            << (c.transparency ? c.transparency : "");
    }
}

TEST(QuillaryFile, UnreadableImageDataEmptiesOnlyThatSize)
{
    const auto small = PixelArt::picture({"rgb"});
    std::string truncatedPng = pngText(*small);
    // A PNG ends with a 12-byte end chunk, so losing ten bytes leaves only a stump of it.
    truncatedPng.resize(truncatedPng.size() - 10);
    // The first picture is one pixel wider than the decoder accepts. The good picture comes last
    // to show that the unreadable ones before it do not stop the reading.
    const std::string encoded = imageRecord(512, 0, pngText(Picture(Png::MaxDecodeSide + 1, 1))) +
                                imageRecord(256, 0, "not a picture") + imageRecord(128, 0, truncatedPng) +
                                imageRecord(48, 0, pngText(*small));
    const QuillaryFile doc(encoded);
    EXPECT_EQ(doc.getImage(512), nullptr);
    EXPECT_EQ(doc.getImage(256), nullptr);
    EXPECT_EQ(doc.getImage(128), nullptr);
    ASSERT_NE(doc.getImage(48), nullptr);
    EXPECT_EQ(PixelArt::art(*doc.getImage(48)), PixelArt::Art{"rgb"});
}

// Every picture a document stores has its icon's size; one more than twice that on a side is
// not decoded, and reads as an unreadable picture, as a damaged one does.
TEST(QuillaryFile, PicturesLargerThanTwiceTheirIconAreNotDecoded)
{
    // Sixty bytes keep the PNG signature and header chunk, 8 + 25 = 33 bytes, so the picture's
    // size is still known while its data is cut.
    const std::string damaged = pngText(*pattern(16, 1)).substr(0, 60);
    // The limit is inclusive: 32 is accepted for 16 and 1024 for 512, but 49 is over 48 for the
    // 24-pixel icon, and a height of 65 is over 64 for the 32-pixel one.
    const std::string encoded = imageRecord(16, 0, pngText(Picture(32, 32))) +
                                imageRecord(24, 0, pngText(Picture(49, 1))) +
                                imageRecord(32, 0, pngText(Picture(1, 65))) + imageRecord(48, 0, damaged) +
                                imageRecord(128, 0, "") + imageRecord(512, 0, pngText(Picture(1024, 3)));
    const QuillaryFile doc(encoded);
    // Both flags are false where there is nothing to read: 128 has a block without data and 256
    // has no block. Neither counts as an error.
    const struct {
        std::int32_t size;
        bool read;
        bool unreadable;
    } cases[] = {
        {16, true, false},   {24, false, true},   {32, false, true},  {48, false, true},
        {128, false, false}, {256, false, false}, {512, true, false},
    };
    for (const auto& c : cases) {
        const auto read = doc.readImage(c.size);
        // valueOr gives null both for a failure and for an empty size, so the next line must look
        // at the result itself to tell them apart. getImage makes no such distinction.
        EXPECT_EQ(read.valueOr(nullptr) != nullptr, c.read) << c.size;
        EXPECT_EQ(!read, c.unreadable) << c.size;
        EXPECT_EQ(doc.getImage(c.size) != nullptr, c.read) << c.size;
    }
}

TEST(QuillaryFile, DamagedBytesMakeNoDocument)
{
    const std::string encoded = writtenDocument({true, 1, 1, 1}).encodeData();
    // Without its last byte, the final record is shorter than the length in its header says.
    EXPECT_THROW(QuillaryFile(encoded.substr(0, encoded.size() - 1)), InvalidDocumentError);
    // Two spare bytes after the last record are too few for another header, and they are refused
    // rather than ignored.
    EXPECT_THROW(QuillaryFile(encoded + std::string(2, '\0')), InvalidDocumentError);
    // The PNG signature read as a record begins with the length 0x89504E47, far beyond the eight
    // bytes given.
    EXPECT_THROW(QuillaryFile(std::string_view("\x89PNG\r\n\x1a\n")), InvalidDocumentError);
}

TEST_F(QuillaryFileOnDisk, WritesAndReadsDocumentFiles)
{
    const std::string path = (dir / "Icons.qlr").string();
    const QuillaryFile written = writtenDocument({true, 2, 0, 35});
    const auto saved = written.writeFile(path);
    ASSERT_TRUE(saved) << saved.why();
    // The file holds the encoded records and nothing else, with no header or trailer of its own.
    EXPECT_EQ(std::filesystem::file_size(path), written.encodeData().size());
    const auto read = QuillaryFile::readFile(path);
    ASSERT_TRUE(read) << read.why();
    expectSameContent(**read, written);
}

TEST_F(QuillaryFileOnDisk, ReadingAFileThatIsNoDocumentSaysSo)
{
    const std::string path = (dir / "bad.qlr").string();
    // Read as a record length, the letters "this" are 0x74686973, far more than the 22 bytes in
    // the file.
    std::ofstream(path, std::ios::binary) << "this is not a document";
    const auto bad = QuillaryFile::readFile(path);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.why(), "\u201Cbad.qlr\u201D is damaged or is not a Quillary document.");

    // A missing file gets a message of its own. Both messages give the file name without its
    // folder.
    const auto missing = QuillaryFile::readFile((dir / "missing.qlr").string());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.why(), "\u201Cmissing.qlr\u201D could not be found.");
}

TEST_F(QuillaryFileOnDisk, AFailedWriteKeepsTheOldFile)
{
    const std::string path = (dir / "Icons.qlr").string();
    std::ofstream(path, std::ios::binary) << "old";
    const auto noFolder = writtenDocument({}).writeFile((dir / "no such folder" / "x.qlr").string());
    ASSERT_FALSE(noFolder);
    EXPECT_FALSE(noFolder.why().empty());
    // The old file itself stays writable, but nothing new can be created in the folder. A write
    // that went straight into the old file would therefore succeed, and the expected failure would
    // not come.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Permissions do not bind every user, so a probe file tells whether the folder really refuses
    // writes. If it does not, the checks that need a refusal are skipped.
    const bool canStillWrite = std::ofstream((dir / "probe").string()).good(); // true when run as root
    if (!canStillWrite) {
        EXPECT_FALSE(writtenDocument({}).writeFile(path));
        std::ifstream in(path, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
    // TearDown could not delete the folder's entries without write permission, so it is given back
    // here.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}

TEST(QuillaryFile, PicturesSetTogetherAreStoredAsOneByOne)
{
    std::vector<PicturePtr> pictures;
    int seed = 0;
    for (std::int32_t size : IconSizes)
        pictures.push_back(size == 48 ? nullptr : pattern(size, ++seed));
    QuillaryFile oneByOne;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        oneByOne.setImage(pictures[i], IconSizes[i]);
    QuillaryFile together;
    together.setImages(pictures, IconSizes);
    EXPECT_EQ(together.encodeData(), oneByOne.encodeData());
    // Seven pictures with two sizes cannot be paired, and the call throws instead of storing the
    // first two.
    EXPECT_THROW(together.setImages(pictures, std::span(IconSizes).first(2)), std::invalid_argument);
}
