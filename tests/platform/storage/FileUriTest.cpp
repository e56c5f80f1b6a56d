#include "platform/storage/FileUri.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FileUri, ALocalFileUriGivesThePathsBytes)
{
    struct Case {
        const char* uri;
        bool local;
        std::string path;
    };
    const Case cases[] = {
        {"file:///home/me/Icons/Logo-128.png", true, "/home/me/Icons/Logo-128.png"},
        {"FILE://localhost/home/me/a%20b", true, "/home/me/a b"},
        {"file://Here/tmp/x", true, "/tmp/x"}, // this machine, in any letter case
        {"file:/tmp/x", true, "/tmp/x"},
        {"file:///tmp/caf%E9/%e9t%C3%A9", true, "/tmp/caf\xE9/\xE9t\xC3\xA9"}, // bytes, UTF-8 or not
        {"file://there/tmp/x", false, ""},
        {"sftp://here/tmp/x", false, ""},
        {"file://here", false, ""},
        {"file:tmp/x", false, ""},
        {"file:///tmp/a%2", false, ""},
        {"file:///tmp/a%zz", false, ""},
        {"file:///tmp/a%00b", false, ""},
        {"file:///tmp/a?b", false, ""},
        {"file:///tmp/a#b", false, ""},
        {"/tmp/x", false, ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> path = localPathOfFileUri(c.uri, "here");
        EXPECT_EQ(path.has_value(), c.local) << c.uri;
        if (c.local) {
            EXPECT_EQ(path.value_or("(none)"), c.path) << c.uri;
        }
    }
}

// Some programs write the path of a file URI as it is, others escape it: a URI is read as it
// is where that names a folder that exists, so that the file goes where the user dropped it.
TEST(FileUri, AUriIsReadAsWrittenWhereThatNamesAFolderThatIsThere)
{
    TempDir dir;
    for (const char* folder : {"pct%41", "pctA", "a #b", "what?", "100%", "caf\xC3\xA9"})
        std::filesystem::create_directory(dir.path / folder);
    const std::string at = dir.path.string();
    struct Case {
        std::string uri;
        std::string path; // "" for none
    };
    const Case cases[] = {
        {"file://here" + at + "/pct%41/Logo.png", at + "/pct%41/Logo.png"}, // as written, not pctA
        {"file://" + at + "/pct%2541/Logo.png", at + "/pct%41/Logo.png"},   // escaped
        {"file://" + at + "/pctA/Logo.png", at + "/pctA/Logo.png"},         // either
        {"file://here" + at + "/a #b/Logo.png", at + "/a #b/Logo.png"},     // as written
        {"file://" + at + "/a%20%23b/Logo.png", at + "/a #b/Logo.png"},     // escaped
        {"file://" + at + "/what?/Logo.png", at + "/what?/Logo.png"},
        {"file://" + at + "/100%/Logo.png", at + "/100%/Logo.png"},
        {"file://" + at + "/caf\xC3\xA9/Logo.png", at + "/caf\xC3\xA9/Logo.png"},
        {"file://" + at + "/caf%C3%A9/Logo.png", at + "/caf\xC3\xA9/Logo.png"},
        // No such folder: the escaped reading, which the writer of an escaped URI meant.
        {"file://" + at + "/gone%41/Logo.png", at + "/goneA/Logo.png"},
        {"file://" + at + "/gone#/Logo.png", ""},
        {"file:" + at + "/pct%41/Logo.png", at + "/pct%41/Logo.png"},
        {"file://elsewhere" + at + "/pct%41/Logo.png", ""},
        {"sftp://here" + at + "/pctA/Logo.png", ""},
        {at + "/pctA/Logo.png", ""},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> path = localPathOfFileUriInFolder(c.uri, "here");
        EXPECT_EQ(path.value_or(""), c.path) << c.uri;
    }
}
