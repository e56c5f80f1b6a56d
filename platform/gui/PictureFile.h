#pragma once
#include "platform/core/Picture.h"

#include <QString>

class QMimeData;

// Reads a picture file of any format Qt can read (with its transparency as the mask).
// Null when the file cannot be read as a picture or has a side above png::MaxDecodeSide (8192); the
// size is checked before the pixels are read. When it gives null and reason is given, *reason
// says why in a short sentence for the user.
PicturePtr openPictureFile(const QString& path, QString* reason = nullptr);

// The picture that dragged or copied data carries as image data (with its transparency as the
// mask). Null when it carries none, or one with a side above png::MaxDecodeSide; then *reason,
// when given, says why.
PicturePtr pictureFromImageData(const QMimeData* data, QString* reason = nullptr);

// True when the file's contents are of a picture format Qt can read (only its start is read).
bool isPictureFile(const QString& path);
