/*
 * Checks how a file name divides into prefix and suffix, and the text forms of booleans and
 * colours.
 */
#include "shell/AuxString.h"

#include <gtest/gtest.h>

TEST(AuxString, PrefixAndSuffixSplitAtTheLastDot)
{
    // "Untitled 3" and "name." both give an empty suffix, so the suffix alone can't tell whether a
    // dot was there.
    const struct {
        const char* text;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {"icon.backup.qlr", "icon.backup", "qlr"},
        {"Untitled 3", "Untitled 3", ""},
        {"name.", "name", ""},
        {".hidden", "", "hidden"},
        {"", "", ""},
        {"Fenêtre ☃.qlr", "Fenêtre ☃", "qlr"},
        {"\xF0\x9F\x8E\xA8.\xF0\x9F\x8E\xA8", "\xF0\x9F\x8E\xA8", "\xF0\x9F\x8E\xA8"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(AuxString::getPrefix(text), QString::fromUtf8(c.prefix)) << c.text;
        EXPECT_EQ(AuxString::getSuffix(text), QString::fromUtf8(c.suffix)) << c.text;
    }
}

TEST(AuxString, BooleanAndColourTexts)
{
    EXPECT_EQ(AuxString::Str(true), "true");
    EXPECT_EQ(AuxString::Str(false), "false");
    // Red is the high byte: 0xAF, 0x59, 0xE4 give 175, 89, 228, in decimal without padding.
    EXPECT_EQ(AuxString::Str(Color{0xAF59E4}), "175 89 228");
    EXPECT_EQ(AuxString::Str(Color{0x000000}), "0 0 0");
    EXPECT_EQ(AuxString::Str(Color{0x0A0B0C}), "10 11 12");
}
