#pragma once
#include <cstdint>
#include <string_view>

// Reading a number from text, the one rule for every reader of numbers (documents,
// preferences, colour texts): leading blanks are skipped, then an optional sign, decimal
// digits, an optional fraction and an optional exponent are read; whatever follows is
// ignored. A text that does not start with a number reads as 0 ("abc" is 0, "12abc" is 12).
double textToDouble(std::string_view text) noexcept;

// The same reading converted with toInt32 (round half away from zero, clamped).
std::int32_t textToInt32(std::string_view text) noexcept;
