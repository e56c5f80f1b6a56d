#pragma once
#include "imaging/MaskSettings.h"
#include "platform/pixels/Picture.h"
#include "shell/AppPreferences.h"
#include "shell/UserDefaults.h"

#include <array>
#include <cstdint>
#include <memory>
#include <variant>

// The application's ten preferences, cached in fields. initPreferences opens the store
// (tag "Quillary"), registers the ten with their defaults and saves once. Getters answer
// from the fields, raw as stored (defaultMaskSettings gives the four mask settings brought into
// range, as a control shows them); setters update the field and write the value's text to the
// store, which saves at once.
class ApplicationPreferences {
public:
    // The keys as they are stored. The skip-warning key carries a trailing carriage return
    // that the store trims away, so it is stored as "AutoScaleWarning".
    static const QString ConverterKey;
    static const QString EdgeDepthKey;
    static const QString FillInteriorPixelsKey;
    static const QString AutoScaleKey;
    static const QString OversizeAlwaysAskKey;
    static const QString OversizeScaleImageKey;
    static const QString OversizeCenterImageKey;
    static const QString TransparencyKey;
    static const QString SkipAutoScalingKey;
    static const QString NearWhiteColorKey;

    static constexpr Color DefaultNearWhiteColor = 0xAF59E4; // 175 89 228

    // Throws PreferenceStoreError when the store cannot be saved (or read). userDefaults:
    // where the store keeps its dictionary; without one, the user's defaults file.
    void initPreferences(std::shared_ptr<UserDefaults> userDefaults = {});

    // Getters answer from the cached fields. Each setter saves the whole store before it
    // returns; a failed save throws PreferenceStoreError with the field and the store's
    // dictionary already updated and the store left dirty.
    void setFillInteriorPixelsPref(bool value) { set(&ApplicationPreferences::m_prefFillInteriorPixels, value); }
    void setConverterPref(std::int32_t value) { set(&ApplicationPreferences::m_prefConverter, value); }
    void setEdgeDepthPref(std::int32_t value) { set(&ApplicationPreferences::m_prefEdgeDepth, value); }
    std::int32_t getConverterPref() const { return m_prefConverter; }
    bool getFillInteriorPixelsPref() const { return m_prefFillInteriorPixels; }
    std::int32_t getEdgeDepthPref() const { return m_prefEdgeDepth; }
    void setAutoScalePref(bool value) { set(&ApplicationPreferences::m_prefAutoScale, value); }
    bool getAutoScalePref() const { return m_prefAutoScale; }
    bool getOversizeAlwaysAskPref() const { return m_prefOversizeAlwaysAsk; }
    bool getOversizeCenterImagePref() const { return m_prefOversizeCenterImage; }
    bool getOversizeScaleImagePref() const { return m_prefOversizeScaleImage; }
    void setOversizeAlwaysAskPref(bool value) { set(&ApplicationPreferences::m_prefOversizeAlwaysAsk, value); }
    void setOversizeCenterImagePref(bool value) { set(&ApplicationPreferences::m_prefOversizeCenterImage, value); }
    void setOversizeScaleImagePref(bool value) { set(&ApplicationPreferences::m_prefOversizeScaleImage, value); }
    std::int32_t getTransparencyPref() const { return m_prefTransparency; }
    void setTransparencyPref(std::int32_t value) { set(&ApplicationPreferences::m_prefTransparency, value); }
    // The store; null before initPreferences.
    AppPreferences* getPreferences() const { return m_preferences.get(); }
    bool getSkipAutoScalingPref() const { return m_prefSkipAutoScaling; }
    void setBypassAutoScalingPref(bool value) { set(&ApplicationPreferences::m_prefSkipAutoScaling, value); }
    // Only the 24 colour bits have a text form; the field keeps what the text reads back as.
    void setNearWhiteColorPref(Color value) { set(&ApplicationPreferences::m_prefNearWhiteColor, value & 0xFFFFFFu); }
    Color getNearWhiteColorPref() const { return m_prefNearWhiteColor; }

    // The defaults of the three numeric preferences: those of the mask settings, the converter
    // and the edge depth counted from 1.
    static constexpr std::int32_t DefaultConverter = MaskSettings::preferenceFromIndex(
        MaskSettings::ConverterRange.defaultValue);
    static constexpr std::int32_t DefaultEdgeDepth = MaskSettings::preferenceFromIndex(
        MaskSettings::EdgeDepthRange.defaultValue);
    static constexpr std::int32_t DefaultTransparency = MaskSettings::TransparencyRange.defaultValue;
    static constexpr bool DefaultFillInteriorPixels = MaskSettings::DefaultFill;

    // The four mask-setting preferences as the controls show them (list indexes), each stored
    // value outside its range replaced by the setting's default.
    SettingsState defaultMaskSettings() const;

private:
    // One row of the table of keys: the key a preference is stored under, the field that
    // caches it and its default; the field's type gives the value's text form.
    template <typename T>
    struct Key {
        const QString& name;
        T ApplicationPreferences::*field;
        T defaultValue;
    };
    using AnyKey = std::variant<Key<bool>, Key<std::int32_t>, Key<Color>>;
    // The ten, in the order they are registered.
    static const std::array<AnyKey, 10>& keys();

    AppPreferences& store();
    // The setters' one road: the field, then the value's text under the field's key, saved.
    template <typename T>
    void set(T ApplicationPreferences::*field, T value);

    std::unique_ptr<AppPreferences> m_preferences;
    bool m_prefFillInteriorPixels = false;
    std::int32_t m_prefEdgeDepth = 0;
    std::int32_t m_prefConverter = 0;
    bool m_prefAutoScale = false;
    bool m_prefOversizeAlwaysAsk = false;
    bool m_prefOversizeScaleImage = false;
    bool m_prefOversizeCenterImage = false;
    std::int32_t m_prefTransparency = 0;
    bool m_prefSkipAutoScaling = false;
    Color m_prefNearWhiteColor = Black;
};
