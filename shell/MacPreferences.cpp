/*
 * Connects the opening, saving and loading of the preference store to a UserDefaults object.
 * Event_Open chooses that object and the tag, so it has to run before the other two, which throw
 * PreferenceStoreError without it.
 */
#include "shell/MacPreferences.h"

#include "shell/IniUserDefaults.h"

#include <utility>

MacPreferences::MacPreferences(const QString& tag, std::shared_ptr<UserDefaults> userDefaults)
    : AppPreferences(QString(), tag, QString())
    , m_tag(tag)
    , m_givenUserDefaults(std::move(userDefaults))
{
    // Opened here and not while the base is constructed, when a virtual call would not yet reach
    // the overrides below; m_givenUserDefaults is also set by now.
    openStore(QString(), tag, QString());
}

void MacPreferences::Event_Open(const QString&, const QString& storeName, const QString&)
{
    m_tag = storeName;
    m_userPrefs = m_givenUserDefaults ? m_givenUserDefaults
                                      : std::make_shared<IniUserDefaults>(IniUserDefaults::defaultFilePath());
}

void MacPreferences::Event_SavePrefs(const PreferenceDictionary& preferences, const QString&)
{
    if (!m_userPrefs)
        throw PreferenceStoreError(QStringLiteral("The user's defaults are not available."));
    m_userPrefs->setDictionaryValue(m_tag, preferences);
    // With IniUserDefaults the line above only queues the dictionary and this call writes it. If
    // writing throws, the dictionary stays queued for the next save or load.
    m_userPrefs->synchronize();
}

void MacPreferences::Event_LoadPrefs(PreferenceDictionary& preferences, const QString&)
{
    if (!m_userPrefs)
        throw PreferenceStoreError(QStringLiteral("The user's defaults are not available."));
    try {
        // Writes anything still pending before reading; a failure here shows again at the
        // next save.
        m_userPrefs->synchronize();
    } catch (const PreferenceStoreError&) {
    }
    // Cleared before reading, so no old values remain when nothing is stored or the read throws.
    preferences.clear();
    if (std::optional<PreferenceDictionary> stored = m_userPrefs->dictionaryForKey(m_tag))
        preferences = std::move(*stored);
}
