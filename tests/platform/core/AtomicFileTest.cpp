/*
 * Exercises the write that replaces a whole file in one go and the bounded read that goes with it.
 * Each test writes into a temporary folder and looks at what is left there: contents, permissions
 * and the number of entries. Two of the failure tests first store an old file, make the next write
 * fail and expect the old bytes with nothing beside them.
 */
#include "platform/core/AtomicFile.h"
#include "platform/core/RegularFile.h"
#include "support/DescriptorLimit.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& p)
{
    std::string s;
    readWholeFile(p.string(), &s, 1 << 20);
    return s;
}
} // namespace

TEST(AtomicFile, ReplacesTheTargetWhole)
{
    TempDir dir;
    const auto target = dir.path / "a.bin";
    const std::string first = "first", second = "second!";
    ASSERT_TRUE(writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}));
    ASSERT_TRUE(writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(second.data()), second.size()}));
    EXPECT_EQ(slurp(target), second);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1); // no temp left
}

TEST(AtomicFile, NewFilesFollowTheUmaskAndOldFilesKeepTheirPermissions)
{
    TempDir dir;
    const auto target = dir.path / "private.bin";
    const std::string data = "data";
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
    // The umask belongs to the whole process, so the old one is put back before an assertion can
    // leave the test. With 077, group and others get no bits on a new file.
    const mode_t saved = ::umask(077);
    const bool written = writeFileAtomically(target.string(), bytes);
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // 0640 is neither the 0600 of the first write nor the 0644 usual under a umask of 022, so
    // finding it again shows that the mode came from the old file.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(target.string(), bytes));
    EXPECT_EQ(fs::status(target).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile)
{
    // Two ways the new file cannot be made: a read-only folder (which root writes to all the
    // same, so only for others) and no file descriptor left (for everyone).
    for (const bool readOnlyFolder : {true, false}) {
        SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "no descriptor left");
        if (readOnlyFolder && ::geteuid() == 0)
            continue;
        TempDir dir;
        const auto target = dir.path / "keep.bin";
        const std::string old = "old";
        ASSERT_TRUE(writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(old.data()), old.size()}));
        std::string error;
        // Starts as the wrong answer, so that only a write that reports failure can pass.
        bool written = true;
        if (readOnlyFolder) {
            // Read and execute stay, so the old file can still be opened and the folder listed
            // below; only adding a name is denied.
            fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
            written = writeFileAtomically(target.string(), {}, &error);
        } else {
            // Kept to this branch, because the checks below open the target and list the folder,
            // which takes descriptors.
            const DescriptorLimit noMoreFiles;
            written = writeFileAtomically(target.string(), {}, &error);
        }
        EXPECT_FALSE(written);
        EXPECT_NE(error.find("Cannot create"), std::string::npos) << error;
        EXPECT_EQ(slurp(target), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    }
}

TEST(AtomicFile, MissingFolderAndOversizeReadAreErrors)
{
    std::string error, contents;
    EXPECT_FALSE(writeFileAtomically("/nonexistent-folder/x.bin", {}, &error));
    EXPECT_FALSE(error.empty());
    TempDir dir;
    const auto target = dir.path / "big.bin";
    const std::string data(100, 'x');
    ASSERT_TRUE(writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}));
    // The file has 100 bytes and the bound is 99: one byte too many is an error, not a shortened
    // text.
    EXPECT_FALSE(readWholeFile(target.string(), &contents, 99, &error));
    EXPECT_FALSE(readWholeFile(dir.path.string(), &contents, 1000, &error)); // a folder
}

TEST(AtomicFile, AWriteCutShortLeavesTheOldFile)
{
    // A file-size limit makes the write fail part-way, even for root.
    TempDir dir;
    const auto target = dir.path / "keep.bin";
    const std::string old = "old", large(4096, 'n');
    ASSERT_TRUE(writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(old.data()), old.size()}));
    std::string error;
    bool ok = true;
    {
        // The 4096 new bytes cross the limit of 1024. The block ends the limit before the checks,
        // whose own output may go to a file.
        const FileSizeLimit limit(1024);
        ok = writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(large.data()), large.size()}, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("Cannot write"), std::string::npos) << error;
    EXPECT_EQ(slurp(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}
