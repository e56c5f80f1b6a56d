#pragma once
#include "platform/pixels/Picture.h"

#include <QString>

// Quitting, the version text and reading a colour back from its text form.
namespace AuxMisc {

// Asks the application to quit with exit code 0 through its normal quitting (windows are
// closed). The request is queued, so it also holds when made before the event loop runs.
void kill();

// The version text of this build: "1.2.3", followed for a development, alpha or beta build
// by " Development ", " Alpha " or " Beta " and the pre-release number.
QString createVersionString();

// The same text from explicit numbers; stageCode 0 development, 1 alpha, 2 beta, anything
// else final.
QString createVersionString(int major, int minor, int bug, int stageCode, int nonReleaseVersion);

// The colour whose text form (AuxString::Str) is text: the first three space-separated
// fields are red, green and blue. A missing, empty or non-numeric field reads as 0; each
// component is clamped to 0..255. Never fails.
Color stringToColor(const QString& text);

} // namespace AuxMisc
