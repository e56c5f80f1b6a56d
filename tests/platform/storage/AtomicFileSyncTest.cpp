// What a save flushes to disk, and where its temporary file lies. This program's own fsync
// takes the place of the C library's for the code linked into it: it notes each flush and
// passes it on.
#include "platform/storage/AtomicFile.h"
#include "platform/storage/RegularFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Flush {
    bool folder = false;
    std::string path;    // what was flushed
    std::string watched; // the watched file's content at that moment
};

// In call order, for all tests of the process: each test clears the list right before the save it
// looks at. An empty g_watched means that no content is read.
std::vector<Flush> g_flushes;
std::string g_watched;

// The span only borrows the text. A string made from a literal lives to the end of the full
// expression, so it outlasts the save it is passed to.
std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

extern "C" int fsync(int fd)
{
    Flush flush;
    struct stat st {};
    flush.folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink writes no terminating zero, so the path is taken by its length n.
    const ssize_t n = ::readlink(link, target, sizeof target);
    if (n > 0)
        flush.path.assign(target, static_cast<std::size_t>(n));
    // Read by name, not through fd: before the rename the name still gives the old content, after
    // it the new.
    if (!g_watched.empty())
        if (const auto watched = readWholeFile(g_watched, 1 << 20))
            flush.watched = *watched;
    g_flushes.push_back(flush);
    // The raw system call, since fsync by name would call this function again.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

TEST(AtomicFileSync, TheFileIsFlushedBeforeTheRenameAndItsFolderAfter)
{
    TempDir dir;
    // The links in /proc/self/fd give resolved paths, so the expected path must be free of
    // symbolic links too.
    const auto real = fs::canonical(dir.path) / "Icons.qlr";
    ASSERT_TRUE(writeFileAtomically(real.string(), bytesOf("old")));
    g_flushes.clear();
    g_watched = real.string();
    ASSERT_TRUE(writeFileAtomically(real.string(), bytesOf("new")));
    g_watched.clear();
    ASSERT_EQ(g_flushes.size(), 2u);
    EXPECT_FALSE(g_flushes[0].folder);
    // "old" at the first flush shows that the rename had not happened yet; "new" at the second,
    // that it had.
    EXPECT_EQ(g_flushes[0].watched, "old");
    EXPECT_TRUE(g_flushes[1].folder);
    EXPECT_EQ(g_flushes[1].path, real.parent_path().string());
    EXPECT_EQ(g_flushes[1].watched, "new");
}

TEST(AtomicFileSync, TheTemporaryFileHasAHiddenMarkedNameBesideTheRealFile)
{
    TempDir dir;
    const auto top = fs::canonical(dir.path);
    fs::create_directory(top / "real");
    fs::create_directory(top / "links");
    ASSERT_TRUE(writeFileAtomically((top / "real" / "Icons.qlr").string(), bytesOf("old")));
    fs::create_symlink("../real/Icons.qlr", top / "links" / "Link.qlr");
    g_flushes.clear();
    ASSERT_TRUE(writeFileAtomically((top / "links" / "Link.qlr").string(), bytesOf("new")));
    ASSERT_FALSE(g_flushes.empty());
    // Noted during the flush, before the rename, so this is still the temporary name.
    const fs::path temp = g_flushes[0].path;
    EXPECT_EQ(temp.parent_path(), top / "real");
    EXPECT_EQ(temp.filename().string().rfind(".Icons.qlr.quillary-", 0), 0u) << temp;
}
