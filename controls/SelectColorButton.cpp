/*
 * Draws a colour swatch in a four-ring frame and lets the user pick a new colour by clicking it. A
 * press shows the pressed look, a drag switches that look as the pointer leaves and returns, and a
 * release inside opens the colour dialog. The mouse handlers share m_pressedLook, through draw()
 * and shadeBorders(), with paintEvent, which picks the frame colours anew each time. A
 * display-only button still raises MouseDown but does nothing further.
 */
#include "controls/SelectColorButton.h"

#include "platform/gui/Dialogs.h"
#include "platform/gui/ExceptionGuard.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor qcolor(Color c)
{
    return QColor(colorRed(c), colorGreen(c), colorBlue(c));
}

// A one-pixel ring inset pixels in from the control's edges.
void ring(QPainter& p, const QSize& size, int inset, Color c)
{
    const int w = size.width() - 2 * inset;
    const int h = size.height() - 2 * inset;
    // A control too small for this ring gets none, rather than a rectangle of negative size.
    if (w <= 0 || h <= 0)
        return;
    const QColor colour = qcolor(c);
    p.fillRect(inset, inset, w, 1, colour);
    p.fillRect(inset, inset + h - 1, w, 1, colour);
    p.fillRect(inset, inset, 1, h, colour);
    p.fillRect(inset + w - 1, inset, 1, h, colour);
}

} // namespace

SelectColorButton::SelectColorButton(QWidget* parent) : QWidget(parent)
{
    // The rings and the fill cover every pixel, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SelectColorButton::setColor(Color c)
{
    theColor = c;
    draw();
}

void SelectColorButton::draw()
{
    m_pressedLook = false;
    repaint();
}

void SelectColorButton::shadeBorders()
{
    m_pressedLook = true;
    repaint();
}

void SelectColorButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool enabled = isEnabled();
    bordercolor = innerthinborder = enabled ? ActiveFrame : InactiveFrame;
    Color second = enabled ? SecondLine : DisabledSecondLine;
    Color third = enabled ? ThirdLine : DisabledThirdLine;
    // The pressed look replaces the two middle rings whatever the enabled state chose; the outer
    // and inner lines keep their colour.
    if (m_pressedLook) {
        second = PressedSecondLine;
        third = PressedThirdLine;
    }
    ring(p, size(), 0, bordercolor);
    ring(p, size(), 1, second);
    ring(p, size(), 2, third);
    ring(p, size(), 3, innerthinborder);
    // Four rings on each side take 8 pixels: a control 20 wide has 12 left for the colour.
    if (width() > 8 && height() > 8)
        p.fillRect(4, 4, width() - 8, height() - 8, qcolor(theColor));
}

void SelectColorButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The frame colours are picked while painting, so a change of the enabled state shows only
    // after a new paint.
    if (event->type() == QEvent::EnabledChange)
        update();
}

void SelectColorButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseDown(at.x(), at.y());
    if (displayOnly) {
        event->ignore();
        return;
    }
    event->accept();
    shadeBorders();
    MouseInside = true;
}

void SelectColorButton::mouseMoveEvent(QMouseEvent* event)
{
    if (displayOnly || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    const bool inside = at.x() >= 0 && at.x() <= width() && at.y() >= 0 && at.y() <= height();
    // Repaints only when the pointer crosses the edge, not on every move.
    if (MouseInside && !inside) {
        MouseInside = false;
        draw();
    } else if (!MouseInside && inside) {
        MouseInside = true;
        shadeBorders();
    }
    emit MouseDrag(at.x(), at.y());
}

void SelectColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (displayOnly) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    Gui::guard([&] {
        // Takes the pressed look away before the dialog opens, as the code below waits for its
        // answer.
        draw();
        if (at.x() > 0 && at.x() < width() && at.y() > 0 && at.y() < height()) {
            Gui::ColorRequest request;
            request.title = QStringLiteral("Select a color...");
            request.initial = theColor;
            // Without a chosen colour the old one stays and ColorChanged is not raised.
            if (const auto chosen = Gui::dialogs().color(request)) {
                // Stored before the signal, so that receivers find the new colour already in
                // place.
                setColor(*chosen);
                emit ColorChanged(*chosen);
            }
        }
        // Raised for a release outside too, and after the dialog has closed, with the position of
        // the release.
        emit MouseUp(at.x(), at.y());
    });
}
