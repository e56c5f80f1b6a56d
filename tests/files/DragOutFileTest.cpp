/*
 * Pins down how a dragged-out picture becomes a PNG file, from the composing of its name to the
 * answer given to the drop target. A title and a width make a base name, a number and the
 * extension complete it, and the first free result is written into a folder, which is either given
 * directly or taken from a URI. The tests share only the sample bytes and the URI helper, and
 * those that write files work in a temporary folder of their own. Failures are checked for their
 * message as well as for what they leave on disk.
 */
#include "files/DragOutFile.h"

#include "platform/storage/RegularFile.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Too short to be a real picture: the tests compare bytes only, so the content has to pass through
// unread and unchanged.
const std::vector<std::uint8_t> Png{0x89, 'P', 'N', 'G', 1, 2, 3};

std::string uriOf(const fs::path& path)
{
    return "file://" + path.string();
}

} // namespace

TEST(DragOutFile, TheNameIsTheTitleAndTheWidthMadeFitForAFileName)
{
    EXPECT_EQ(DragOutFile::baseName("Logo", 128), "Logo-128");
    EXPECT_EQ(DragOutFile::baseName("a/b", 16), "a-b-16");
    // Number 0 stands for the name without a number; numbering becomes visible from 1 on.
    EXPECT_EQ(DragOutFile::numberedName("Logo-128", 0), "Logo-128.png");
    EXPECT_EQ(DragOutFile::numberedName("Logo-128", 2), "Logo-128-2.png");
    // A title of 300 two-byte characters is cut between two of them, so that the longest
    // numbered name still fits in 255 bytes.
    std::string title;
    for (int i = 0; i < 300; ++i)
        title += "\u00E9";
    const std::string base = DragOutFile::baseName(title, 512);
    // "-1000000.png" adds 12 bytes, so the base may take up to 243.
    EXPECT_LE(DragOutFile::numberedName(base, 1000000).size(), 255u);
    // The lower bound catches a cut that is far too short, which the check above would let
    // through.
    EXPECT_GT(base.size(), 230u);
    EXPECT_EQ(base.substr(base.size() - 4), "-512");
    EXPECT_EQ((base.size() - 4) % 2, 0u) << "cut inside a character";
}

TEST(DragOutFile, TheFileTakesTheFirstFreeNameAndReplacesNothing)
{
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {{}, "Logo-128.png"},
        {{"Logo-128.png"}, "Logo-128-1.png"},
        {{"Logo-128.png", "Logo-128-1.png"}, "Logo-128-2.png"},
        {{"Logo-128-1.png"}, "Logo-128.png"},
        {{"Logo-128.png", "Logo-128-2.png"}, "Logo-128-1.png"},
        // A folder, and a link that leads nowhere, hold their names too.
        {{"Logo-128.png/", "Logo-128-1.png@"}, "Logo-128-2.png"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (std::string name : c.existing) {
            // The last character of a listed name picks what is created: '/' a folder, '@' a
            // dangling link, anything else a file holding "old " and its name.
            if (name.back() == '/')
                fs::create_directory(dir.path / name.substr(0, name.size() - 1));
            else if (name.back() == '@')
                fs::create_symlink("nowhere", dir.path / name.substr(0, name.size() - 1));
            else
                std::ofstream(dir.path / name) << "old " << name;
        }
        const auto name = DragOutFile::writeIntoFolder(dir.path.string(), "Logo-128", Png);
        ASSERT_TRUE(name) << name.why();
        const std::string& written = *name;
        EXPECT_EQ(written, c.expected);
        EXPECT_EQ(slurp(dir.path / written), std::string(Png.begin(), Png.end()));
        std::vector<std::string> names;
        // A copy, because the marker is stripped from it to get the name on disk.
        for (std::string name : c.existing) {
            if (name.back() == '/' || name.back() == '@')
                name.pop_back();
            else
                EXPECT_EQ(slurp(dir.path / name), "old " + name);
            names.push_back(name);
        }
        names.push_back(c.expected);
        // The lists are compared in byte order, where '-' comes before '.': "Logo-128-1.png"
        // precedes "Logo-128.png".
        std::sort(names.begin(), names.end());
        EXPECT_EQ(namesIn(dir.path), names); // nothing else: no temporary file left
    }
}

TEST(DragOutFile, ADirectSaveWritesIntoTheFolderOfTheTargetsUri)
{
    TempDir dir;
    fs::create_directory(dir.path / "Icons");
    std::ofstream(dir.path / "Icons" / "Logo-128.png") << "mine";
    std::ofstream(dir.path / "Icons" / "Logo-128-1.png") << "mine too";
    // The target proposes the name it was given; the folder holds it already.
    const auto path = DragOutFile::directSave(uriOf(dir.path / "Icons" / "Logo-128.png"), "", "Logo-128", Png);
    EXPECT_EQ(DragOutFile::answerOf(path), DragOutFile::Answer::Success);
    ASSERT_TRUE(path);
    // Both "Logo-128.png" and "Logo-128-1.png" are taken, so the number goes on to 2 and the
    // returned path differs from the proposed one.
    EXPECT_EQ(*path, (dir.path / "Icons" / "Logo-128-2.png").string());
    EXPECT_EQ(namesIn(dir.path / "Icons"),
              (std::vector<std::string>{"Logo-128-1.png", "Logo-128-2.png", "Logo-128.png"}));
    EXPECT_EQ(slurp(dir.path / "Icons" / "Logo-128.png"), "mine");

    // A URI of another machine, or none of a local file: the target may write the file itself.
    for (const std::string& uri : {std::string("file://elsewhere") + (dir.path / "x.png").string(),
                                   "sftp://host" + (dir.path / "x.png").string(), std::string("Logo-128.png")}) {
        // The host "elsewhere" is not the "here" passed in, the second URI has another scheme, and
        // the third has none.
        EXPECT_EQ(DragOutFile::answerOf(DragOutFile::directSave(uri, "here", "Logo-128", Png)),
                  DragOutFile::Answer::Failure)
            << uri;
    }
    // A folder that is not there.
    const auto gone = DragOutFile::directSave(uriOf(dir.path / "Gone" / "x.png"), "", "Logo-128", Png);
    EXPECT_EQ(DragOutFile::answerOf(gone), DragOutFile::Answer::Error);
    ASSERT_FALSE(gone);
    // The message names the file after the base name, not after the "x.png" of the URI.
    EXPECT_EQ(gone.why().error,
              "\u201CLogo-128.png\u201D could not be saved: the folder \u201CGone\u201D does not exist.");
    // The missing folder was not created either.
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"Icons"});
}

TEST(DragOutFile, AFolderThatCannotBeWrittenIsAnErrorAndKeepsNothing)
{
    TempDir dir;
    const fs::path folder = dir.path / "Locked";
    fs::create_directory(folder);
    // The user must own the locked folder for the owner bits below to apply to it.
    ASSERT_TRUE(Unprivileged::giveToUser(dir.path.string()) && Unprivileged::giveToUser(folder.string()));
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Permission bits do not hold back root, so the save runs in a child without privileges. The
    // child hands back a single string, hence the answer's letter and the message are joined.
    const std::string answer = Unprivileged::inChildProcess([&] {
        const auto saved = DragOutFile::directSave(uriOf(folder / "Logo-16.png"), "", "Logo-16", Png);
        return std::string(1, static_cast<char>(DragOutFile::answerOf(saved))) + " " + (saved ? "" : saved.why().error);
    });
    EXPECT_EQ(answer, "E \u201CLogo-16.png\u201D could not be saved: you do not have permission to write in the folder "
                      "\u201CLocked\u201D.");
    EXPECT_TRUE(fs::is_empty(folder));
}
