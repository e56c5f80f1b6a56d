#pragma once
#include <QMap>
#include <QString>

#include <optional>
#include <stdexcept>

// The preferences of one store: trimmed name to text value.
using PreferenceDictionary = QMap<QString, QString>;

// A preference store that cannot be read or written. The message is a sentence that names
// the file where there is one.
class PreferenceStoreError : public std::runtime_error {
public:
    explicit PreferenceStoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The current user's defaults of the application: dictionaries of texts under keys.
// IniUserDefaults keeps them in a file; tests use their own in-memory defaults.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // Stores the dictionary's pairs under key, replacing what was there. The pairs reach
    // persistent storage with the next synchronize.
    virtual void setDictionaryValue(const QString& key, const PreferenceDictionary& value) = 0;

    // Writes pending changes to persistent storage. Throws PreferenceStoreError when they
    // cannot be written; they stay pending then.
    virtual void synchronize() = 0;

    // The dictionary stored under key, read afresh, or nothing when there is none. Throws
    // PreferenceStoreError when the storage cannot be read.
    virtual std::optional<PreferenceDictionary> dictionaryForKey(const QString& key) = 0;
};
