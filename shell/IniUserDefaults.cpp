#include "shell/IniUserDefaults.h"

#include <QDir>
#include <QSettings>
#include <QStringList>

#include <utility>

namespace {
PreferenceStoreError unreadableFile(const QString& path)
{
    return PreferenceStoreError(
        QStringLiteral("The preferences file \"%1\" cannot be read; it is left as it is.")
            .arg(QDir::toNativeSeparators(path)));
}
} // namespace

IniUserDefaults::IniUserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString IniUserDefaults::defaultFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/Quillary/Quillary.conf"));
}

void IniUserDefaults::setDictionaryValue(const QString& key, const PreferenceDictionary& value)
{
    m_pending.insert(key, value);
}

void IniUserDefaults::synchronize()
{
    if (m_pending.isEmpty())
        return;
    if (m_unreadable)
        throw unreadableFile(m_filePath);

    QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        m_unreadable = true;
        throw unreadableFile(m_filePath);
    }
    for (auto group = m_pending.cbegin(); group != m_pending.cend(); ++group) {
        settings.beginGroup(group.key());
        settings.remove(QString());
        for (auto pair = group->cbegin(); pair != group->cend(); ++pair)
            settings.setValue(pair.key(), pair.value());
        settings.endGroup();
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw PreferenceStoreError(
            QStringLiteral("The preferences could not be written to \"%1\".")
                .arg(QDir::toNativeSeparators(m_filePath)));
    }
    m_pending.clear();
}

std::optional<PreferenceDictionary> IniUserDefaults::dictionaryForKey(const QString& key)
{
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        m_unreadable = true;
        throw unreadableFile(m_filePath);
    }
    m_unreadable = false;
    settings.beginGroup(key);
    const QStringList keys = settings.allKeys();
    if (keys.isEmpty())
        return std::nullopt;
    PreferenceDictionary dictionary;
    for (const QString& name : keys) {
        const QVariant value = settings.value(name);
        // An unquoted comma in a hand-edited line makes QSettings read a list.
        dictionary.insert(name, value.typeId() == QMetaType::QStringList
                                    ? value.toStringList().join(QStringLiteral(", "))
                                    : value.toString());
    }
    return dictionary;
}
