#pragma once
#include "imaging/Converter.h"

#include <cstdint>

// Where an icon item reads the current mask settings when it must recompute its mask for an
// export: the document window answers with the settings of its canvas.
class MaskSettingsSource {
public:
    virtual ~MaskSettingsSource() = default;

    virtual Converter::ConverterType getCurrentConverter() const = 0;
    virtual bool getCurrentFillSetting() const = 0;
    virtual std::int32_t getCurrentDepthSetting() const = 0;
    // Edge transparency, 0 to 100.
    virtual std::int32_t getCurrentTransparency() const = 0;
};
