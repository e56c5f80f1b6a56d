#include "platform/storage/AtomicFile.h"
#include "platform/storage/RegularFile.h"
#include "support/DescriptorLimit.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

TEST(AtomicFile, ReplacesTheTargetWhole)
{
    TempDir dir;
    const auto target = dir.path / "a.bin";
    const std::string first = "first", second = "second!";
    ASSERT_TRUE(
        writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(first.data()), first.size()}));
    ASSERT_TRUE(
        writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(second.data()), second.size()}));
    EXPECT_EQ(slurp(target), second);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1); // no temp left
}

TEST(AtomicFile, NewFilesFollowTheUmaskAndOldFilesKeepTheirPermissions)
{
    TempDir dir;
    const auto target = dir.path / "private.bin";
    const std::string data = "data";
    const std::span<const std::uint8_t> bytes{reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
    const mode_t saved = ::umask(077);
    const bool written = writeFileAtomically(target.string(), bytes).ok();
    ::umask(saved);
    ASSERT_TRUE(written);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(target.string(), bytes));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFile)
{
    // Two ways the new file cannot be made: a read-only folder (for an unprivileged user, as
    // root writes into any folder) and no file descriptor left (for everyone).
    for (const bool readOnlyFolder : {true, false}) {
        SCOPED_TRACE(readOnlyFolder ? "read-only folder" : "no descriptor left");
        TempDir dir;
        const auto target = dir.path / "keep.bin";
        ASSERT_TRUE(writeFileAtomically(target.string(), bytesOf("old")));
        std::string error;
        if (readOnlyFolder) {
            // The file is the user's own: only the folder keeps it from being replaced.
            ASSERT_TRUE(Unprivileged::giveToUser(dir.path) && Unprivileged::giveToUser(target));
            fs::permissions(dir.path, fs::perms::owner_read | fs::perms::owner_exec);
            error = Unprivileged::inChildProcess([&] {
                const auto written = writeFileAtomically(target.string(), {});
                return written ? std::string("(written)") : written.why();
            });
        } else {
            const DescriptorLimit noMoreFiles;
            const auto written = writeFileAtomically(target.string(), {});
            ASSERT_FALSE(written);
            error = written.why();
        }
        EXPECT_EQ(error, readOnlyFolder
                             ? "\u201Ckeep.bin\u201D could not be saved: you do not have permission to write in "
                               "the folder \u201C" +
                                   dir.path.filename().string() + "\u201D."
                             : "\u201Ckeep.bin\u201D could not be saved: too many open files.");
        EXPECT_EQ(slurp(target), "old");
        EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"keep.bin"});
    }
}

TEST(AtomicFile, AReadOnlyFileIsNotReplaced)
{
    // Renaming over a file needs only the folder's permission: the file's own is asked first.
    // A file without any write permission bit is kept from root too; one that is only another
    // user's is read-only for the unprivileged user.
    TempDir dir;
    ASSERT_TRUE(Unprivileged::giveToUser(dir.path));
    fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const auto noWriteBit = dir.path / "Icons.qlr";
    const auto othersFile = dir.path / "Theirs.qlr";
    ASSERT_TRUE(writeFileAtomically(noWriteBit.string(), bytesOf("old")));
    ASSERT_TRUE(writeFileAtomically(othersFile.string(), bytesOf("theirs")));
    fs::permissions(noWriteBit, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(othersFile, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    if (::geteuid() != 0) // made by the user, so the user's own: another user's file cannot be had
        fs::permissions(othersFile, fs::perms::owner_read | fs::perms::others_read);
    fs::create_symlink("Icons.qlr", dir.path / "link.qlr");

    auto attempt = [](const fs::path& path) {
        const auto written = writeFileAtomically(path.string(), bytesOf("new"));
        return written ? std::string("(written)") : written.why();
    };
    EXPECT_EQ(attempt(noWriteBit), "\u201CIcons.qlr\u201D is read-only.");
    EXPECT_EQ(attempt(dir.path / "link.qlr"), "\u201Clink.qlr\u201D is read-only.");
    EXPECT_EQ(Unprivileged::inChildProcess([&] { return attempt(othersFile); }),
              "\u201CTheirs.qlr\u201D is read-only.");
    EXPECT_EQ(Unprivileged::inChildProcess([&] { return attempt(noWriteBit); }), "\u201CIcons.qlr\u201D is read-only.");
    EXPECT_EQ(slurp(noWriteBit), "old");
    EXPECT_EQ(slurp(othersFile), "theirs");
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"Icons.qlr", "Theirs.qlr", "link.qlr"}));

    EXPECT_TRUE(isReadOnlyFile(noWriteBit.string()));
    EXPECT_TRUE(isReadOnlyFile((dir.path / "link.qlr").string()));
    EXPECT_EQ(isReadOnlyFile(othersFile.string()), ::geteuid() != 0); // root may write it
    EXPECT_FALSE(isReadOnlyFile((dir.path / "missing.qlr").string()));
    EXPECT_FALSE(isReadOnlyFile(dir.path.string())); // a folder is no file to refuse as read-only

    // A file that may be written again is replaced as before.
    fs::permissions(noWriteBit, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(attempt(noWriteBit), "(written)");
    EXPECT_EQ(slurp(noWriteBit), "new");
}

TEST(AtomicFile, MissingFolderAndOversizeReadAreErrors)
{
    const auto written = writeFileAtomically("/nonexistent-folder/x.bin", {});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.why(),
              "\u201Cx.bin\u201D could not be saved: the folder \u201Cnonexistent-folder\u201D does not exist.");
    TempDir dir;
    const auto target = dir.path / "big.bin";
    const std::string data(100, 'x');
    ASSERT_TRUE(
        writeFileAtomically(target.string(), {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}));
    EXPECT_FALSE(readWholeFile(target.string(), 99));
    EXPECT_FALSE(readWholeFile(dir.path.string(), 1000)); // a folder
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
        const FileSizeLimit limit(1024);
        const auto written = writeFileAtomically(target.string(),
                                                 {reinterpret_cast<const std::uint8_t*>(large.data()), large.size()});
        ok = written.ok();
        error = ok ? std::string() : written.why();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "\u201Ckeep.bin\u201D could not be saved: the file is too large.");
    EXPECT_EQ(slurp(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicFile, WritesThroughSymbolicLinksAndKeepsThem)
{
    TempDir dir;
    fs::create_directory(dir.path / "real");
    fs::create_directory(dir.path / "links");
    const auto real = dir.path / "real" / "Icons.qlr";
    ASSERT_TRUE(writeFileAtomically(real.string(), bytesOf("old")));
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A relative link in another folder, and a chain that reaches the file through it.
    fs::create_symlink("../real/Icons.qlr", dir.path / "links" / "relative.qlr");
    fs::create_symlink(dir.path / "links" / "relative.qlr", dir.path / "chain.qlr");
    for (const fs::path& link : {dir.path / "links" / "relative.qlr", dir.path / "chain.qlr"}) {
        const std::string text = "written through " + link.filename().string();
        const auto written = writeFileAtomically(link.string(), bytesOf(text));
        ASSERT_TRUE(written) << written.why();
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        EXPECT_EQ(slurp(real), text);
        EXPECT_EQ(fs::status(real).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    EXPECT_EQ(namesIn(dir.path / "real"), std::vector<std::string>{"Icons.qlr"});
    EXPECT_EQ(namesIn(dir.path / "links"), std::vector<std::string>{"relative.qlr"});

    // A link to a file that is not there yet makes that file.
    fs::create_symlink("real/New.qlr", dir.path / "dangling.qlr");
    ASSERT_TRUE(writeFileAtomically((dir.path / "dangling.qlr").string(), bytesOf("new")));
    EXPECT_TRUE(fs::is_symlink(dir.path / "dangling.qlr"));
    EXPECT_EQ(slurp(dir.path / "real" / "New.qlr"), "new");
}

TEST(AtomicFile, OnlyRegularFilesAreReplaced)
{
    TempDir dir;
    fs::create_symlink("b.qlr", dir.path / "a.qlr");
    fs::create_symlink("a.qlr", dir.path / "b.qlr");
    fs::create_directory(dir.path / "Folder");
    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        const char* error;
    } cases[] = {
        {"a.qlr", "\u201Ca.qlr\u201D could not be saved: too many levels of symbolic links."},
        {"Folder", "\u201CFolder\u201D is a folder, not a regular file."},
        {"pipe", "\u201Cpipe\u201D is a named pipe, not a regular file."},
    };
    for (const auto& c : cases) {
        const auto written = writeFileAtomically((dir.path / c.name).string(), bytesOf("x"));
        ASSERT_FALSE(written) << c.name;
        EXPECT_EQ(written.why(), c.error);
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "a.qlr"));
    EXPECT_TRUE(fs::is_directory(dir.path / "Folder"));
    EXPECT_TRUE(fs::is_fifo(dir.path / "pipe"));
    EXPECT_EQ(namesIn(dir.path), (std::vector<std::string>{"Folder", "a.qlr", "b.qlr", "pipe"}));
}

TEST(AtomicFile, ASaveRemovesTheUnlockedTemporariesOfSavesCutShort)
{
    TempDir dir;
    const auto target = dir.path / "keep.bin";
    ASSERT_TRUE(writeFileAtomically(target.string(), bytesOf("old")));
    // A save killed while it writes: a child process saving a large file over and over, stopped
    // while its temporary file holds some bytes (it locks it before it writes any), then killed.
    const std::vector<std::uint8_t> large(8 << 20, 'x');
    const pid_t saver = ::fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
        for (;;)
            (void)writeFileAtomically(target.string(), large);
    }
    struct Ending {
        pid_t pid;
        ~Ending()
        {
            if (pid <= 0)
                return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } killedAtTheEnd{saver};
    auto temporaries = [&] {
        std::vector<std::string> names;
        for (const std::string& name : namesIn(dir.path))
            if (name.rfind(".keep.bin.quillary-", 0) == 0)
                names.push_back(name);
        return names;
    };
    // The saver's temporary file while it holds bytes; empty when there is none.
    auto beingWritten = [&] {
        const auto names = temporaries();
        std::error_code ec;
        return names.size() == 1 && fs::file_size(dir.path / names[0], ec) > 0 && !ec ? names[0] : std::string();
    };
    // The saver runs freely until its temporary file is seen holding bytes; it is stopped only
    // then and looked at again. Stopped blindly over and over, it may get no time to run
    // between the stops on a busy machine.
    std::string leftover;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (leftover.empty() && std::chrono::steady_clock::now() < deadline) {
        if (beingWritten().empty())
            continue;
        ::kill(saver, SIGSTOP);
        ::waitpid(saver, nullptr, WUNTRACED);
        leftover = beingWritten();
        if (leftover.empty())
            ::kill(saver, SIGCONT);
    }
    ASSERT_FALSE(leftover.empty()) << "the saver was never caught writing";
    const int probe = ::open((dir.path / leftover).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the temporary file being written is not locked";
    ::close(probe);
    ::kill(saver, SIGKILL);
    ::waitpid(saver, nullptr, 0);
    killedAtTheEnd.pid = -1;
    ASSERT_EQ(temporaries(), std::vector<std::string>{leftover});

    // Leftovers of this file that carry the program's mark and nobody holds are removed by its
    // next save. One held locked (a save going on), one that is no regular file, those of other
    // files and every name without the mark stay: the user's own hidden files beside the file,
    // and the temporary files of other programs. So does another user's (made where the tests
    // run as root, which may give a file away).
    std::vector<std::string> kept = {
        ".keep.bin.quillary-Held01",  ".keep.bin.quillary-Ab12C", ".keep.bin.quillary-Ab-2Cd",
        ".other.bin.quillary-Ab12Cd", ".keep.bin.backup",         ".keep.bin.sha256",
        ".keep.bin.a1B2c3",           "keep.bin.quillary-Ab12Cd", "keep.bin.Ab12Cd"};
    if (::geteuid() == 0)
        kept.push_back(".keep.bin.quillary-Theirs");
    for (const std::string& name : kept)
        std::ofstream(dir.path / name) << "part";
    if (::geteuid() == 0) {
        ASSERT_TRUE(Unprivileged::giveToUser((dir.path / ".keep.bin.quillary-Theirs").string()));
    }
    fs::create_directory(dir.path / ".keep.bin.quillary-Folder");
    fs::create_symlink("keep.bin", dir.path / ".keep.bin.quillary-Link01");
    kept.insert(kept.end(), {".keep.bin.quillary-Folder", ".keep.bin.quillary-Link01"});
    std::ofstream(dir.path / ".keep.bin.quillary-Ab12Cd") << "part";
    const int held = ::open((dir.path / ".keep.bin.quillary-Held01").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A save told to keep them (a cache folder's) leaves them all.
    ASSERT_TRUE(writeFileAtomically(target.string(), bytesOf("kept"), Leftovers::Keep));
    EXPECT_TRUE(std::filesystem::exists(dir.path / leftover));
    EXPECT_TRUE(std::filesystem::exists(dir.path / ".keep.bin.quillary-Ab12Cd"));
    ASSERT_TRUE(writeFileAtomically(target.string(), bytesOf("new")));
    ::close(held);
    EXPECT_EQ(slurp(target), "new");
    kept.push_back("keep.bin");
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(dir.path), kept);
}
