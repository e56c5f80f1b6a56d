#include "canvas/IconCanvas.h"

#include "model/Document.h"
#include "platform/base/Rounding.h"
#include "platform/gui/DirectSaveDrag.h"
#include "platform/gui/ExceptionGuard.h"
#include "platform/gui/PictureFile.h"
#include "platform/gui/PictureImage.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QColor qcolor(Color c)
{
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

// Half of a difference, by the program's one rounding rule.
int half(int difference)
{
    return toInt32(difference / 2.0);
}

} // namespace

IconCanvas::IconCanvas(QWidget* parent) : QWidget(parent)
{
    // The display covers the whole control: no background to erase before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
}

IconCanvas::~IconCanvas()
{
    setDocument(nullptr);
}

void IconCanvas::Event_Open()
{
    m_display = QImage(width(), height(), QImage::Format_RGB32);
    m_display.fill(qcolor(GroundColor));
    pasteState = false;
    emit open();
}

const SettingsState& IconCanvas::maskSettings() const
{
    static constexpr SettingsState NewDocument = MaskSettings::defaults();
    return m_document ? m_document->settings() : NewDocument;
}

void IconCanvas::setDocument(Document* document)
{
    if (m_document == document)
        return;
    if (m_document)
        m_document->removeObserver(*this);
    m_document = document;
    if (m_document)
        m_document->addObserver(*this);
}

const ImageItem* IconCanvas::currentIcon() const
{
    return m_document ? m_document->currentIcon() : nullptr;
}

void IconCanvas::setImageType(ImageItem::ImageType type)
{
    if (type == m_imageType)
        return;
    m_imageType = type;
    update();
}

void IconCanvas::setPreviewBackground(PicturePtr background)
{
    if (background == m_previewBackground)
        return;
    m_previewBackground = std::move(background);
    update();
}

void IconCanvas::documentChanged(const DocumentChange& change)
{
    const std::optional<std::size_t> current = m_document ? m_document->currentIndex() : std::nullopt;
    if (change.currentIcon || (current && (change.masks[*current] || change.nearWhite[*current])))
        update();
}

QString IconCanvas::windowTitleText() const
{
    return window() ? window()->windowTitle() : QString();
}

QImage IconCanvas::placeholder() const
{
    const bool loading = m_isLoading && m_isLoading();
    const QString text = loading ? QStringLiteral("Loading...") : QStringLiteral("Drop Image Here");
    QImage picture(width(), height(), QImage::Format_RGB32);
    picture.fill(qcolor(PlaceholderGround));
    QPainter p(&picture);
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    font.setPixelSize(48);
    p.setFont(font);
    p.setPen(qcolor(PlaceholderTextColor));
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    p.drawText(half(width() - textWidth), half(height()), text);
    return picture;
}

QImage IconCanvas::getImage(ImageItem::ImageType type)
{
    const ImageItem* icon = currentIcon();
    if (!icon || !icon->hasData())
        return placeholder();
    const PicturePtr& picture = m_document->drawnPicture(*m_document->currentIndex(), type);
    if (!picture)
        return QImage();
    return Gui::toQImage(*picture);
}

void IconCanvas::update()
{
    if (m_display.isNull())
        return; // not opened yet: there is nothing to compose into
    const bool preview = m_imageType == ImageItem::ImageType::preview;
    const QImage pic = getImage(m_imageType);

    QPainter p(&m_display);
    // The ground: always the plain colour first, so no earlier content stays where a
    // background picture does not reach (or when there is none).
    p.fillRect(m_display.rect(), qcolor(GroundColor));
    if (preview && m_previewBackground && !m_previewBackground->isEmpty()) {
        const QImage ground = Gui::toQImage(*m_previewBackground, Gui::MaskUse::Ignore);
        p.drawImage(half(width() - ground.width()), half(height() - ground.height()), ground);
    }

    const ImageItem* icon = currentIcon();
    const bool hasPicture = icon && icon->hasData();
    if (!(preview && !hasPicture) && !pic.isNull())
        p.drawImage(half(width() - pic.width()), half(height() - pic.height()), pic);

    // The frame: one pixel along the four edges.
    const QColor frame = qcolor(m_hasFocus ? FocusFrameColor : FrameColor);
    const int w = m_display.width();
    const int h = m_display.height();
    p.fillRect(0, 0, w, 1, frame);
    p.fillRect(0, h - 1, w, 1, frame);
    p.fillRect(0, 0, 1, h, frame);
    p.fillRect(w - 1, 0, 1, h, frame);
    p.end();
    QWidget::update();
}

void IconCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_display.isNull())
        p.fillRect(rect(), qcolor(GroundColor));
    else
        p.drawImage(0, 0, m_display);
    if (m_dropFrame) {
        QPen pen(qcolor(DropFrameColor));
        pen.setWidth(4);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}

void IconCanvas::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Gui::guard([&] {
        m_hasFocus = true;
        emit GotFocus();
        update();
    });
}

void IconCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    Gui::guard([&] {
        m_hasFocus = false;
        emit LostFocus();
        update();
    });
}

void IconCanvas::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    Gui::guard([&] {
        setFocus(Qt::MouseFocusReason);
        if (window())
            window()->repaint();
        dragImage();
        const QPoint at = event->position().toPoint();
        emit MouseDown(at.x(), at.y());
    });
}

void IconCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

bool IconCanvas::takesDrop(const QMimeData* data) const
{
    return data && ((m_acceptPictures && hasPicture(data)) || (m_acceptFiles && data->hasUrls()));
}

void IconCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    if (!takesDrop(event->mimeData()))
        return;
    event->acceptProposedAction();
    if (!ignoreDrop) {
        m_dropFrame = true;
        repaint();
    }
}

void IconCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesDrop(event->mimeData()))
        event->acceptProposedAction();
}

void IconCanvas::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_dropFrame) {
        m_dropFrame = false;
        repaint();
    }
}

void IconCanvas::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    Gui::guard([&] {
        m_dropFrame = false;
        emit DropObject(event->mimeData());
        setFocus(Qt::OtherFocusReason);
        update();
        repaint();
    });
}

bool IconCanvas::Event_MouseWheel(std::int32_t deltaX, std::int32_t deltaY)
{
    if (!hScrollbar)
        return false;
    if (deltaX != 0)
        hScrollbar->setValue(hScrollbar->value() + deltaX);
    if (deltaY != 0 && vScrollbar)
        vScrollbar->setValue(vScrollbar->value() + deltaY);
    return false;
}

void IconCanvas::wheelEvent(QWheelEvent* event)
{
    // One notch (120 eighths of a degree) moves three lines.
    const QPoint delta = event->angleDelta();
    Gui::guard([&] { Event_MouseWheel(delta.x() / 40, delta.y() / 40); });
    event->ignore();
}

void IconCanvas::setScrollbars(QScrollBar* h, QScrollBar* v)
{
    hScrollbar = h;
    vScrollbar = v;
    if (!h || !v)
        return;
    h->hide();
    v->hide();
    // Placed against the canvas's own edges (the bars are children of the canvas).
    const int W = width();
    const int H = height();
    h->setGeometry(1, H - h->height() - 1, W - h->height() - 1, h->height());
    h->setMaximum(W - v->width());
    h->setSingleStep(1);
    h->setPageStep(20);
    v->setGeometry(W - v->width() - 1, 1, v->width(), H - v->width() - 1);
    v->setMaximum(H - h->height());
    v->setSingleStep(1);
    v->setPageStep(20);
}

void IconCanvas::VScroll(std::int32_t value)
{
    currentY = value;
    update();
}

void IconCanvas::HScroll(std::int32_t value)
{
    currentX = value;
    update();
}

std::unique_ptr<QMimeData> IconCanvas::makeDragData()
{
    if (!m_document)
        return nullptr;
    const std::optional<DraggedIcon> icon = m_document->draggedIcon(windowTitleText().toStdString());
    if (!icon)
        return nullptr;

    // A file manager that speaks X's direct-save protocol names the folder of the drop: the
    // document writes the file there under its first free name.
    QPointer<IconCanvas> canvas(this);
    auto save = [canvas, icon = *icon](const QByteArray& uri) {
        const DraggedIcon::Saved saved = icon.directSave(uri.toStdString());
        if (saved.answer == DraggedIcon::Answer::Error && canvas) {
            // Said once the target has its answer.
            const QString explanation = QString::fromStdString(saved.error);
            QMetaObject::invokeMethod(
                canvas, [canvas, explanation] { Gui::guard([&] { emit canvas->DragOutFailed(explanation); }); },
                Qt::QueuedConnection);
        }
        return static_cast<char>(saved.answer);
    };
    auto data = std::make_unique<Gui::DirectSaveData>(QByteArray::fromStdString(icon->fileName()), std::move(save));
    // The icon's own picture for a drop on a document window, which takes it first.
    setIconPictureData(*data, *icon->picture(), *currentIcon()->image());
    // Other programs get the PNG file's bytes: as the picture (image/png alone, not every
    // format Qt could make of an image), and as the data that the protocol's target writes
    // itself when the program cannot write into its folder. No file link is offered: file
    // managers take a link over a direct save, and then ask to replace a file of its name.
    data->removeFormat(QStringLiteral("application/x-qt-image"));
    const Bytes& png = icon->png();
    const QByteArray bytes(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
    data->setData(QStringLiteral("image/png"), bytes);
    data->setData(QStringLiteral("application/octet-stream"), bytes);
    return data;
}

void IconCanvas::dragImage()
{
    std::unique_ptr<QMimeData> data = makeDragData();
    if (!data)
        return;
    // The export picture that makeDragData wrote, as the drag shows it.
    const PicturePtr picture = m_document->drawnPicture(*m_document->currentIndex(), ImageItem::ImageType::preview);
    const QImage image = Gui::toQImage(*picture);
    auto* drag = new QDrag(this);
    drag->setPixmap(QPixmap::fromImage(image));
    drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    drag->setMimeData(data.release());
    ignoreDrop = true;
    Gui::execDrag(*drag, Qt::CopyAction);
    ignoreDrop = false;
}
