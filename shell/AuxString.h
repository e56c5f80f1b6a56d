#pragma once
#include "platform/pixels/Picture.h"

#include <QString>

// Text forms used by the preference store, window titles and file names.
namespace AuxString {

// "true" or "false".
QString Str(bool value);

// The colour as its red, green and blue components in decimal, one space between them:
// 175 89 228.
QString Str(Color color);

// The text before its last "."; the whole text when it holds none.
QString getPrefix(const QString& text);

// The text after its last "."; the empty text when it holds none.
QString getSuffix(const QString& text);

} // namespace AuxString
