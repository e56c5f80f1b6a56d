/*
 * Keeps a table of six file types in file-level storage and answers lookups by name from it.
 * _Initialize has to run first: until then type() throws, and nameFilters() with it, while all()
 * hands out blank entries. extensionList() turns a type's stored extensions into bare ones, and
 * both the dialog filter and the file name test are built on its result.
 */
#include "shell/FileTypes.h"

#include <stdexcept>

namespace {

std::array<FileType, 6> g_types;
bool g_initialized = false;

QString describe(const QString& name)
{
    if (name == QLatin1String("qlr"))
        return QStringLiteral("Quillary document");
    if (name == QLatin1String("icns"))
        return QStringLiteral("ICNS icon");
    if (name == QLatin1String("ico"))
        return QStringLiteral("ICO icon");
    if (name == QLatin1String("image/pict"))
        return QStringLiteral("PICT picture");
    // "text" and "special/any" have no wording above and need none: they have no extensions, so
    // nameFilter() returns before it asks for a description.
    return name;
}

} // namespace

QStringList FileType::extensionList() const
{
    QStringList out;
    // ".pict;.pic;.pct" gives pict, pic, pct. Empty parts are skipped, so an empty Extensions
    // gives an empty list, which the methods below take to mean any file.
    for (const QString& extension : Extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension);
    return out;
}

QString FileType::nameFilter() const
{
    const QStringList extensions = extensionList();
    if (extensions.isEmpty())
        return {};
    QStringList globs;
    for (const QString& extension : extensions)
        globs.append(QStringLiteral("*.") + extension);
    return describe(Name) + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool FileType::matches(const QString& fileName) const
{
    const QStringList extensions = extensionList();
    if (extensions.isEmpty())
        return true;
    for (const QString& extension : extensions)
        if (fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive))
            return true;
    return false;
}

namespace FileTypes {

void _Initialize()
{
    // The entries are assigned in place, so references handed out by type() and all() stay valid
    // when this runs again.
    g_types = {{
        {QStringLiteral("text"), QString(), QStringLiteral("TEXT"), QStringLiteral("R*ch")},
        {QStringLiteral("special/any"), QString(), QStringLiteral("????"), QStringLiteral("????")},
        {QStringLiteral("image/pict"), QStringLiteral(".pict;.pic;.pct"), QStringLiteral("PICT"),
         QStringLiteral("????")},
        {QStringLiteral("icns"), QStringLiteral(".icns"), QStringLiteral("????"), QStringLiteral("????")},
        {QStringLiteral("qlr"), QStringLiteral(".qlr"), QStringLiteral("mkdc"), QStringLiteral("qLry")},
        {QStringLiteral("ico"), QStringLiteral(".ico"), QString(), QString()},
    }};
    g_initialized = true;
}

bool initialized()
{
    return g_initialized;
}

const std::array<FileType, 6>& all()
{
    return g_types;
}

const FileType& type(const QString& name)
{
    if (g_initialized)
        for (const FileType& t : g_types)
            if (t.Name == name)
                return t;
    throw std::out_of_range("no file type named " + name.toStdString());
}

QStringList nameFilters(const QString& name)
{
    const QString filter = type(name).nameFilter();
    return filter.isEmpty() ? QStringList() : QStringList{filter};
}

} // namespace FileTypes
