#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

// The program's one rule for turning a Double into an Int32: round to nearest, halves away
// from zero, clamped to the Int32 range; NaN gives 0. Used for lightness, grey shifts,
// halved offsets and numbers read from text alike.
inline std::int32_t toInt32(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<std::int32_t>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (value <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (value >= hi)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::lround(value));
}
