/*
 * Builds the application's menu bar and keeps the one shared copy. instance() makes it on first
 * use; the constructor then runs the five builders, each of which adds its menu and then the rows
 * in it. Commands are found by the item names given here, and QUILLARY_MASK_MENU_ITEMS lists the
 * same names, separators included, so a name changed in one place has to change in the other.
 */
#include "shell/MaskMenuBar.h"

#include <QAction>
#include <QApplication>
#include <QPointer>

namespace {

// A QPointer turns null by itself when the bar is destroyed, whoever deletes it, so instance()
// then builds a new bar and does not return a dangling pointer.
QPointer<MaskMenuBar>& theBar()
{
    static QPointer<MaskMenuBar> bar;
    return bar;
}

} // namespace

MaskMenuBar* MaskMenuBar::instance()
{
    if (!theBar() && qApp)
        theBar() = new MaskMenuBar; // a failed build throws and stores nothing
    return theBar();
}

void MaskMenuBar::destroyInstance()
{
    // Deleting null does nothing, so this may be called when no bar was made, or twice.
    delete theBar().data();
}

MaskMenuBar::MaskMenuBar()
{
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
}

void MaskMenuBar::Untitled1()
{
    const QString m = QStringLiteral("FileMenu");
    addMenu(m, QStringLiteral("&File"));
    addItem(m, QStringLiteral("FileNew"), QStringLiteral("&New"), QStringLiteral("Cmd+N"));
    addItem(m, QStringLiteral("FileOpen"), QStringLiteral("&Open..."), QStringLiteral("Cmd+O"));
    addSeparator(m, QStringLiteral("UntitledMenu5"));
    addItem(m, QStringLiteral("FileClose"), QStringLiteral("&Close"), QStringLiteral("Cmd+W"));
    // The letter after "&" is the key that picks the row while the menu is open. Close already has
    // C, so Close All takes L; in the same way Save has S and Save As takes A. A new row needs a
    // letter that is still free in this menu.
    addItem(m, QStringLiteral("FileCloseAll"), QStringLiteral("C&lose All"), QStringLiteral("Cmd+Option+W"), false);
    addSeparator(m, QStringLiteral("UntitledMenu4"));
    addItem(m, QStringLiteral("FileSave"), QStringLiteral("&Save"), QStringLiteral("Cmd+S"));
    addItem(m, QStringLiteral("FileSaveAs"), QStringLiteral("S&ave As..."), QStringLiteral("Cmd+Option+S"));
    // The empty braces mean no shortcut; they have to be written out because another argument
    // follows.
    addItem(m, QStringLiteral("FileRevertToSaved"), QStringLiteral("&Revert to Saved"), {}, false);
    addSeparator(m, QStringLiteral("UntitledSeparator"));
    addItem(m, QStringLiteral("FileImport"), QStringLiteral("&Import..."), QStringLiteral("Cmd+I"));
    const QString e = QStringLiteral("FileExport");
    // The submenu is a row of File under its own name. Rows added with e go into it, rows added
    // with m go on below it in File.
    addSubmenu(m, e, QStringLiteral("&Export"));
    addItem(e, QStringLiteral("ExportICNS"), QStringLiteral("I&CNS"), {}, false);
    addItem(e, QStringLiteral("ExportICO"), QStringLiteral("IC&O"), {}, false);
    addSeparator(e, QStringLiteral("UntitledSeparator0"));
    addItem(e, QStringLiteral("ExportImage"), QStringLiteral("&Image"), {}, false);
    addItem(e, QStringLiteral("ExportAllImages"), QStringLiteral("&All Images"), {}, false);
    addSeparator(m, QStringLiteral("UntitledMenu3"));
    addItem(m, QStringLiteral("FilePreferences"), QStringLiteral("&Preferences..."))
        ->setMenuRole(QAction::PreferencesRole);
    addSeparator(m, QStringLiteral("UntitledMenu2"));
    addItem(m, QStringLiteral("FileQuit"), QStringLiteral("Quit"), QStringLiteral("Cmd+Q"))
        ->setMenuRole(QAction::QuitRole);
}

void MaskMenuBar::Untitled2()
{
    const QString m = QStringLiteral("EditMenu");
    addMenu(m, QStringLiteral("&Edit"));
    addItem(m, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Cmd+Z"), false);
    addSeparator(m, QStringLiteral("UntitledMenu1"));
    addItem(m, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Cmd+X"), false);
    const QString c = QStringLiteral("EditCopy");
    addSubmenu(m, c, QStringLiteral("&Copy"), false);
    // The plain Cmd+C belongs to copying image and mask together; copying just one of them adds
    // Control for the image or Option for the mask.
    addItem(c, QStringLiteral("CopyImageandMask"), QStringLiteral("Image and Mask"), QStringLiteral("Cmd+C"), false);
    addSeparator(c, QStringLiteral("UntitledSeparator1"));
    addItem(c, QStringLiteral("CopyImage"), QStringLiteral("Image"), QStringLiteral("Cmd+Control+C"), false);
    addItem(c, QStringLiteral("CopyMask"), QStringLiteral("Mask"), QStringLiteral("Cmd+Option+C"), false);
    addItem(m, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Cmd+V"), false);
    addItem(m, QStringLiteral("EditClear"), QStringLiteral("Clea&r"), {}, false);
}

void MaskMenuBar::Untitled3()
{
    // The menu's name is MaskMenu although its caption reads Image, so a lookup has to use
    // MaskMenu.
    const QString m = QStringLiteral("MaskMenu");
    addMenu(m, QStringLiteral("&Image"));
    addItem(m, QStringLiteral("ImageAutoScale"), QStringLiteral("&Auto Scale"), QStringLiteral("Cmd+M"), false);
    addSeparator(m, QStringLiteral("UntitledSeparator2"));
    addItem(m, QStringLiteral("ImageResetImage"), QStringLiteral("Reset Image"), {}, false);
    addItem(m, QStringLiteral("ImageResetAllImages"), QStringLiteral("Reset All Images"), {}, false);
}

void MaskMenuBar::Untitled4()
{
    // Made without rows, so that the menu has its place between Image and Help before any window
    // entries exist.
    addMenu(QStringLiteral("WindowMenu"), QStringLiteral("&Window"));
}

void MaskMenuBar::Untitled5()
{
    const QString m = QStringLiteral("HelpMenu");
    addMenu(m, QStringLiteral("&Help"));
    addItem(m, QStringLiteral("HelpUserGuide"), QStringLiteral("&User Guide"), QStringLiteral("Cmd+G"));
    // The name begins with Apple, yet the row is added to HelpMenu; on macOS the About role moves
    // it into the application menu.
    addItem(m, QStringLiteral("AppleAboutQuillary"), QStringLiteral("&About Quillary"))
        ->setMenuRole(QAction::AboutRole);
}
