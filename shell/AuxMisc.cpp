/*
 * Posts a quit request to the running application, composes the version text from build numbers
 * and parses a colour out of decimal fields.
 */
#include "shell/AuxMisc.h"

#include "platform/base/TextNumber.h"
#include "shell/BuildInfo.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace AuxMisc {

void kill()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to stop, so the request is dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

QString createVersionString()
{
    using namespace Quillary::Build;
    return createVersionString(MajorVersion, MinorVersion, BugVersion, StageCode, NonReleaseVersion);
}

QString createVersionString(int major, int minor, int bug, int stageCode, int nonReleaseVersion)
{
    QString text = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(bug);
    const char* stage = nullptr;
    switch (stageCode) {
    case 0:
        stage = " Development ";
        break;
    case 1:
        stage = " Alpha ";
        break;
    case 2:
        stage = " Beta ";
        break;
    // Any other stage leaves out nonReleaseVersion: 1, 2, 3 with stage 2 and number 4 gives "1.2.3
    // Beta 4", with stage 3 just "1.2.3".
    default:
        return text;
    }
    return text + QLatin1String(stage) + QString::number(nonReleaseVersion);
}

Color stringToColor(const QString& text)
{
    // Empty fields are kept, so a doubled space shifts the components: "175", two spaces, "89 228"
    // reads as 175, 0, 89.
    const QStringList fields = text.split(QLatin1Char(' '));
    int components[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < fields.size(); ++i)
        components[i] = std::clamp<std::int32_t>(textToInt32(fields[i].toStdString()), 0, 255);
    return rgb(components[0], components[1], components[2]);
}

} // namespace AuxMisc
