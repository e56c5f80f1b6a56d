/*
 * Marks out the longest number at the start of the text by hand, then lets std::from_chars convert
 * just that part, independently of the locale. textToInt32 passes the result through toInt32.
 */
#include "platform/base/TextNumber.h"

#include "platform/base/Rounding.h"

#include <charconv>
#include <cmath>

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

double textToDouble(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "-" and "."
    // give 0.
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    std::size_t end = i;
    bool negativeExponent = false;
    // An exponent counts only when digits follow it: "2e" reads as 2.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A separate index leaves end before the "e" until an exponent digit is found.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            negativeExponent = text[j] == '-';
            ++j;
        }
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            end = j;
        }
    }
    std::string_view number = text.substr(start, end - start);
    // std::from_chars accepts a leading minus but not a plus.
    if (!number.empty() && number.front() == '+')
        number.remove_prefix(1);
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // This error covers both extremes without telling which, so the text decides: "1e-400" gives 0
    // and "-1e400" minus infinity.
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to represent reads as 0, too large as an infinity (toInt32 clamps it).
        const std::string_view whole = number.substr(0, number.find_first_of(".eE"));
        const bool tiny = negativeExponent || whole.find_first_not_of("-0") == std::string_view::npos;
        if (tiny)
            return 0.0;
        return number.front() == '-' ? -HUGE_VAL : HUGE_VAL;
    }
    return result.ec == std::errc() ? value : 0.0;
}

std::int32_t textToInt32(std::string_view text) noexcept
{
    return toInt32(textToDouble(text));
}
