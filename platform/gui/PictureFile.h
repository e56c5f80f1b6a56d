#pragma once
#include "platform/core/Picture.h"

#include <QString>

// Reads a picture file of any format Qt can read (with its transparency as the mask).
// Null when the file cannot be read as a picture or has a side above png::MaxDecodeSide (8192); the
// size is checked before the pixels are read.
PicturePtr openPictureFile(const QString& path);

// True when the file's contents are of a picture format Qt can read (only its start is read).
bool isPictureFile(const QString& path);
