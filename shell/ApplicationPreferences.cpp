#include "shell/ApplicationPreferences.h"

#include "shell/AuxString.h"
#include "shell/MacPreferences.h"
#include "shell/PreferenceConstants.h"

#include <stdexcept>
#include <utility>

const QString ApplicationPreferences::ConverterKey = QStringLiteral("Converter");
const QString ApplicationPreferences::EdgeDepthKey = QStringLiteral("EdgeDepth");
const QString ApplicationPreferences::FillInteriorPixelsKey = QStringLiteral("FillInteriorPixels");
const QString ApplicationPreferences::AutoScaleKey = QStringLiteral("AutoScale");
const QString ApplicationPreferences::OversizeAlwaysAskKey = QStringLiteral("OversizeAlwaysAsk");
const QString ApplicationPreferences::OversizeScaleImageKey = QStringLiteral("OversizeScaleImage");
const QString ApplicationPreferences::OversizeCenterImageKey = QStringLiteral("OversizeCenterImage");
// Spelled as the stored preferences have always spelled it.
const QString ApplicationPreferences::TransparencyKey = QStringLiteral("Tranparency");
const QString ApplicationPreferences::SkipAutoScalingKey = QStringLiteral("AutoScaleWarning\r");
const QString ApplicationPreferences::NearWhiteColorKey = QStringLiteral("NearWhiteColor");

void ApplicationPreferences::initPreferences(std::shared_ptr<UserDefaults> userDefaults)
{
    m_preferences = std::make_unique<MacPreferences>(QStringLiteral("Quillary"), std::move(userDefaults));
    AppPreferences& prefs = *m_preferences;
    using namespace PreferenceConstants;
    // Registration writes nothing by itself: the defaults are saved once below.
    addIntegerPreference(prefs, ConverterKey, m_prefConverter, DefaultConverter, false);
    addIntegerPreference(prefs, EdgeDepthKey, m_prefEdgeDepth, DefaultEdgeDepth, false);
    addBooleanPreference(prefs, FillInteriorPixelsKey, m_prefFillInteriorPixels, DefaultFillInteriorPixels, false);
    addBooleanPreference(prefs, AutoScaleKey, m_prefAutoScale, false, false);
    addBooleanPreference(prefs, OversizeAlwaysAskKey, m_prefOversizeAlwaysAsk, true, false);
    addBooleanPreference(prefs, OversizeScaleImageKey, m_prefOversizeScaleImage, true, false);
    addBooleanPreference(prefs, OversizeCenterImageKey, m_prefOversizeCenterImage, true, false);
    addIntegerPreference(prefs, TransparencyKey, m_prefTransparency, DefaultTransparency, false);
    addBooleanPreference(prefs, SkipAutoScalingKey, m_prefSkipAutoScaling, false, false);
    addColorPreference(prefs, NearWhiteColorKey, m_prefNearWhiteColor, DefaultNearWhiteColor, false);
    prefs.savePreferences();
}

AppPreferences& ApplicationPreferences::store()
{
    if (!m_preferences)
        throw std::logic_error("the preferences are used before they were opened");
    return *m_preferences;
}

void ApplicationPreferences::write(const QString& key, const QString& text)
{
    store().setPreference(key, text, true);
}

void ApplicationPreferences::setConverterPref(std::int32_t value)
{
    m_prefConverter = value;
    write(ConverterKey, QString::number(value));
}

void ApplicationPreferences::setEdgeDepthPref(std::int32_t value)
{
    m_prefEdgeDepth = value;
    write(EdgeDepthKey, QString::number(value));
}

void ApplicationPreferences::setFillInteriorPixelsPref(bool value)
{
    m_prefFillInteriorPixels = value;
    write(FillInteriorPixelsKey, AuxString::Str(value));
}

void ApplicationPreferences::setAutoScalePref(bool value)
{
    m_prefAutoScale = value;
    write(AutoScaleKey, AuxString::Str(value));
}

void ApplicationPreferences::setOversizeAlwaysAskPref(bool value)
{
    m_prefOversizeAlwaysAsk = value;
    write(OversizeAlwaysAskKey, AuxString::Str(value));
}

void ApplicationPreferences::setOversizeScaleImagePref(bool value)
{
    m_prefOversizeScaleImage = value;
    write(OversizeScaleImageKey, AuxString::Str(value));
}

void ApplicationPreferences::setOversizeCenterImagePref(bool value)
{
    m_prefOversizeCenterImage = value;
    write(OversizeCenterImageKey, AuxString::Str(value));
}

void ApplicationPreferences::setTransparencyPref(std::int32_t value)
{
    m_prefTransparency = value;
    write(TransparencyKey, QString::number(value));
}

void ApplicationPreferences::setBypassAutoScalingPref(bool value)
{
    m_prefSkipAutoScaling = value;
    write(SkipAutoScalingKey, AuxString::Str(value));
}

void ApplicationPreferences::setNearWhiteColorPref(Color value)
{
    // Only the 24 colour bits have a text form; the field keeps what the text reads back as.
    m_prefNearWhiteColor = value & 0xFFFFFFu;
    write(NearWhiteColorKey, AuxString::Str(m_prefNearWhiteColor));
}

SettingsState ApplicationPreferences::defaultMaskSettings() const
{
    return MaskSettings::fromPreferences(m_prefConverter, m_prefFillInteriorPixels, m_prefEdgeDepth,
                                         m_prefTransparency);
}
