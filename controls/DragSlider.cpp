/*
 * Turns left-button mouse work into signals without touching the slider's value. The slider-down
 * flag of QSlider is the whole drag state: the press sets it, and moves and the release count only
 * while it is set.
 */
#include "controls/DragSlider.h"

#include <QMouseEvent>

DragSlider::DragSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

void DragSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    // Set before MouseDown is raised, so that a value its receiver sets already counts as part of
    // the drag.
    setSliderDown(true);
    const QPoint at = event->position().toPoint();
    emit MouseDown(at.x(), at.y());
}

void DragSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint at = event->position().toPoint();
    emit MouseDrag(at.x(), at.y());
}

void DragSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before MouseUp, whose receivers therefore find the drag ended.
    setSliderDown(false);
    const QPoint at = event->position().toPoint();
    emit MouseUp(at.x(), at.y());
}
