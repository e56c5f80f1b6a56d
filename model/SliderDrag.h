#pragma once
#include <cstdint>

// How the edge transparency slider turns a drag into a value.
namespace SliderDrag {

// The value of a drag to x, in the slider's own pixels: x * maximum / width, the product
// formed as an integer and divided as a real, brought down to maximum and then up to minimum,
// and truncated. A slider without width gives minimum.
constexpr std::int32_t valueAt(std::int32_t x, std::int32_t minimum, std::int32_t maximum, std::int32_t width)
{
    if (width <= 0)
        return minimum;
    double v = static_cast<double>(std::int64_t{x} * maximum) / width;
    if (v > maximum)
        v = maximum;
    if (v < minimum)
        v = minimum;
    return static_cast<std::int32_t>(v);
}

} // namespace SliderDrag
