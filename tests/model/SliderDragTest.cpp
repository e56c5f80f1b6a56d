#include "model/SliderDrag.h"

#include <gtest/gtest.h>

namespace {

TEST(SliderDrag, ValueIsTheTruncatedShareOfTheWidthClampedToTheRange)
{
    struct Case {
        std::int32_t x;
        std::int32_t expected;
    };
    // The edge transparency slider: 0 to 100 over 243 pixels.
    const Case cases[] = {
        {-40, 0}, {0, 0}, {2, 0}, {3, 1}, {121, 49}, {122, 50}, {242, 99}, {243, 100}, {900, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SliderDrag::valueAt(c.x, 0, 100, 243), c.expected) << "x = " << c.x;

    // The minimum plays no part in the share, only in the clamp.
    EXPECT_EQ(SliderDrag::valueAt(10, 20, 100, 100), 20);
    EXPECT_EQ(SliderDrag::valueAt(50, 20, 100, 100), 50);
    EXPECT_EQ(SliderDrag::valueAt(50, 0, 100, 0), 0);
}

} // namespace
