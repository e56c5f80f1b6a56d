/*
 * Follows pictures from being added to an icon file to the bytes that a save leaves on disk. The
 * base class is driven through its replaceable hook, while the ICNS writer is checked block by
 * block and then by reading its file back. Refused saves must report a message, leave an existing
 * file as it was and create no new one.
 */
#include "files/IconFile.h"
#include "IconTestSupport.h"
#include "files/ICNSFile.h"
#include "files/iconObject.h"
#include "platform/base/ByteOrder.h"

#include <gtest/gtest.h>

#include <map>

using namespace IconTest;

TEST(IconFile, AddImageIgnoresNull)
{
    IconFile file;
    const auto a = iconPicture(16);
    for (const PicturePtr& p : {a, PicturePtr{}, iconPicture(32), iconPicture(48), iconPicture(128), iconPicture(256)})
        file.addImage(p);
    // Six entries go in and one is empty, so five remain, in the order they were added.
    ASSERT_EQ(file.getImages().size(), 5u);
    EXPECT_EQ(file.getImages()[0], a); // the caller's own picture, not a copy
}

TEST(IconFile, WritesWhatCreateIconReturns)
{
    TempDir dir;
    const std::string path = dir / "out.bin";
    writeBytes(path, Bytes(5000, 7));
    IconFile file;
    ASSERT_TRUE(file.saveIcon(path));
    // The 5000 earlier bytes must be gone as well: a save replaces the old content rather than
    // writing over its start.
    EXPECT_TRUE(readBytes(path).empty()); // no hook: an empty file
    file.CreateIcon = [] { return Bytes{1, 2, 3}; };
    ASSERT_TRUE(file.saveIcon(path));
    EXPECT_EQ(readBytes(path), (Bytes{1, 2, 3}));
    EXPECT_TRUE(fs::exists(path)); // the name is used exactly as given
}

TEST(IconFile, UnwritableDestinationKeepsTheOldFile)
{
    TempDir dir;
    writeBytes(dir / "file", Bytes{9});
    ICNSFile file;
    file.addImage(iconPicture(16));
    // "file" is a regular file used here as a folder, so the path cannot be opened whatever rights
    // the user has.
    EXPECT_FALSE(file.saveIcon(dir / "file/icon.icns"));
    EXPECT_FALSE(file.getErrorMessage().empty());
    EXPECT_EQ(readBytes(dir / "file"), Bytes{9});
}

TEST(ICNSFile, AFileWithoutAPictureOfItsSizesIsNotWritten)
{
    // Nothing at all, or only sizes the family has no slot for (24 pixels, not square): no file
    // of the header alone, which readers show as nothing.
    TempDir dir;
    writeBytes(dir / "old.icns", Bytes{7});
    ICNSFile empty, unfit;
    unfit.addImage(iconPicture(24));
    unfit.addImage(Picture::create(32, 16));
    // Each object tries a name that exists and one that does not, to show that a refusal neither
    // empties the first nor creates the second.
    for (ICNSFile* file : {&empty, &unfit}) {
        for (const char* name : {"old.icns", "new.icns"})
            EXPECT_FALSE(file->saveIcon(dir / name)) << name;
        EXPECT_EQ(file->getErrorMessage(),
                  "An ICNS file holds the 512, 256, 128, 48, 32 and 16 pixel icons; none of them has a picture.");
    }
    EXPECT_EQ(readBytes(dir / "old.icns"), Bytes{7});
    EXPECT_FALSE(fs::exists(dir / "new.icns"));
}

TEST(ICNSFile, WritesEverySizeOfTheFamily)
{
    TempDir dir;
    ICNSFile file;
    std::map<std::int32_t, PicturePtr> pictures;
    // The 24-pixel picture has no slot, but beside sizes that fit it is left out without failing
    // the save.
    for (std::int32_t size : {512, 256, 128, 48, 32, 24, 16}) {
        pictures[size] = iconPicture(size);
        file.addImage(pictures[size]);
    }
    const auto unmasked = Picture::create(32, 32, 0x445566);
    file.addImage(unmasked); // replaces the earlier 32-pixel picture
    ASSERT_TRUE(file.saveIcon(dir / "icon.icns"));
    EXPECT_TRUE(unmasked->mask()); // asked for its mask, it got one
    const Bytes b = readBytes(dir / "icon.icns");
    // Bytes 4 to 7 hold the length of the whole file, header included, in big-endian order.
    ASSERT_EQ(ByteOrder::getBE32(b, 4), b.size());
    std::vector<std::string> codes;
    // Blocks follow the 8-byte header, each with a 4-byte code and a 4-byte length that counts
    // these 8 bytes too. A block of length 20 at position 8 therefore puts the next one at 28.
    for (std::size_t pos = 8; pos + 8 <= b.size();) {
        const std::string code(b.begin() + static_cast<std::ptrdiff_t>(pos),
                               b.begin() + static_cast<std::ptrdiff_t>(pos) + 4);
        const std::uint32_t length = ByteOrder::getBE32(b, pos + 4);
        // A length of 0 would keep the loop on the same block for ever, so the test stops here.
        ASSERT_GE(length, 8u);
        codes.push_back(code);
        if (code == "is32" || code == "il32" || code == "ih32") {
            // Only "it32" has four zero bytes ahead of its colour data; the smaller sizes start
            // with the data at once, and these pictures open with a run of one colour, whose
            // control byte is not zero.
            EXPECT_NE(b[pos + 8], 0) << code;
        } else if (code == "it32") {
            EXPECT_EQ(ByteOrder::getBE32(b, pos + 8), 0u);
        } else if (code == "ic08" || code == "ic09") {
            EXPECT_TRUE(Png::hasSignature({b.data() + pos + 8, length - 8u})) << code;
        }
        pos += length;
    }
    // One "il32" pair shows that the second 32-pixel picture took the place of the first. The PNG
    // blocks have no mask block, since a PNG carries its own alpha.
    EXPECT_EQ(codes, (std::vector<std::string>{"is32", "s8mk", "il32", "l8mk", "ih32", "h8mk", "it32", "t8mk", "ic08",
                                               "ic09"}));

    // Every picture comes back exactly, with its mask.
    iconObject read(dir / "icon.icns");
    EXPECT_FALSE(read.Error) << read.ErrorMessage;
    EXPECT_EQ(*read.small, *pictures[16]);
    EXPECT_EQ(*read.Large, *unmasked);
    EXPECT_EQ(*read.Huge, *pictures[48]);
    EXPECT_EQ(*read.Thumbnail, *pictures[128]);
    EXPECT_EQ(*read.ResolutionIndependant, *pictures[256]);
}
