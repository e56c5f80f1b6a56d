/*
 * Checks that a number is read from the start of a text, that the rest is ignored, and that 0
 * stands for no number.
 */
#include "platform/base/TextNumber.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(TextNumber, ReadsTheLeadingNumber)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12}, {"12abc", 12}, {"abc", 0},          {"", 0},       {"  7", 7},        {"-3.5", -3.5},
        {"+4", 4},  {".5", 0.5},   {"1e3", 1000},       {"2e", 2},     {"1.5e-1x", 0.15}, {"-", 0},
        {"- 5", 0}, {"0x10", 0},   {"1e999", HUGE_VAL}, {"1e-999", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(textToDouble(c.text), c.value) << '"' << c.text << '"';
}

TEST(TextNumber, IntegersRoundHalfAwayFromZeroAndClamp)
{
    // 2.5 lies midway between 2 and 3; rounding half to even would give 2.
    EXPECT_EQ(textToInt32("2.5"), 3);
    EXPECT_EQ(textToInt32("-2.5"), -3);
    EXPECT_EQ(textToInt32("99999999999"), 2147483647);
    EXPECT_EQ(textToInt32("12abc"), 12);
}
