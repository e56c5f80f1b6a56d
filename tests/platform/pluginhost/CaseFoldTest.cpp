/*
 * Checks the text comparison the plug-in host offers and the counted strings it works on. One test
 * folds single code points, the next compares whole UTF-8 texts, and the third goes through the
 * host function, which takes counted strings and a mode. The last follows one string's reference
 * count from creation to release.
 */
#include "platform/pluginhost/CaseFold.h"
#include "platform/pluginhost/HostString.h"

#include <gtest/gtest.h>

#include <string>

TEST(CaseFold, FoldsLatinGreekAndCyrillicToOneCodePoint)
{
    // Characters that have no lower-case partner, such as digits, × and ŉ, must come back
    // unchanged, so they are listed with themselves.
    const std::pair<char32_t, char32_t> cases[] = {
        {U'A', U'a'}, {U'Z', U'z'},   {U'a', U'a'}, {U'0', U'0'}, {U'À', U'à'},
        {U'Þ', U'þ'}, {U'µ', U'μ'},   {U'×', U'×'}, {U'ß', U'ß'},               // Latin-1
        {U'Ā', U'ā'}, {U'Ł', U'ł'},   {U'Ÿ', U'ÿ'}, {U'ſ', U's'}, {U'ŉ', U'ŉ'}, // Extended-A
        {U'İ', U'İ'},                                                           // no simple fold
        {U'Σ', U'σ'}, {U'ς', U'σ'},   {U'Ω', U'ω'}, {U'Ά', U'ά'}, {U'ϐ', U'β'}, // Greek
        {U'Ж', U'ж'}, {U'Ё', U'ё'},   {U'Ѣ', U'ѣ'}, {U'Ӂ', U'ӂ'},               // Cyrillic
        {U'ẞ', U'ß'}, {U'Ａ', U'ａ'}, {U'𐐀', U'𐐨'},                             // further
    };
    for (auto [c, folded] : cases)
        EXPECT_EQ(simpleCaseFold(c), folded) << "U+" << std::hex << static_cast<unsigned>(c);
}

TEST(CaseFold, ComparesIgnoringCaseWithByteOrderForTies)
{
    struct Case {
        std::string a, b;
        int expected;
    };
    const Case cases[] = {
        {"apple", "Banana", -1},
        {"Zebra", "apple", 1},
        {"Apple", "apple", -1}, // same letters: exact bytes decide
        {"apple", "apple", 0},
        {"app", "Apple", -1}, // a prefix orders first
        {"", "", 0},
        {"", "a", -1},
        {"ÄPFEL", "äpfel", -1},
        {"äpfel", "Zebra", 1}, // by code point after folding
        {"ΣΟΦΙΑ", "σοφια", -1},
        {"Жук", "жук", -1},
        {"жук", "ЖУРНАЛ", -1},     // к < р
        {"a\xFF", "a\xC3\xBF", 1}, // a malformed byte orders after every character
        {"a\xC3", "a", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareTextIgnoringCase(c.a, c.b), c.expected) << c.a << " / " << c.b;
        // The swapped call must give the opposite sign, or a sort could be told both that a
        // precedes b and that b precedes a.
        EXPECT_EQ(compareTextIgnoringCase(c.b, c.a), -c.expected) << c.b << " / " << c.a;
    }
}

TEST(CaseFold, HostComparisonTreatsNullAsEmptyAndReturnsOnlySigns)
{
    const HostString empty(""), a("a"), upperB("B");
    EXPECT_EQ(compareHostStrings(nullptr, nullptr, VELL_COMPARE_IGNORING_CASE), 0);
    EXPECT_EQ(compareHostStrings(nullptr, empty.get(), VELL_COMPARE_IGNORING_CASE), 0);
    EXPECT_EQ(compareHostStrings(nullptr, a.get(), VELL_COMPARE_IGNORING_CASE), -1);
    EXPECT_EQ(compareHostStrings(a.get(), nullptr, VELL_COMPARE_IGNORING_CASE), 1);
    EXPECT_EQ(compareHostStrings(a.get(), upperB.get(), VELL_COMPARE_IGNORING_CASE), -1);
    // In mode 0, 'a' (0x61) comes after 'B' (0x42), the reverse of the result for the same pair
    // when case is ignored.
    EXPECT_EQ(compareHostStrings(a.get(), upperB.get(), 0), 1); // exact byte order
    // The letters are 25 apart and the lengths differ by 5, yet the result must be -1 and not a
    // difference.
    const HostString far1("a"), far2("zzzzzz");
    EXPECT_EQ(compareHostStrings(far1.get(), far2.get(), VELL_COMPARE_IGNORING_CASE), -1);
}

TEST(HostStringTest, CountsReferencesAndFreesWithTheLast)
{
    // The count covers all host strings, so the test compares with its value at the start rather
    // than with zero.
    const auto live = liveHostStrings();
    {
        HostString s("text");
        EXPECT_EQ(s.references(), 1);
        EXPECT_EQ(liveHostStrings(), live + 1);
        HostString copy = s;
        EXPECT_EQ(s.references(), 2);
        HostString shared = HostString::share(s.get());
        EXPECT_EQ(s.references(), 3);
        // A move hands over copy's reference without taking another, so s, shared and moved make
        // 3.
        HostString moved = std::move(copy);
        EXPECT_EQ(s.references(), 3);
        EXPECT_EQ(moved.text(), "text");
    }
    EXPECT_EQ(liveHostStrings(), live);
    lockHostString(nullptr);
    unlockHostString(nullptr);
    EXPECT_EQ(hostStringText(nullptr), "");
}
