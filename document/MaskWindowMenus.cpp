#include "document/MaskWindow.h"

#include "imaging/IconCanvas.h"
#include "platform/gui/MenuBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

// The document commands of the menu bar, bound by item name, and which of them are enabled.

void MaskWindow::AddMenuHandlers()
{
    // The other document commands are bound as they come to work.
    addMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    addMenuHandler(QStringLiteral("EditPaste"), [this] { return _EditPaste_Action(); });
    addMenuHandler(QStringLiteral("CopyImageandMask"), [this] { return _CopyImageandMask_Action(); });
    addMenuHandler(QStringLiteral("ImageAutoScale"), [this] { return _ImageAutoScale_Action(); });
    addMenuHandler(QStringLiteral("FileImport"), [this] { return _FileImport_Action(); });
    addMenuHandler(QStringLiteral("EditCut"), [this] { return _EditCut_Action(); });
    addMenuHandler(QStringLiteral("EditClear"), [this] { return _EditClear_Action(); });
    addMenuHandler(QStringLiteral("EditUndo"), [this] { return _EditUndo_Action(); });
    addMenuHandler(QStringLiteral("ImageResetImage"), [this] { return _ImageResetImage_Action(); });
    addMenuHandler(QStringLiteral("ImageResetAllImages"), [this] { return _ImageResetAllImages_Action(); });
    addMenuHandler(QStringLiteral("CopyMask"), [this] { return _CopyMask_Action(); });
    addMenuHandler(QStringLiteral("CopyImage"), [this] { return _CopyImage_Action(); });
}

void MaskWindow::enableMenuItems(gui::MenuBar& bar)
{
    // The rules of the editing commands; the others follow as they come to work.
    const bool anyIcon = hasIcons();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (clipboard && clipboard->hasImage() && m_imageCanvas->pasteEnabled())
        bar.enable(QStringLiteral("EditPaste"));
    if (currentIconHasPicture()) {
        bar.enable(QStringLiteral("CopyImageandMask"));
        bar.enable(QStringLiteral("CopyImage"));
        bar.enable(QStringLiteral("CopyMask"));
        if (m_imageCanvas->pasteEnabled()) {
            bar.enable(QStringLiteral("EditCut"));
            bar.enable(QStringLiteral("EditClear"));
        }
    }
    if (iconUndoList.isUndoAvailable())
        bar.enable(QStringLiteral("EditUndo"));
    if (anyIcon)
        bar.enable(QStringLiteral("ImageResetAllImages"));
    if (currentIconHasPicture()) {
        bar.enable(QStringLiteral("ImageAutoScale"));
        bar.enable(QStringLiteral("ImageResetImage"));
    }
}

bool MaskWindow::_FileClose_Action()
{
    close();
    return true;
}
