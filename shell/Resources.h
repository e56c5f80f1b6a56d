#pragma once
#include "platform/pixels/Picture.h"

#include <QSize>
#include <QString>

#include <optional>

class QAction;
class QIcon;

// The application's resources folder: share/quillary beside the folder of the executable
// (<prefix>/bin/quillary finds <prefix>/share/quillary, installed or in the build tree's
// stage folder). Empty when it does not exist.
QString resourceFolder();
// Puts the resources folder elsewhere (tests); an empty path goes back to the one above.
void setResourceFolder(const QString& folder);

// The splash picture "Splash Screen.png" of the resources folder, loaded once and kept; null
// while it is missing or unreadable (the next call tries again).
PicturePtr SplashScreen();
// The size of the splash picture: read from the PNG file's header, without decoding it, until
// the picture is kept; nothing while there is none.
std::optional<QSize> SplashScreenSize();
// Forgets the kept splash picture (tests).
void forgetSplashScreen();

// The largest side of the pictures a window carries as its icon. A window's icon goes to the
// X server with every window made, each size in full; the desktop takes its larger icons
// (a launcher's, a file manager's) from the installed icon theme.
inline constexpr int WindowIconLargestSide = 64;

// The application's icon, every window's: the pictures of share/icons/hicolor/<size>/apps/
// quillary.png beside the resources folder (the installed icon theme's) up to
// WindowIconLargestSide, each read when it is first asked for, else the icon theme's
// "quillary"; null when neither has one.
QIcon applicationIcon();

// Items of the application's menu bar: the Window menu and Close All; null before start-up.
QAction* WindowMenu();
QAction* FileCloseAll();
