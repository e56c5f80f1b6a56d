#include "platform/instance/DocumentLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// A document is held by one holder at a time, however many ask; another holder learns whose it
// is; letting go removes the mark, and a holder's end (however it ends) lets the document go.
TEST(DocumentLock, ADocumentIsHeldByOneHolderUntilItLetsGoOrEnds)
{
    TempDir dir;
    const std::string folder = dir.path.string();
    const std::string document = "/home/ann/Icons/doc.qlr";
    {
        const DocumentLock first(folder, document, "quillary-100");
        ASSERT_EQ(first.state(), DocumentLock::State::Held) << first.error();
        EXPECT_TRUE(fs::exists(dir.path / DocumentLock::fileName(document)));
        const DocumentLock second(folder, document, "quillary-200");
        EXPECT_EQ(second.state(), DocumentLock::State::HeldElsewhere);
        EXPECT_EQ(second.holderSocket(), "quillary-100");
        // Another document, and the same one under another path, are marks of their own.
        EXPECT_EQ(DocumentLock(folder, "/home/ann/Icons/doc2.qlr", "").state(), DocumentLock::State::Held);
        EXPECT_NE(DocumentLock::fileName(document), DocumentLock::fileName(document + "x"));
    }
    EXPECT_EQ(fs::directory_iterator(dir.path), fs::directory_iterator()); // no mark is left

    // A holder that is killed: its mark stays as a file, and holds nothing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const DocumentLock lock(folder, document, "quillary-300");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        const DocumentLock meanwhile(folder, document, "quillary-100");
        EXPECT_EQ(meanwhile.state(), DocumentLock::State::HeldElsewhere);
        EXPECT_EQ(meanwhile.holderSocket(), "quillary-300");
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(fs::exists(dir.path / DocumentLock::fileName(document)));
    const DocumentLock after(folder, document, "quillary-100");
    EXPECT_EQ(after.state(), DocumentLock::State::Held);

    const DocumentLock nowhere((dir.path / "missing").string(), document, "");
    EXPECT_EQ(nowhere.state(), DocumentLock::State::Failed);
    EXPECT_NE(nowhere.error().find("cannot be opened: no such file or directory"), std::string::npos)
        << nowhere.error();
}

namespace {

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a new file over path as a save does: beside it, then renamed over it.
void saveOver(const fs::path& path, const std::string& bytes)
{
    // Built by appending: GCC 12 at -O3 takes "text" + std::string for an overlapping copy.
    const fs::path temporary = path.parent_path() / std::string(".").append(path.filename().string()).append(".new");
    writeFile(temporary, bytes);
    fs::rename(temporary, path);
}

} // namespace

// A document is held by its file as well as by its path: another name of the file (a hard link,
// a new name given on disk) finds the holder, whichever name it holds. A save gives the path a
// new file, which the holder takes on (followFile), letting the old one go: a hard link to the
// old file names another document from then on. A document still to be written is held by its
// path, and by its file once the file is there.
TEST(DocumentLock, ADocumentIsHeldByItsFileUnderEveryNameAndThroughSaves)
{
    TempDir marks, documents;
    const std::string folder = marks.path.string();
    const fs::path doc = documents.path / "doc.qlr";
    const fs::path hard = documents.path / "hard.qlr";
    writeFile(doc, "one");
    fs::create_hard_link(doc, hard);
    ASSERT_EQ(DocumentLock::fileOf(doc.string()), DocumentLock::fileOf(hard.string()));
    ASSERT_TRUE(DocumentLock::fileOf(doc.string()).has_value());
    EXPECT_EQ(DocumentLock::fileOf((documents.path / "missing.qlr").string()), std::nullopt);

    DocumentLock held(folder, doc.string(), "quillary-100");
    ASSERT_EQ(held.state(), DocumentLock::State::Held) << held.error();
    EXPECT_EQ(namesIn(marks.path).size(), 2u); // the path's and the file's
    {
        const DocumentLock byLink(folder, hard.string(), "quillary-200");
        EXPECT_EQ(byLink.state(), DocumentLock::State::HeldElsewhere);
        EXPECT_EQ(byLink.holderSocket(), "quillary-100");
    }
    EXPECT_EQ(namesIn(marks.path).size(), 2u); // the one that asked left nothing
    const fs::path renamed = documents.path / "renamed.qlr";
    fs::rename(doc, renamed);
    EXPECT_EQ(DocumentLock(folder, renamed.string(), "quillary-200").holderSocket(), "quillary-100");
    fs::rename(renamed, doc);

    // A save: the path names a new file, which is held; the old one, still named by the hard
    // link, is not.
    saveOver(doc, "two");
    EXPECT_TRUE(held.followFile()) << held.error();
    EXPECT_TRUE(held.followFile()); // nothing new
    EXPECT_EQ(namesIn(marks.path).size(), 2u);
    EXPECT_EQ(DocumentLock(folder, hard.string(), "quillary-200").state(), DocumentLock::State::Held);
    fs::create_hard_link(doc, documents.path / "hard2.qlr");
    EXPECT_EQ(DocumentLock(folder, (documents.path / "hard2.qlr").string(), "quillary-200").state(),
              DocumentLock::State::HeldElsewhere);

    // Held by another program under another name: neither lock of the asker is kept.
    const DocumentLock other(folder, hard.string(), "quillary-300");
    ASSERT_EQ(other.state(), DocumentLock::State::Held);
    const fs::path linkToOld = documents.path / "old.qlr";
    fs::create_hard_link(hard, linkToOld);
    const DocumentLock refused(folder, linkToOld.string(), "quillary-200");
    EXPECT_EQ(refused.state(), DocumentLock::State::HeldElsewhere);
    EXPECT_EQ(refused.holderSocket(), "quillary-300");
    EXPECT_EQ(namesIn(marks.path).size(), 4u);

    // Still to be written: the path only; the file once it is there.
    const fs::path fresh = documents.path / "fresh.qlr";
    DocumentLock later(folder, fresh.string(), "quillary-100");
    ASSERT_EQ(later.state(), DocumentLock::State::Held);
    EXPECT_EQ(namesIn(marks.path).size(), 5u);
    saveOver(fresh, "new");
    EXPECT_TRUE(later.followFile());
    EXPECT_EQ(namesIn(marks.path).size(), 6u);
    fs::create_hard_link(fresh, documents.path / "fresh2.qlr");
    EXPECT_EQ(DocumentLock(folder, (documents.path / "fresh2.qlr").string(), "").holderSocket(), "quillary-100");
}

// A bind mount shows a folder's files under a second path, which is another canonical path of
// the same file: the holder is found by the file. The mount is made in a mount namespace of a
// child's own, which needs root; elsewhere the case is skipped.
TEST(DocumentLock, ADocumentThroughABindMountOfItsFolderFindsTheHolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a bind mount needs root";
    TempDir marks, documents;
    fs::create_directory(documents.path / "folder");
    fs::create_directory(documents.path / "mounted");
    writeFile(documents.path / "folder" / "doc.qlr", "one");
    enum Outcome { Found = 10, NotFound, NoNamespace, NoMount };
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(NoNamespace);
        if (::mount((documents.path / "folder").c_str(), (documents.path / "mounted").c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            ::_exit(NoMount);
        const DocumentLock held(marks.path.string(), (documents.path / "folder" / "doc.qlr").string(), "quillary-1");
        const DocumentLock asked(marks.path.string(), (documents.path / "mounted" / "doc.qlr").string(), "");
        ::_exit(held.state() == DocumentLock::State::Held && asked.state() == DocumentLock::State::HeldElsewhere &&
                        asked.holderSocket() == "quillary-1"
                    ? Found
                    : NotFound);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NoNamespace || WEXITSTATUS(status) == NoMount)
        GTEST_SKIP() << "this system allows no bind mount here";
    EXPECT_EQ(WEXITSTATUS(status), Found);
}

// The lock files of a holder that ended without letting go (killed) are removed at a start;
// those of holders that run, and every other file, stay.
TEST(DocumentLock, TheLocksOfAHolderThatEndedAreRemovedAndNoOthers)
{
    TempDir marks, documents;
    const std::string folder = marks.path.string();
    const fs::path doc = documents.path / "doc.qlr";
    writeFile(doc, "one");
    writeFile(marks.path / "quillary-xcb-:0.lock", "");
    writeFile(marks.path / "document-notes.txt", "");
    const DocumentLock running(folder, (documents.path / "other.qlr").string(), "quillary-1");

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t killed = ::fork();
    if (killed == 0) {
        const DocumentLock lock(folder, doc.string(), "quillary-2");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::kill(killed, SIGKILL);
    ::waitpid(killed, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    const std::vector<std::string> left = {DocumentLock::fileName(*DocumentLock::fileOf(doc.string())),
                                           DocumentLock::fileName(doc.string())};
    for (const std::string& name : left)
        EXPECT_TRUE(fs::exists(marks.path / name)) << name;

    DocumentLock::removeLeft(folder);
    EXPECT_EQ(namesIn(marks.path),
              (std::vector<std::string>{DocumentLock::fileName((documents.path / "other.qlr").string()),
                                        "document-notes.txt", "quillary-xcb-:0.lock"}));
    EXPECT_EQ(DocumentLock(folder, (documents.path / "other.qlr").string(), "").holderSocket(), "quillary-1");
}
