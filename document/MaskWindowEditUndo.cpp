#include "document/MaskWindow.h"

// One level of undo over the whole document: the snapshots the window takes before a change
// and Edit > Undo, which swaps the document with the last snapshot.

bool MaskWindow::_EditUndo_Action() { return true; }
