#pragma once
#include <string_view>

// The text form of a Boolean, the one rule for every writer and reader of Booleans as text
// (document settings, preferences): written as "true" or "false"; read back as true only for
// exactly "true" (same letters, same case, nothing around it) and false for any other text.
inline constexpr std::string_view booleanToText(bool value) noexcept
{
    return value ? std::string_view("true") : std::string_view("false");
}

inline constexpr bool textToBoolean(std::string_view text) noexcept
{
    return text == "true";
}
