/*
 * Ties menu item names to the window's action methods and, on each enabling pass, works out from
 * the document, the canvas and the clipboard which items can be used. A pass only switches items
 * on, so an item whose condition fails keeps the state it had before. The two halves meet through
 * the item name alone, repeated as a literal in each, and a pass needs m_menuBar and m_imageCanvas
 * to be set.
 */
#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/PictureFile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <stdexcept>

// The document commands of the menu bar: bound by item name and enabled, by name, while they
// can act.

void MaskWindow::AddMenuHandlers()
{
    // The lambdas hold a bare this, so a handler must not run once the window is gone.
    addMenuHandler(QStringLiteral("FileClose"), [this] { return _FileClose_Action(); });
    addMenuHandler(QStringLiteral("EditPaste"), [this] { return _EditPaste_Action(); });
    addMenuHandler(QStringLiteral("CopyImageandMask"), [this] { return _CopyImageandMask_Action(); });
    addMenuHandler(QStringLiteral("ImageAutoScale"), [this] { return _ImageAutoScale_Action(); });
    addMenuHandler(QStringLiteral("ExportImage"), [this] { return _ExportImage_Action(); });
    addMenuHandler(QStringLiteral("ExportAllImages"), [this] { return _ExportAllImages_Action(); });
    addMenuHandler(QStringLiteral("FileImport"), [this] { return _FileImport_Action(); });
    addMenuHandler(QStringLiteral("EditCut"), [this] { return _EditCut_Action(); });
    addMenuHandler(QStringLiteral("EditClear"), [this] { return _EditClear_Action(); });
    addMenuHandler(QStringLiteral("EditUndo"), [this] { return _EditUndo_Action(); });
    addMenuHandler(QStringLiteral("FileSave"), [this] { return _FileSave_Action(); });
    addMenuHandler(QStringLiteral("FileSaveAs"), [this] { return _FileSaveAs_Action(); });
    addMenuHandler(QStringLiteral("ExportICNS"), [this] { return _ExportICNS_Action(); });
    addMenuHandler(QStringLiteral("FileRevertToSaved"), [this] { return _FileRevertToSaved_Action(); });
    addMenuHandler(QStringLiteral("ExportICO"), [this] { return _ExportICO_Action(); });
    addMenuHandler(QStringLiteral("ImageResetImage"), [this] { return _ImageResetImage_Action(); });
    addMenuHandler(QStringLiteral("ImageResetAllImages"), [this] { return _ImageResetAllImages_Action(); });
    addMenuHandler(QStringLiteral("CopyMask"), [this] { return _CopyMask_Action(); });
    addMenuHandler(QStringLiteral("CopyImage"), [this] { return _CopyImage_Action(); });
}

void MaskWindow::enableMenuItems(Gui::MenuBar& /*bar*/)
{
    Event_EnableMenuItems();
    ImageCanvas_EnableMenuItems(*m_imageCanvas);
}

void MaskWindow::Event_EnableMenuItems()
{
    const bool anyIcon = m_document.hasIcons();
    // The current icon and the clipboard as they are now: nothing is kept between passes.
    const bool currentIcon = currentIconHasPicture();
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();

    if (!fi.isEmpty() && ContentsChanged())
        enable(QStringLiteral("FileRevertToSaved"));
    // Paste does not ask for currentIcon, so it can be enabled while the current icon has no
    // picture.
    if (hasPicture(clipboard) && m_imageCanvas->pasteEnabled())
        enable(QStringLiteral("EditPaste"));
    if (currentIcon) {
        enable(QStringLiteral("CopyImageandMask"));
        enable(QStringLiteral("CopyImage"));
        enable(QStringLiteral("CopyMask"));
        // While pasteEnabled() is false, the current picture can still be copied but not cut or
        // cleared.
        if (m_imageCanvas->pasteEnabled()) {
            enable(QStringLiteral("EditCut"));
            enable(QStringLiteral("EditClear"));
        }
    }
    if (m_document.undoStack().isUndoAvailable())
        enable(QStringLiteral("EditUndo"));
    // These depend on the document having icons, not on the current one: with icons present but no
    // picture in the current one, these three and ImageResetAllImages are enabled, while
    // ExportImage and the copy items are not.
    if (anyIcon) {
        enable(QStringLiteral("ExportICNS"));
        enable(QStringLiteral("ExportICO"));
        enable(QStringLiteral("ExportAllImages"));
    }
    if (currentIcon)
        enable(QStringLiteral("ExportImage"));
    if (anyIcon)
        enable(QStringLiteral("ImageResetAllImages"));
    if (currentIcon) {
        enable(QStringLiteral("ImageAutoScale"));
        enable(QStringLiteral("ImageResetImage"));
    }
}

void MaskWindow::ImageCanvas_EnableMenuItems(IconCanvas& /*canvas*/)
{
    enable(QStringLiteral("FileOpen"));
}

bool MaskWindow::_FileClose_Action()
{
    close();
    return true;
}

void MaskWindow::enable(const QString& itemName) const
{
    // FileOpen is enabled without a condition, so a pass with no menu bar ends in this exception
    // even when no other item qualifies.
    if (!m_menuBar)
        throw std::logic_error("the window has no menu bar");
    m_menuBar->item(itemName)->setEnabled(true);
}
