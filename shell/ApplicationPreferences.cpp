/*
 * Binds a fixed set of typed fields to named entries in a preference store. One table pairs each
 * name with its field and default; initPreferences walks it to fill the fields from the store, and
 * set searches it backwards, from field to name, to write a change through at once.
 * initPreferences has to run before a value is set, since it creates the store.
 */
#include "shell/ApplicationPreferences.h"

#include "shell/AuxString.h"
#include "shell/MacPreferences.h"
#include "shell/PreferenceConstants.h"

#include <stdexcept>
#include <type_traits>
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
// The carriage return is part of this constant, but AppPreferences::prepareName trims it, so the
// name is filed there as "AutoScaleWarning".
const QString ApplicationPreferences::SkipAutoScalingKey = QStringLiteral("AutoScaleWarning\r");
const QString ApplicationPreferences::NearWhiteColorKey = QStringLiteral("NearWhiteColor");

// The entries hold member pointers, not addresses, so one table serves any instance. It is built
// on the first call, which must come after the name constants above are initialized. A new
// preference needs an entry here and a larger array size in both the declaration and the
// definition.
const std::array<ApplicationPreferences::AnyKey, 10>& ApplicationPreferences::keys()
{
    using P = ApplicationPreferences;
    static const std::array<AnyKey, 10> table{
        Key<std::int32_t>{ConverterKey, &P::m_prefConverter, DefaultConverter},
        Key<std::int32_t>{EdgeDepthKey, &P::m_prefEdgeDepth, DefaultEdgeDepth},
        Key<bool>{FillInteriorPixelsKey, &P::m_prefFillInteriorPixels, DefaultFillInteriorPixels},
        Key<bool>{AutoScaleKey, &P::m_prefAutoScale, false},
        Key<bool>{OversizeAlwaysAskKey, &P::m_prefOversizeAlwaysAsk, true},
        Key<bool>{OversizeScaleImageKey, &P::m_prefOversizeScaleImage, true},
        Key<bool>{OversizeCenterImageKey, &P::m_prefOversizeCenterImage, true},
        Key<std::int32_t>{TransparencyKey, &P::m_prefTransparency, DefaultTransparency},
        Key<bool>{SkipAutoScalingKey, &P::m_prefSkipAutoScaling, false},
        Key<Color>{NearWhiteColorKey, &P::m_prefNearWhiteColor, DefaultNearWhiteColor},
    };
    return table;
}

void ApplicationPreferences::initPreferences(std::shared_ptr<UserDefaults> userDefaults)
{
    m_preferences = std::make_unique<MacPreferences>(QStringLiteral("Quillary"), std::move(userDefaults));
    AppPreferences& prefs = *m_preferences;
    // Registration writes nothing by itself: the defaults are saved once below.
    for (const AnyKey& any : keys()) {
        // The entry's type picks the registration call at compile time. The last branch takes
        // whatever is neither bool nor Color, so a further value type needs a branch of its own.
        std::visit(
            [&]<typename T>(const Key<T>& key) {
                if constexpr (std::is_same_v<T, bool>)
                    PreferenceConstants::addBooleanPreference(prefs, key.name, this->*key.field, key.defaultValue,
                                                              false);
                else if constexpr (std::is_same_v<T, Color>)
                    PreferenceConstants::addColorPreference(prefs, key.name, this->*key.field, key.defaultValue, false);
                else
                    PreferenceConstants::addIntegerPreference(prefs, key.name, this->*key.field, key.defaultValue,
                                                              false);
            },
            any);
    }
    // A failure here reaches the caller, with the store already in place and the fields already
    // registered.
    prefs.savePreferences();
}

AppPreferences& ApplicationPreferences::store()
{
    if (!m_preferences)
        throw std::logic_error("the preferences are used before they were opened");
    return *m_preferences;
}

// Finds the entry by type first, as pointers to members of different types can't be compared, then
// by field. Setting m_prefEdgeDepth to 5 passes over the Converter entry, which has the same type
// but another field, matches the next one and files "5" under "EdgeDepth". The field changes
// before the store is touched, so it keeps the new value even when the store is not open or the
// save throws.
template <typename T>
void ApplicationPreferences::set(T ApplicationPreferences::*field, T value)
{
    for (const AnyKey& any : keys()) {
        const Key<T>* key = std::get_if<Key<T>>(&any);
        if (!key || key->field != field)
            continue;
        this->*field = value;
        QString text;
        if constexpr (std::is_same_v<T, std::int32_t>)
            text = QString::number(value);
        else
            text = AuxString::Str(value);
        store().setPreference(key->name, text, true);
        return;
    }
    throw std::logic_error("a preference without a key");
}

// Reads the fields, not the store. Converter, edge depth and transparency are all integers, so the
// compiler would not notice if two of them were swapped in this call.
SettingsState ApplicationPreferences::defaultMaskSettings() const
{
    return MaskSettings::fromPreferences(m_prefConverter, m_prefFillInteriorPixels, m_prefEdgeDepth,
                                         m_prefTransparency);
}

// The template's body is visible only in this file, so callers elsewhere link to these three
// instantiations; a new value type needs its own line here.
template void ApplicationPreferences::set<bool>(bool ApplicationPreferences::*, bool);
template void ApplicationPreferences::set<std::int32_t>(std::int32_t ApplicationPreferences::*, std::int32_t);
template void ApplicationPreferences::set<Color>(Color ApplicationPreferences::*, Color);
