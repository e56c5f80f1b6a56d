#pragma once
#include <array>
#include <cstdint>

// The seven square icon sizes of a document, largest first. A document window's icons and
// every list of icons in the program follow this order: index 0 is the 512-pixel icon, index
// 6 the 16-pixel one.
inline constexpr std::array<std::int32_t, 7> IconSizes{512, 256, 128, 48, 32, 24, 16};
inline constexpr std::int32_t IconCount = static_cast<std::int32_t>(IconSizes.size());
