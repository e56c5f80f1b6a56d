#pragma once
#include "platform/pixels/Picture.h"

#include <QString>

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
// Forgets the kept splash picture (tests).
void forgetSplashScreen();

// The application's icon, every window's: the pictures of share/icons/hicolor/<size>/apps/
// quillary.png beside the resources folder (the installed icon theme's, 16 to 512 pixels),
// else the icon theme's "quillary"; null when neither has one.
QIcon applicationIcon();

// Items of the application's menu bar: the Window menu and Close All; null before start-up.
QAction* WindowMenu();
QAction* FileCloseAll();
