#pragma once
#include "shell/AppPreferences.h"

// Registering the application's typed preferences on its store: each call stores the
// default when the name is not stored yet and loads the stored value into variable.
namespace PreferenceConstants {

void addBooleanPreference(AppPreferences& store, const QString& name, bool& variable, bool defaultValue, bool saveNow);
void addIntegerPreference(AppPreferences& store, const QString& name, std::int32_t& variable, std::int32_t defaultValue,
                          bool saveNow);
void addColorPreference(AppPreferences& store, const QString& name, Color& variable, Color defaultValue, bool saveNow);

} // namespace PreferenceConstants
