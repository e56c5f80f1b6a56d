#pragma once
#include <QString>
#include <QStringList>

#include <array>

// The application's six file types: the names under which documents, the two icon export
// formats, pictures, any file and text files are known to the file dialogs and to drops. The
// rest of the program names a type only by its Name ("qlr", "icns", "ico", "special/any").
struct FileType {
    QString Name;
    QString Extensions; // each with its leading ".", separated by ";"; empty for any
    QString MacType;
    QString MacCreator;

    // The extensions without their dots ("qlr").
    QStringList extensionList() const;
    // The Qt name filter of a file dialog: "Quillary document (*.qlr)"; empty for any file.
    QString nameFilter() const;
    // True when the file's name ends in one of the extensions (ignoring case); every file
    // matches a type without extensions.
    bool matches(const QString& fileName) const;
};

namespace FileTypes {

// Creates the six types; start-up calls it before it makes the application object. Calling
// it again makes them anew.
void _Initialize();
bool initialized();

// The type of that name; throws std::out_of_range for a name that is not one of the six (or
// before _Initialize).
const FileType& type(const QString& name);
// The six in creation order: text, special/any, image/pict, icns, qlr, ico.
const std::array<FileType, 6>& all();

// The name filters of a file dialog for the type of that name (empty for any file).
QStringList nameFilters(const QString& name);

} // namespace FileTypes
