#pragma once
#include "shell/UserDefaults.h"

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
    QString m_filePath;
    QMap<QString, PreferenceDictionary> m_pending;
    // A file that could not be read is never written over: what it holds would be lost.
    bool m_unreadable = false;
};
