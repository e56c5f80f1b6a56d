/*
 * Checks two readers with a size limit, readWholeFile and readFileStart, against real files in a
 * temporary folder. The first refuses a file larger than its limit, while the second cuts the
 * contents at the limit and succeeds. Both must turn away folders, pipes and devices with the same
 * texts, so one table of cases is run through each of them.
 */
#include "platform/storage/RegularFile.h"
#include "platform/storage/AtomicFile.h"
#include "support/BoundedRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(RegularFile, ReadsAWholeFileUpToItsLimit)
{
    TempDir dir;
    const auto path = (dir.path / "data.bin").string();
    const std::string data(100, 'x');
    ASSERT_TRUE(writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}));
    // The limit is inclusive: 100 bytes pass with a limit of 100 and are refused with 99.
    const auto contents = readWholeFile(path, 100);
    ASSERT_TRUE(contents) << contents.why();
    EXPECT_EQ(*contents, data);
    const auto tooLarge = readWholeFile(path, 99);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.why(), "\u201Cdata.bin\u201D is too large to be opened.");
}

// A named pipe without a writer would block an ordinary open for ever; each read runs in a
// child process that is killed at the time limit, so such a fault fails instead of hanging.
TEST(RegularFile, OnlyRegularFilesAreOpenedAndTheOthersSayWhatTheyAre)
{
    TempDir dir;
    fs::create_directory(dir.path / "Icons");
    ASSERT_EQ(::mkfifo((dir.path / "pipe.qlr").c_str(), 0600), 0);
    // The target is relative to the link's own folder. The error describes the pipe that the link
    // leads to but names the link, which is the path the caller gave.
    fs::create_symlink("pipe.qlr", dir.path / "link.qlr");
    // Names that are not UTF-8 text, as a program that reads names as text hands them on: each
    // stray byte replaced by U+FFFD.
    std::ofstream(dir.path / "caf\xE9.qlr") << "x";
    // The literal is in two parts because a hex escape takes in every hex digit that follows:
    // written as one, \x80b would be a single escape too large for a char.
    std::ofstream(dir.path / "a\xE9\x80"
                             "b.png")
        << "x";
    const std::string nonUtf8 = " has a name that is not UTF-8 text, which Quillary cannot open. Renaming the file "
                                "lets Quillary open it.";
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {(dir.path / "Icons").string(), "\u201CIcons\u201D is a folder, not a regular file."},
        {(dir.path / "Icons").string() + "/", "\u201CIcons\u201D is a folder, not a regular file."},
        {(dir.path / "pipe.qlr").string(), "\u201Cpipe.qlr\u201D is a named pipe, not a regular file."},
        {(dir.path / "link.qlr").string(), "\u201Clink.qlr\u201D is a named pipe, not a regular file."},
        {"/dev/null", "\u201Cnull\u201D is a device, not a regular file."},
        {(dir.path / "missing.qlr").string(), "\u201Cmissing.qlr\u201D could not be found."},
        {(dir.path / "missing" / "x.qlr").string(), "\u201Cx.qlr\u201D could not be found."},
        {(dir.path / "caf\uFFFD.qlr").string(), "\u201Ccaf\uFFFD.qlr\u201D" + nonUtf8},
        {(dir.path / "a\uFFFD\uFFFD"
                     "b.png")
             .string(),
         "\u201Ca\uFFFD\uFFFD"
         "b.png\u201D" +
             nonUtf8},
        {(dir.path / "x\uFFFD.qlr").string(), "\u201Cx\uFFFD.qlr\u201D could not be found."},
        {"", "No file was named."},
    };
    // Both readers have the same signature, which lets the braced list deduce one function pointer
    // type.
    for (const auto read : {readWholeFile, readFileStart})
        for (const auto& c : cases) {
            const Bounded::Run run = Bounded::run(
                [&] {
                    const auto contents = read(c.path, 1000);
                    // The result comes back as text, so a read that succeeds gives a word that
                    // equals none of the expected errors.
                    return contents ? std::string("read") : contents.why();
                },
                std::chrono::seconds(5));
            ASSERT_TRUE(run.finished) << c.path << " blocked";
            EXPECT_EQ(run.result, c.error) << c.path;
        }
}

TEST(RegularFile, ReadsTheStartOfAFile)
{
    TempDir dir;
    const auto path = (dir.path / "picture.png").string();
    const std::string data(100000, 'x');
    ASSERT_TRUE(writeFileAtomically(path, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}));
    // A limit of 0 is a success with no bytes, and a limit past the end gives what there is:
    // 200000 yields 100000.
    for (const std::uint64_t limit : {0ull, 12ull, 65536ull, 70000ull, 100000ull, 200000ull}) {
        const auto contents = readFileStart(path, limit);
        ASSERT_TRUE(contents) << contents.why();
        EXPECT_EQ(contents->size(), std::min<std::uint64_t>(limit, data.size())) << limit;
    }
}
