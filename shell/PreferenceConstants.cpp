/*
 * Free functions that pass each typed preference on to the store's member of the same name,
 * arguments unchanged; the caller's variable goes through by reference, so the store receives that
 * variable itself and not a copy.
 */
#include "shell/PreferenceConstants.h"

namespace PreferenceConstants {

void addBooleanPreference(AppPreferences& store, const QString& name, bool& variable, bool defaultValue, bool saveNow)
{
    store.addBooleanPreference(name, variable, defaultValue, saveNow);
}

void addIntegerPreference(AppPreferences& store, const QString& name, std::int32_t& variable, std::int32_t defaultValue,
                          bool saveNow)
{
    store.addIntegerPreference(name, variable, defaultValue, saveNow);
}

void addColorPreference(AppPreferences& store, const QString& name, Color& variable, Color defaultValue, bool saveNow)
{
    store.addColorPreference(name, variable, defaultValue, saveNow);
}

} // namespace PreferenceConstants
