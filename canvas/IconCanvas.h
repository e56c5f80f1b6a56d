#pragma once
#include "imaging/ImageItem.h"
#include "imaging/MaskSettings.h"
#include "model/DocumentObserver.h"
#include "platform/pixels/Picture.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class Document;
class QMimeData;
class QScrollBar;

// The control that shows one icon of a document, the one on show (Document::currentIndex): its
// working image, its mask, its near-white flash picture or its preview over a background
// picture. Everything is composed into the off-screen picture display(); painting only copies
// it. The canvas is a view of its document: it composes its display anew whenever the document
// announces a change of what it shows. It takes dropped pictures for the window (raising
// DropObject) and lets the user drag the icon out as a PNG file.
class IconCanvas : public QWidget, public DocumentObserver {
    Q_OBJECT
public:
    // Colours of the canvas.
    static constexpr Color GroundColor = 0xD6E0EE; // every view but the preview
    static constexpr Color FocusFrameColor = 0x000000;
    static constexpr Color FrameColor = 0xCECECE; // without the focus
    static constexpr Color PlaceholderGround = 0xC8C8C8;
    static constexpr Color PlaceholderTextColor = 0x999999;
    static constexpr Color DropFrameColor = 0x8C8C8C;

    explicit IconCanvas(QWidget* parent = nullptr);
    ~IconCanvas() override;

    // The canvas's opening: makes the display at the canvas's present size and sets the paste
    // state off, then raises open(). The window calls it once, after it has placed the canvas.
    void Event_Open();

    // ---- What is shown ----
    // The document whose icons the canvas shows, or null: the canvas registers as its view
    // and leaves it when another is set, null included. The document outlives its use by the
    // canvas (its owner sets null before the document goes).
    void setDocument(Document* document);
    Document* document() const { return m_document; }
    // The icon on show: the document's current icon; null without a document or an icon.
    const ImageItem* currentIcon() const;
    // Which picture of the icon is shown, and the background of the preview; setting either
    // composes the display anew when it changes.
    ImageItem::ImageType currentImageType() const { return m_imageType; }
    void setImageType(ImageItem::ImageType type);
    const PicturePtr& currentPreviewBackground() const { return m_previewBackground; }
    void setPreviewBackground(PicturePtr background);
    // The settings the icon's masks are computed with: the document's, or those of a new
    // document (MaskSettings::defaults) while the canvas shows none.
    const SettingsState& maskSettings() const;

    // Recomposes the display from the current state (recomputing the icon's masks when they
    // are out of date) and asks for a repaint.
    void update();
    // The document's announcement: the display is composed anew when the icon on show, its
    // pictures or its masks changed.
    void documentChanged(const DocumentChange& change) override;
    // The picture of the icon on show for a view, or the placeholder when the canvas has no
    // icon or the icon holds no picture. A null image for an unknown view.
    QImage getImage(ImageItem::ImageType type);

    bool pasteEnabled() const { return pasteState; }
    void setPasteState(bool state) { pasteState = state; }
    bool shouldIgnoreDrop() const { return ignoreDrop; }
    void setIgnoreDrop(bool flag) { ignoreDrop = flag; }
    std::int32_t getID() const { return id; }
    bool hasFocusFrame() const { return m_hasFocus; }

    // Takes the window's scroll bars (children of the canvas), places them inside the
    // canvas's bottom and right edges and hides them.
    void setScrollbars(QScrollBar* h, QScrollBar* v);
    void VScroll(std::int32_t value);
    void HScroll(std::int32_t value);
    std::int32_t scrollX() const { return currentX; }
    std::int32_t scrollY() const { return currentY; }

    // Which drops the canvas takes: pictures (image data) and files (URLs). Off until the
    // window turns them on.
    void acceptPictureDrops(bool on) { m_acceptPictures = on; }
    void acceptFileDrops(bool on) { m_acceptFiles = on; }

    // Where the canvas learns whether a document is being loaded (the placeholder then says
    // "Loading..."). Without one it never is.
    void setLoadingQuery(std::function<bool()> query) { m_isLoading = std::move(query); }

    // The off-screen picture; null before Event_Open.
    const QImage& display() const { return m_display; }

    // The mouse wheel; answers false in every case (the event goes on).
    bool Event_MouseWheel(std::int32_t deltaX, std::int32_t deltaY);

    // The data of a drag-out of the icon on show (Document::draggedIcon), the export picture
    // (preview with its mask): on X the direct save of its PNG file into the folder of the
    // drop (Gui::DirectSaveData), which the document writes under the first free name there;
    // the same PNG as image/png, for programs that take pictures, and as
    // application/octet-stream, which a direct-save target takes and writes itself when the
    // program cannot; and the icon's own picture in the program's format (setIconPictureData),
    // which a drop on a document window takes first. No file link and no file of its own:
    // nothing is written until a target names its folder. Null when the icon holds no picture.
    std::unique_ptr<QMimeData> makeDragData();

signals:
    void open();
    void MouseDown(int x, int y);
    void GotFocus();
    void LostFocus();
    // Raised first when something is dropped on the canvas, also while ignoreDrop is set.
    void DropObject(const QMimeData* item);
    // Raised when a file manager asked for a dragged icon in its folder and the file could not
    // be written there; explanation says why.
    void DragOutFailed(const QString& explanation);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void dragImage();
    bool takesDrop(const QMimeData* data) const;
    QImage placeholder() const;
    QString windowTitleText() const;

    bool pasteState = false;
    std::int32_t id = 0;
    bool ignoreDrop = false;
    bool m_hasFocus = false;
    QPointer<QScrollBar> hScrollbar;
    QPointer<QScrollBar> vScrollbar;
    std::int32_t currentX = 0;
    std::int32_t currentY = 0;
    QImage m_display;
    bool m_dropFrame = false;
    bool m_acceptPictures = false;
    bool m_acceptFiles = false;
    std::function<bool()> m_isLoading;
    Document* m_document = nullptr;
    ImageItem::ImageType m_imageType = ImageItem::ImageType::image;
    PicturePtr m_previewBackground;
};
