/*
 * Runs pairs of path and suffix through unusableNameText and compares the whole sentence it
 * returns; an empty sentence means that the name can be used.
 */
#include "platform/storage/FileSuffix.h"

#include <gtest/gtest.h>

TEST(FileSuffix, ANameThatIsEmptyOrOnlyTheSuffixIsNoFilesName)
{
    struct Case {
        const char* path;
        const char* suffix;
        const char* why; // empty: usable
    };
    // The suffix is matched in any letter case, so .QLR is refused for qlr. In ..qlr a lone dot is
    // left before the suffix, which does not count as a name.
    const Case cases[] = {
        {"/home/me/Icons.qlr", "qlr", ""},
        {"/home/me/.Icons.qlr", "qlr", ""}, // a hidden file with a name of its own
        {"/home/me/x", "", ""},
        {"/home/me/.qlr", "qlr", "\u201C.qlr\u201D has no name before its suffix \u201C.qlr\u201D."},
        {"/home/me/.QLR", "qlr", "\u201C.QLR\u201D has no name before its suffix \u201C.QLR\u201D."},
        {"/home/me/..qlr", "qlr", "\u201C..qlr\u201D has no name before its suffix \u201C.qlr\u201D."},
        {"/home/me/", "qlr", "The file has no name."},
        {"", "qlr", "The file has no name."},
        {"/home/me/..", "", "\u201C..\u201D is not a name for a file."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unusableNameText(c.path, c.suffix), c.why) << c.path;
}
