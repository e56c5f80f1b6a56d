#include "shell/AuxString.h"

namespace AuxString {

QString Str(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString Str(Color color)
{
    return QStringLiteral("%1 %2 %3").arg(colorRed(color)).arg(colorGreen(color)).arg(colorBlue(color));
}

// A "." is a single UTF-16 unit, so splitting at it never cuts a character in two: the
// positions below count characters.
QString getPrefix(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

QString getSuffix(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : text.mid(dot + 1);
}

} // namespace AuxString
