#pragma once
#include "platform/pixels/Picture.h"
#include "shell/UserDefaults.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// A persistent store of named text values. Every value lives in one in-memory dictionary
// under its name with surrounding white space removed; the store marks itself dirty when a
// value changes and leaves reading and writing the whole dictionary to a subclass, which
// answers the hooks Event_Open, Event_LoadPrefs and Event_SavePrefs.
//
// Values are texts: Booleans "true"/"false", colours as "R G B", numbers in decimal.
class AppPreferences {
public:
    // Makes the empty dictionary and keeps the encryption key for the hooks. A subclass
    // calls openStore at the end of its own constructor to open its storage and load.
    AppPreferences(const QString& context, const QString& storeName, const QString& encryptionKey);
    virtual ~AppPreferences() = default;

    AppPreferences(const AppPreferences&) = delete;
    AppPreferences& operator=(const AppPreferences&) = delete;

    // Registering a preference: when name is not stored yet, stores the default's text
    // (saving at once when saveNow); then loads the stored text into variable. An existing
    // value is never overwritten.
    virtual void addBooleanPreference(const QString& name, bool& variable, bool defaultValue, bool saveNow);
    virtual void addColorPreference(const QString& name, Color& variable, Color defaultValue, bool saveNow);
    virtual void addDoublePreference(const QString& name, double& variable, double defaultValue, bool saveNow);
    virtual void addIntegerPreference(const QString& name, std::int32_t& variable, std::int32_t defaultValue,
                                      bool saveNow);
    virtual void addStringPreference(const QString& name, QString& variable, const QString& defaultValue, bool saveNow);

    // The stored text, or the empty text when name is not stored (nothing is created).
    virtual QString getPreference(const QString& name) const;

    virtual bool isDirty() const;

    // Replaces the dictionary with the stored one (Event_LoadPrefs); the dirty flag stays.
    virtual void loadPreferences();

    virtual bool preferenceExists(const QString& name) const;

    // Hands the whole dictionary to Event_SavePrefs and marks the store clean. When the save
    // fails its exception reaches the caller and the store stays dirty.
    virtual void savePreferences();

    // Stores value under name, marks the store dirty and, with saveNow, saves at once.
    virtual void setPreference(const QString& name, const QString& value, bool saveNow);

    // How the stored texts read back.
    static bool booleanFromText(const QString& text);
    static std::int32_t integerFromText(const QString& text);
    static double doubleFromText(const QString& text);

protected:
    // Raises Event_Open and then loads, discarding any failure: a store always comes back,
    // and a storage that failed to open shows its failure at the next save.
    void openStore(const QString& context, const QString& storeName, const QString& encryptionKey);

    // RC4 with key; deciphering is the same operation. Throws std::invalid_argument for an
    // empty key.
    virtual QByteArray decryptData(const QByteArray& data, const QByteArray& key);
    virtual QByteArray encryptData(const QByteArray& data, const QByteArray& key);

    // The key a name is stored under: the name without leading and trailing white space
    // (carriage returns and line feeds included).
    virtual QString prepareName(const QString& name) const;

    // Hooks, raised in this order of declaration by savePreferences, loadPreferences and
    // openStore. Without a subclass they do nothing.
    virtual void Event_SavePrefs(const PreferenceDictionary& preferences, const QString& encryptionKey);
    virtual void Event_LoadPrefs(PreferenceDictionary& preferences, const QString& encryptionKey);
    virtual void Event_Open(const QString& context, const QString& storeName, const QString& encryptionKey);

private:
    bool m_dirty = false;
    PreferenceDictionary m_preferences;
    QString m_encryptionKey;
};
