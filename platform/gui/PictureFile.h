#pragma once
#include "platform/core/Picture.h"

#include <QString>

class QMimeData;

// Why openPictureFile gave no picture.
enum class PictureFileFailure {
    None,       // it gave one
    File,       // the file cannot be read: missing, no regular file, unreadable or too large
    NotPicture, // a file of no picture format Qt reads
    Picture,    // a picture file that is damaged or larger than the program takes
};

// Reads a picture file of any format Qt can read (with its transparency as the mask). Only a
// regular file is read, and what the path names is checked before anything can block, so a
// named pipe is refused at once. Null when the file cannot be read as a picture or has a side
// above png::MaxDecodeSide (8192); the size is checked before the pixels are read. When it
// gives null, *reason (a short sentence for the user) says why and *failure what kind of
// failure it was; both may be null.
PicturePtr openPictureFile(const QString& path, QString* reason = nullptr, PictureFileFailure* failure = nullptr);

// The picture that dragged or copied data carries as image data (with its transparency as the
// mask). Null when it carries none, or one with a side above png::MaxDecodeSide; then *reason,
// when given, says why.
PicturePtr pictureFromImageData(const QMimeData* data, QString* reason = nullptr);

// True when the file's contents are of a picture format Qt can read (only its start is read;
// as openPictureFile, only of a regular file and without blocking).
bool isPictureFile(const QString& path);
