#include "document/MaskWindow.h"

// The document commands of the menu bar, bound by item name, and which of them are enabled.

void MaskWindow::AddMenuHandlers()
{
    // The other document commands are bound as they come to work.
    addMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    addFileMenuHandlers();
    addEditMenuHandlers();
}

void MaskWindow::enableMenuItems(gui::MenuBar& bar)
{
    enableFileMenuItems(bar);
    enableEditMenuItems(bar);
}

bool MaskWindow::_FileClose_Action()
{
    close();
    return true;
}
