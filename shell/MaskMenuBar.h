#pragma once
#include "platform/gui/MenuBar.h"

// The application's one menu bar: File, Edit, Image, Window and Help with every command of
// the application and of the document window, found by item name. The application and every
// document window show this same object. The Window menu starts empty; the application
// refills it at every enabling pass.
class MaskMenuBar : public Gui::MenuBar {
    Q_OBJECT
public:
    // The single bar, made on the first call (after the QApplication); null when no
    // QApplication exists. The application object deletes it before the QApplication goes
    // (its menus are widgets, which must go first).
    static MaskMenuBar* instance();
    // Deletes the bar, if one was made; the next instance() makes a new one.
    static void destroyInstance();

    MaskMenuBar();

    // Each builds one menu in its rows' order.
    void Untitled1(); // File, with the Export submenu
    void Untitled2(); // Edit, with the Copy submenu
    void Untitled3(); // Image
    void Untitled4(); // Window (empty)
    void Untitled5(); // Help
};
