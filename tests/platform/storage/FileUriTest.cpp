#include "platform/storage/FileUri.h"

#include <gtest/gtest.h>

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
