#include "document/MaskWindow.h"

// Copies of the current icon on the clipboard: image and mask, image, mask.

bool MaskWindow::_CopyImageandMask_Action() { return true; }

bool MaskWindow::_CopyImage_Action() { return true; }

bool MaskWindow::_CopyMask_Action() { return true; }
