#pragma once
#include <array>
#include <cstdint>
#include <limits>

// One set of the four mask settings of a document, as the document window holds them:
// fill interior pixels, the converter as the converter pop-up's list index (equal to the
// Converter::ConverterType value), the edge depth as the edge-depth pop-up's list index (0 to
// 3 for the rows "1" to "4", passed on unchanged to the mask computation) and the edge
// transparency 0 to 100. A new record holds false and zeros.
struct SettingsState {
    bool fill = false;
    std::int32_t converter = 0;
    std::int32_t depth = 0;
    std::int32_t transparency = 0;

    bool operator==(const SettingsState&) const = default;
};

// The ranges and defaults of the four settings: the one place where they are written. The
// window, the canvas, the preferences and the documents take them from here.
namespace MaskSettings {

struct Range {
    std::int32_t first;
    std::int32_t last;
    std::int32_t defaultValue;

    constexpr bool contains(std::int32_t value) const { return value >= first && value <= last; }
    // value when it lies in the range, otherwise the default.
    constexpr std::int32_t orDefault(std::int32_t value) const { return contains(value) ? value : defaultValue; }
    // value moved to the nearer end when it lies outside the range.
    constexpr std::int32_t clamp(std::int32_t value) const
    {
        return value < first ? first : value > last ? last : value;
    }
};

// Flat mask, edge blend, grayscale edge blend; grayscale edge blend by default.
inline constexpr Range ConverterRange{0, 2, 2};
// The rows "1" to "4"; "1" by default.
inline constexpr Range EdgeDepthRange{0, 3, 0};
inline constexpr Range TransparencyRange{0, 100, 50};

// The rows of the converter and edge-depth pop-ups, in list-index order: the pop-ups of the
// document window and of the Preferences window show these.
inline constexpr std::array<const char*, 3> ConverterRows{"Flat Mask", "Edge Blend", "Grayscale Edge Blend"};
inline constexpr std::array<const char*, 4> EdgeDepthRows{"1", "2", "3", "4"};
static_assert(ConverterRows.size() == ConverterRange.last - ConverterRange.first + 1);
static_assert(EdgeDepthRows.size() == EdgeDepthRange.last - EdgeDepthRange.first + 1);
inline constexpr bool DefaultFill = true;

constexpr SettingsState defaults()
{
    return {DefaultFill, ConverterRange.defaultValue, EdgeDepthRange.defaultValue, TransparencyRange.defaultValue};
}

// The preferences "Converter" and "EdgeDepth" store the pop-up's row counted from 1.
constexpr std::int32_t preferenceFromIndex(std::int32_t index)
{
    return index + 1;
}
// The lowest Int32, which a hand-edited preferences file can hold, names no row and stays below
// every index.
constexpr std::int32_t indexFromPreference(std::int32_t preference)
{
    return preference == std::numeric_limits<std::int32_t>::min() ? preference : preference - 1;
}

// The settings that preference values give, as the controls show them: each value outside its
// range is replaced by its default.
constexpr SettingsState fromPreferences(std::int32_t converterPreference, bool fill, std::int32_t edgeDepthPreference,
                                        std::int32_t transparency)
{
    return {fill, ConverterRange.orDefault(indexFromPreference(converterPreference)),
            EdgeDepthRange.orDefault(indexFromPreference(edgeDepthPreference)),
            TransparencyRange.orDefault(transparency)};
}

} // namespace MaskSettings
