#pragma once
#include "shell/UserDefaults.h"

#include <QMap>

// User defaults held in memory. Counts the writes that reached storage; with failWrites set,
// synchronize throws as a full or unwritable disk would, and nothing reaches storage.
class MemoryUserDefaults : public UserDefaults {
public:
    QMap<QString, PreferenceDictionary> stored;
    int saves = 0;
    bool failWrites = false;

    void setDictionaryValue(const QString& key, const PreferenceDictionary& value) override
    {
        m_pending.insert(key, value);
    }

    void synchronize() override
    {
        if (m_pending.isEmpty())
            return;
        if (failWrites)
            throw PreferenceStoreError(QStringLiteral("The disk is full."));
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            stored.insert(it.key(), it.value());
        m_pending.clear();
        ++saves;
    }

    std::optional<PreferenceDictionary> dictionaryForKey(const QString& key) override
    {
        if (!stored.contains(key))
            return std::nullopt;
        return stored.value(key);
    }

private:
    QMap<QString, PreferenceDictionary> m_pending;
};
