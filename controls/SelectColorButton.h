#pragma once
#include "platform/pixels/Picture.h"

#include <QWidget>

// A colour swatch in a bevelled frame. A press shows a pressed look while the pointer stays
// over the control; a release inside it opens the colour picker, and a confirmed colour
// becomes the swatch's colour and is reported with ColorChanged.
class SelectColorButton : public QWidget {
    Q_OBJECT
public:
    // Frame colours of the three looks.
    static constexpr Color ActiveFrame = 0x000000;
    static constexpr Color InactiveFrame = 0x787878;
    static constexpr Color SecondLine = 0xB4B4B4;
    static constexpr Color ThirdLine = 0xF0F0F0;
    static constexpr Color PressedSecondLine = 0x969696;
    static constexpr Color PressedThirdLine = 0x787878;
    static constexpr Color DisabledSecondLine = 0xC8C8C8;
    static constexpr Color DisabledThirdLine = 0xFAFAFA;

    explicit SelectColorButton(QWidget* parent = nullptr);

    // Shows c at once; raises no ColorChanged.
    void setColor(Color c);
    Color getColor() const { return theColor; }

    // With displayOnly the control only shows its colour and refuses presses.
    void setDisplayOnly(bool on) { displayOnly = on; }
    bool isPressedLook() const { return m_pressedLook; }

signals:
    void MouseDown(int x, int y);
    void MouseDrag(int x, int y);
    void MouseUp(int x, int y);
    // The user confirmed the colour picker with c (also when c is the colour shown before).
    void ColorChanged(Color c);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The normal or disabled look, at once.
    void draw();
    // The pressed look, at once.
    void shadeBorders();

    Color theColor = Black;
    Color bordercolor = Black;
    Color innerthinborder = Black;
    bool MouseInside = false;
    bool displayOnly = false;

private:
    bool m_pressedLook = false;
};
