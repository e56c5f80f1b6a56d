#include "platform/instance/DocumentLock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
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
