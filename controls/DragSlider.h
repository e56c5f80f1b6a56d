#pragma once
#include <QSlider>

// A slider whose mouse work is left to its owner: a press raises MouseDown and neither pages
// nor jumps, a move with the button held raises MouseDrag and the release MouseUp, each with
// the pointer's position in the slider's own coordinates; the owner sets the value. While the
// button is held the slider counts as pressed (isSliderDown), so a value change can tell a
// drag from a step of the keyboard or the wheel, which work as on any slider.
class DragSlider : public QSlider {
    Q_OBJECT
public:
    explicit DragSlider(QWidget* parent = nullptr);

signals:
    void MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
