#pragma once
#include "shell/AppPreferences.h"

#include <memory>

// The preference store kept in the current user's defaults: the whole dictionary is one
// dictionary value under the store's tag. Opening loads what is stored there.
class MacPreferences : public AppPreferences {
public:
    // userDefaults: where the dictionary is kept; without one, the user's defaults file
    // (IniUserDefaults::defaultFilePath).
    explicit MacPreferences(const QString& tag, std::shared_ptr<UserDefaults> userDefaults = {});

protected:
    void Event_Open(const QString& context, const QString& storeName, const QString& encryptionKey) override;
    // Writes the whole dictionary under the tag and synchronizes.
    void Event_SavePrefs(const PreferenceDictionary& preferences, const QString& encryptionKey) override;
    // Replaces the dictionary with the one stored under the tag; nothing stored leaves it
    // empty.
    void Event_LoadPrefs(PreferenceDictionary& preferences, const QString& encryptionKey) override;

private:
    std::shared_ptr<UserDefaults> m_userPrefs;
    QString m_tag;
    std::shared_ptr<UserDefaults> m_givenUserDefaults;
};
