#include "document/MaskWindow.h"

#include "platform/gui/WaitCursor.h"

// One level of undo over the whole document: the document takes its snapshots before each
// change that can be undone; Edit > Undo swaps it with the last one, and the views show the
// result as the document announces it.

bool MaskWindow::_EditUndo_Action()
{
    if (!m_document.undoStack().isUndoAvailable())
        return true;
    Gui::WaitCursor::Scope wait;
    m_document.undo();
    return true;
}
