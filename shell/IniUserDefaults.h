#pragma once
#include "shell/UserDefaults.h"

#include <memory>

class QSettings;

// User defaults in an INI file: each dictionary is the group named by its key, one line per
// pair ("Converter=3"). Groups and keys that are not written here stay in the file. Writes go
// through QSettings, which replaces the file only when the new one is complete.
class IniUserDefaults : public UserDefaults {
public:
    explicit IniUserDefaults(QString filePath);

    // $XDG_CONFIG_HOME/Quillary/Quillary.conf, with ~/.config when XDG_CONFIG_HOME is unset,
    // empty or not an absolute path.
    static QString defaultFilePath();

    const QString& filePath() const { return m_filePath; }

    void setDictionaryValue(const QString& key, const PreferenceDictionary& value) override;
    void synchronize() override;
    std::optional<PreferenceDictionary> dictionaryForKey(const QString& key) override;

private:
    // The file's settings, read afresh. Throws PreferenceStoreError, naming the file's path
    // and the reason, when the file is there but cannot be read, and remembers the reason.
    std::unique_ptr<QSettings> readSettings();

    QString m_filePath;
    QMap<QString, PreferenceDictionary> m_pending;
    // Why the file could not be read when it could not, empty otherwise. Such a file is never
    // written over: what it holds would be lost.
    QString m_unreadable;
};
