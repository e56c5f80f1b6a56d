/*
 * Turns typed settings into texts in one dictionary and back, leaving storage to overridable
 * hooks. Registering a value looks up its name, files the default's text if the name is missing,
 * then parses whatever text is filed, so a fresh default and a loaded value take the same path.
 * Loading has to come before registration, or defaults would be filed for names that the storage
 * already holds.
 */
#include "shell/AppPreferences.h"

#include "platform/base/BooleanText.h"
#include "platform/base/RC4.h"
#include "platform/base/TextNumber.h"
#include "shell/AuxMisc.h"
#include "shell/AuxString.h"

#include <QLocale>

#include <span>

// Raises no hook: while this constructor runs, virtual calls reach this class's empty versions,
// not the subclass's.
AppPreferences::AppPreferences(const QString& /*context*/, const QString& /*storeName*/, const QString& encryptionKey)
    : m_encryptionKey(encryptionKey)
{
}

void AppPreferences::openStore(const QString& context, const QString& storeName, const QString& encryptionKey)
{
    try {
        // When this throws, the load is skipped and the dictionary stays as it was, so names
        // missing from it register with their defaults.
        Event_Open(context, storeName, encryptionKey);
        loadPreferences();
    } catch (...) {
        // A store always comes back; a storage that did not open fails at the next save.
    }
}

QString AppPreferences::prepareName(const QString& name) const
{
    return name.trimmed();
}

QString AppPreferences::getPreference(const QString& name) const
{
    return m_preferences.value(prepareName(name));
}

void AppPreferences::setPreference(const QString& name, const QString& value, bool saveNow)
{
    // Set even when the new text equals the old one, and before the save, which clears it again.
    m_dirty = true;
    m_preferences.insert(prepareName(name), value);
    if (saveNow)
        savePreferences();
}

bool AppPreferences::preferenceExists(const QString& name) const
{
    return m_preferences.contains(prepareName(name));
}

bool AppPreferences::isDirty() const
{
    return m_dirty;
}

void AppPreferences::loadPreferences()
{
    Event_LoadPrefs(m_preferences, m_encryptionKey);
}

void AppPreferences::savePreferences()
{
    Event_SavePrefs(m_preferences, m_encryptionKey);
    m_dirty = false;
}

bool AppPreferences::booleanFromText(const QString& text)
{
    return textToBoolean(text.toStdString());
}

std::int32_t AppPreferences::integerFromText(const QString& text)
{
    return textToInt32(text.toStdString());
}

double AppPreferences::doubleFromText(const QString& text)
{
    return textToDouble(text.toStdString());
}

void AppPreferences::addBooleanPreference(const QString& name, bool& variable, bool defaultValue, bool saveNow)
{
    if (!preferenceExists(name))
        setPreference(name, AuxString::Str(defaultValue), saveNow);
    variable = booleanFromText(getPreference(name));
}

void AppPreferences::addColorPreference(const QString& name, Color& variable, Color defaultValue, bool saveNow)
{
    if (!preferenceExists(name))
        setPreference(name, AuxString::Str(defaultValue), saveNow);
    variable = AuxMisc::stringToColor(getPreference(name));
}

void AppPreferences::addDoublePreference(const QString& name, double& variable, double defaultValue, bool saveNow)
{
    // Writes the shortest digits that read back as the same double: 0.1234567 stays whole, where
    // the usual six digits would give 0.123457.
    if (!preferenceExists(name))
        setPreference(name, QString::number(defaultValue, 'g', QLocale::FloatingPointShortest), saveNow);
    variable = doubleFromText(getPreference(name));
}

void AppPreferences::addIntegerPreference(const QString& name, std::int32_t& variable, std::int32_t defaultValue,
                                          bool saveNow)
{
    if (!preferenceExists(name))
        setPreference(name, QString::number(defaultValue), saveNow);
    variable = integerFromText(getPreference(name));
}

void AppPreferences::addStringPreference(const QString& name, QString& variable, const QString& defaultValue,
                                         bool saveNow)
{
    if (!preferenceExists(name))
        setPreference(name, defaultValue, saveNow);
    variable = getPreference(name);
}

QByteArray AppPreferences::encryptData(const QByteArray& data, const QByteArray& key)
{
    const auto bytes = [](const QByteArray& a) {
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(a.constData()),
                                             static_cast<std::size_t>(a.size()));
    };
    // The spans only view the two arrays' buffers, which outlive the call; the result is copied
    // out before the vector goes.
    const std::vector<std::uint8_t> out = rc4Crypt(bytes(key), bytes(data));
    return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
}

// Goes through the virtual encryptData, so a subclass that replaces the cipher there changes this
// direction too, and must override both unless its cipher undoes itself.
QByteArray AppPreferences::decryptData(const QByteArray& data, const QByteArray& key)
{
    return encryptData(data, key);
}

// With this empty body savePreferences still marks the store clean, and the values last only as
// long as the object.
void AppPreferences::Event_SavePrefs(const PreferenceDictionary&, const QString&) {}

void AppPreferences::Event_LoadPrefs(PreferenceDictionary&, const QString&) {}

void AppPreferences::Event_Open(const QString&, const QString&, const QString&) {}
