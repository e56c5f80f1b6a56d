#include "shell/IniUserDefaults.h"

#include "platform/storage/FileMessages.h"
#include "platform/storage/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <string>
#include <utility>

namespace {

// Why the file at path cannot be read, as a sentence that names it; empty when it can be or
// is not there yet (the first start). What the path names is looked at before anything opens
// it, so that a named pipe (which QSettings would wait on for good) or a device is refused.
QString fileFailure(const QString& path)
{
    if (!QFileInfo::exists(path))
        return {};
    const auto start = readFileStart(QFile::encodeName(path).toStdString(), 1);
    return start ? QString() : QString::fromStdString(start.why());
}

// Why QSettings could not read the file, as a sentence that names it; empty when it could.
QString settingsFailure(const QString& path, QSettings::Status status)
{
    const QString name = QString::fromStdString(quotedFileName(QFile::encodeName(path).toStdString()));
    switch (status) {
    case QSettings::NoError:
        return {};
    case QSettings::FormatError:
        return name + QStringLiteral(" is damaged or is not a preferences file.");
    case QSettings::AccessError:
        break;
    }
    return name + QStringLiteral(" could not be read.");
}

// The reason, then where the file is, so that the user can mend it: the path on a line of its
// own, where it is not broken.
PreferenceStoreError unreadableFile(const QString& reason, const QString& path)
{
    return PreferenceStoreError(
        reason + QStringLiteral(" Quillary reads its preferences from this file and leaves it as it is:\n") +
        QDir::toNativeSeparators(path));
}

} // namespace

IniUserDefaults::IniUserDefaults(QString filePath) : m_filePath(std::move(filePath)) {}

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
    if (!m_unreadable.isEmpty())
        throw unreadableFile(m_unreadable, m_filePath);

    const std::unique_ptr<QSettings> stored = readSettings();
    QSettings& settings = *stored;
    for (auto group = m_pending.cbegin(); group != m_pending.cend(); ++group) {
        settings.beginGroup(group.key());
        settings.remove(QString());
        for (auto pair = group->cbegin(); pair != group->cend(); ++pair)
            settings.setValue(pair.key(), pair.value());
        settings.endGroup();
    }
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        throw PreferenceStoreError(QStringLiteral("The preferences could not be written to \"%1\".")
                                       .arg(QDir::toNativeSeparators(m_filePath)));
    }
    m_pending.clear();
}

std::unique_ptr<QSettings> IniUserDefaults::readSettings()
{
    std::unique_ptr<QSettings> settings;
    m_unreadable = fileFailure(m_filePath);
    if (m_unreadable.isEmpty()) {
        settings = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
        m_unreadable = settingsFailure(m_filePath, settings->status());
    }
    if (!m_unreadable.isEmpty())
        throw unreadableFile(m_unreadable, m_filePath);
    return settings;
}

std::optional<PreferenceDictionary> IniUserDefaults::dictionaryForKey(const QString& key)
{
    const std::unique_ptr<QSettings> stored = readSettings();
    QSettings& settings = *stored;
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
