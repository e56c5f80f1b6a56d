/*
 * Checks how a Result is built and read: a function returns a plain value or a Failed, and the
 * caller tests the result before reading either side. Reading the side that is not held throws, so
 * the two never mix even when both are strings. Move-only values, the void form and a why of the
 * caller's own type go through the same steps.
 */
#include "platform/base/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

namespace {

// A value and a why of the same type stay apart.
Result<std::string> nameOf(int n)
{
    if (n < 0)
        return Failed{"No negative names."};
    return std::to_string(n);
}

Result<void> check(bool good)
{
    if (!good)
        return Failed{std::string("Not good.")};
    return {};
}

} // namespace

TEST(Result, HoldsTheValueOrWhyItFailed)
{
    const auto good = nameOf(7);
    ASSERT_TRUE(good);
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(*good, "7");
    EXPECT_EQ(good->size(), 1u);
    EXPECT_THROW((void)good.why(), std::bad_variant_access);

    const auto bad = nameOf(-1);
    ASSERT_FALSE(bad);
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.why(), "No negative names.");
    EXPECT_THROW((void)bad.value(), std::bad_variant_access);
    EXPECT_EQ(Result<std::string>::failed("x").why(), "x");
    EXPECT_EQ(good.valueOr("none"), "7");
    EXPECT_EQ(bad.valueOr("none"), "none");
}

TEST(Result, MovesAValueThatCannotBeCopied)
{
    Result<std::unique_ptr<int>> made = std::make_unique<int>(3);
    ASSERT_TRUE(made);
    // A unique_ptr cannot be copied, so the Result must become an rvalue before its value can move
    // out.
    const std::unique_ptr<int> taken = *std::move(made);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, 3);
    Result<std::unique_ptr<int>> failed = Failed{"none"};
    EXPECT_EQ(std::move(failed).valueOr(nullptr), nullptr);
}

TEST(Result, VoidOnlySucceedsOrFails)
{
    EXPECT_TRUE(check(true));
    // The void form throws bad_optional_access, not the bad_variant_access of a Result with a
    // value.
    EXPECT_THROW((void)check(true).why(), std::bad_optional_access);
    const auto failed = check(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.why(), "Not good.");
}

TEST(Result, CarriesAWhyOfItsOwnType)
{
    struct Why {
        int code;
        std::string text;
    };
    const Result<double, Why> failed = Failed{Why{2, "two"}};
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.why().code, 2);
    EXPECT_EQ(failed.why().text, "two");
    const Result<void, Why> done{};
    EXPECT_TRUE(done);
}
