/*
 * Checks how a document's pictures and settings are turned into a block file and read back. A
 * DocumentContent goes out through toFile, whose blocks are compared one by one, and comes back
 * through fromFile, either from encoded bytes in memory or from disk through readDocument.
 * Hand-built QuillaryFile objects supply input that toFile would not produce, such as settings out
 * of range and damaged pictures. fromFile repairs or empties what it cannot use, while
 * readDocument also refuses a whole file and gives the reason.
 */
#include "model/DocumentContent.h"
#include "files/IconTestSupport.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/AtomicFile.h"
#include "support/PatternPictures.h"

#include <gtest/gtest.h>

namespace {

using PatternPictures::pattern;

// Pictures in the 256, 48 and 24 pixel icons; the others empty.
DocumentContent someContent()
{
    DocumentContent content;
    // The index is the position in IconSizes, which runs 512, 256, 128, 48, 32, 24, 16, so 1, 3
    // and 5 are the 256, 48 and 24 pixel icons.
    content.pictures[1] = pattern(256, 1);
    content.pictures[3] = pattern(48, 2);
    content.pictures[5] = pattern(24, 3);
    // The order is fill, converter, edge depth, transparency. The file stores them in another
    // order, with fill last.
    content.settings = {true, 2, 2, 70};
    return content;
}

void expectSameContent(const DocumentContent& read, const DocumentContent& written)
{
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        // Both must be empty or both filled before the pictures are dereferenced below. A failed
        // ASSERT leaves only this helper, so the calling test runs on.
        ASSERT_EQ(read.pictures[i] == nullptr, written.pictures[i] == nullptr) << IconSizes[i];
        if (written.pictures[i]) {
            EXPECT_TRUE(*read.pictures[i] == *written.pictures[i]) << IconSizes[i];
        }
    }
    EXPECT_EQ(read.settings, written.settings);
}

// A file of the given bytes in dir.
std::string fileIn(const IconTest::TempDir& dir, const std::string& name, const std::string& bytes)
{
    const std::string p = dir / name;
    // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(writeFileAtomically(p, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    return p;
}

} // namespace

TEST(DocumentContent, WritesTheTwelveBlocksInDocumentOrder)
{
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "no picture" : "three pictures");
        const DocumentContent content = empty ? DocumentContent{} : someContent();
        const QuillaryFile file = content.toFile("1.0.0 Development 1");
        struct Block {
            const char* name;
            std::int32_t id;
            std::string data; // "*" for PNG bytes
        };
        const std::string png = "*";
        // An empty icon still gets its block, with empty data, so the count and the positions are
        // the same for both documents. Settings are stored as text: decimal numbers, and true or
        // false for fill.
        const std::vector<Block> expected = {
            {"string", 1, "1.0.0 Development 1"},
            {"image", 512, ""},
            {"image", 256, empty ? "" : png},
            {"image", 128, ""},
            {"image", 48, empty ? "" : png},
            {"image", 32, ""},
            {"image", 24, empty ? "" : png},
            {"image", 16, ""},
            {"converterSetting", 0, empty ? "0" : "2"},
            {"edgeSetting", 0, empty ? "0" : "2"},
            {"transparencySetting", 0, empty ? "0" : "70"},
            {"fillSetting", 0, empty ? "false" : "true"},
        };
        ASSERT_EQ(file.getDataBlockCount(), 12);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const FileFormatDataPtr block = file.getDataBlock(static_cast<std::int32_t>(i));
            EXPECT_EQ(block->getName(), expected[i].name) << i;
            EXPECT_EQ(block->getId(), expected[i].id) << i;
            EXPECT_EQ(block->getTag(), 0) << i;
            const std::string& data = block->getData();
            // Only the PNG signature is checked here; the pixels are compared by the read back
            // after the loop.
            if (expected[i].data == png) {
                EXPECT_TRUE(Png::hasSignature({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()})) << i;
            } else {
                EXPECT_EQ(data, expected[i].data) << i;
            }
        }
        // Read back from its encoding: the same pictures and settings.
        expectSameContent(DocumentContent::fromFile(QuillaryFile(file.encodeData())), content);
    }
}

TEST(DocumentContent, SettingsOutOfRangeAreBroughtIntoRangeAndMissingOnesReadZero)
{
    QuillaryFile file;
    file.setVersion("9.9");
    // An unknown converter falls back to 0, not to the nearest valid row: 7 reads as 0.
    // Transparency is clamped instead, so 250 reads as 100. No fill block is written, which gives
    // false.
    file.setIntegerValue(QuillaryFile::ConverterSettingName, 0, 0, 7);
    file.setIntegerValue(QuillaryFile::EdgeSettingName, 0, 0, -3);
    file.setIntegerValue(QuillaryFile::TransparencySettingName, 0, 0, 250);
    const DocumentContent read = DocumentContent::fromFile(file);
    EXPECT_EQ(read.settings, (SettingsState{false, 0, 0, 100}));
    for (const PicturePtr& picture : read.pictures)
        EXPECT_EQ(picture, nullptr);
}

// A picture the document holds but that cannot be read (damaged, or larger than twice its
// icon's size) leaves its icon empty and is marked; an empty block is no picture and no fault.
TEST(DocumentContent, PicturesThatCannotBeReadLeaveTheirIconsEmptyAndAreNamed)
{
    QuillaryFile file;
    file.setVersion("1.0");
    // Built by hand because setImage takes a picture and could not store broken bytes. The data
    // opens with a full PNG signature, so a check of the signature alone would accept it.
    auto damaged = std::make_shared<FileFormatData>(std::string(QuillaryFile::ImageName), 512, 0);
    damaged->setData("\x89PNG\r\n\x1a\n but no more");
    file.addDataBlock(damaged);
    file.setImage(pattern(256, 1), 256);
    file.setImage(pattern(96, 2), 48); // twice the icon's side: still read
    // The limit for this icon is 2 x 32 = 64 pixels, and 97 exceeds it.
    file.setImage(pattern(97, 3), 32); // larger
    file.setImage(nullptr, 16);
    const DocumentContent read = DocumentContent::fromFile(file);
    // Marks indexes 0 and 4, the 512 and 32 pixel icons. The 128 and 24 pixel icons have no block
    // at all and stay unmarked, like the 16 pixel icon with its empty one.
    const std::array<bool, IconCount> unreadable{true, false, false, false, true, false, false};
    EXPECT_EQ(read.unreadable, unreadable);
    EXPECT_EQ(read.pictures[0], nullptr);
    ASSERT_NE(read.pictures[1], nullptr);
    ASSERT_NE(read.pictures[3], nullptr);
    // The picture keeps its own 96 pixels; reading does not scale it to the icon's 48.
    EXPECT_EQ(read.pictures[3]->width(), 96);
    EXPECT_EQ(read.pictures[4], nullptr);
    EXPECT_EQ(read.unreadablePicturesText(), "The 512 and 32 pixel icons are left empty.");

    DocumentContent content;
    EXPECT_EQ(content.unreadablePicturesText(), "");
    content.unreadable[6] = true;
    EXPECT_EQ(content.unreadablePicturesText(), "The 16 pixel icon is left empty.");
    // Index 6 is still set from above, so three icons are named. They are listed in icon order,
    // not in the order they were marked.
    content.unreadable[0] = content.unreadable[3] = true;
    EXPECT_EQ(content.unreadablePicturesText(), "The 512, 48 and 16 pixel icons are left empty.");
    // A document that is read whole marks nothing.
    EXPECT_EQ(DocumentContent::fromFile(someContent().toFile("1.0")).unreadable, (std::array<bool, IconCount>{}));
}

TEST(DocumentContent, ReadingRefusesWhatIsNoDocument)
{
    const IconTest::TempDir dir;
    const std::string png = [] {
        const Bytes b = Png::encode(*pattern(16, 4));
        return std::string(b.begin(), b.end());
    }();
    QuillaryFile settingsOnly;
    settingsOnly.setSettings({true, 1, 1, 10});
    struct Case {
        const char* what;
        std::string path;
        std::string error;
    };
    // A well-formed container with neither a version nor a picture (an empty file, blocks of
    // other names) is no document, as a damaged one is not.
    const Case refused[] = {
        {"missing file", dir / "missing.qlr", "\u201Cmissing.qlr\u201D could not be found."},
        {"a record too short", fileIn(dir, "short.qlr", std::string("\0\0\0\x05", 4)),
         "\u201Cshort.qlr\u201D is damaged or is not a Quillary document."},
        {"empty file", fileIn(dir, "empty.qlr", ""), "\u201Cempty.qlr\u201D is damaged or is not a Quillary document."},
        {"a picture", fileIn(dir, "picture.qlr", png),
         "\u201Cpicture.qlr\u201D is damaged or is not a Quillary document."},
        {"settings alone", fileIn(dir, "settings.qlr", settingsOnly.encodeData()),
         "\u201Csettings.qlr\u201D is damaged or is not a Quillary document."},
        {"a folder", (dir / "folder.qlr"), "\u201Cfolder.qlr\u201D is a folder, not a regular file."},
    };
    // The table above holds only the path. The folder has to exist before the loop reads it, or
    // the case would end as a file that could not be found.
    std::filesystem::create_directory(dir / "folder.qlr");
    for (const Case& c : refused) {
        const auto read = DocumentContent::readDocument(c.path);
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.why(), c.error) << c.what;
    }

    // A version block alone makes an empty document.
    QuillaryFile versionOnly;
    // Differs from the refused settings file in holding a version, which is enough for a document
    // even with no picture or setting.
    versionOnly.setVersion("1.0");
    const auto empty = DocumentContent::readDocument(fileIn(dir, "version.qlr", versionOnly.encodeData()));
    ASSERT_TRUE(empty);
    expectSameContent(*empty, DocumentContent{});
    const DocumentContent content = someContent();
    // The same round trip as in the first test, but through a file on disk and readDocument's
    // checks.
    const auto read = DocumentContent::readDocument(fileIn(dir, "doc.qlr", content.toFile("1.0").encodeData()));
    ASSERT_TRUE(read);
    expectSameContent(*read, content);
}
