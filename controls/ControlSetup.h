#pragma once
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QScrollBar;
class QSlider;

// How the windows make and set up their controls. A window lays its controls out at fixed
// places given in the coordinates of its content area, also for those inside a group box, a
// tab page or another control.
namespace ControlSetup {

// Makes a control of class T inside container, named name, at rect in the coordinates of
// content (the window's content area, of which container is content itself or a descendant).
template <class T>
T* place(QWidget* content, QWidget* container, const char* name, const QRect& rect)
{
    auto* control = new T(container);
    control->setObjectName(QString::fromLatin1(name));
    const QPoint origin = container == content ? QPoint() : container->mapTo(content, QPoint(0, 0));
    control->setGeometry(rect.translated(-origin));
    return control;
}

// The text size of the controls whose layout asks for 12.
void setTextSize12(QWidget* control);

// A horizontal slider with line step 1, live scrolling and no tick marks.
void setupSlider(QSlider* slider, int minimum, int maximum, int value, int pageStep);

// A scroll bar from 0 to 100 at 0, line step 1, page step 20, reporting only where it stops.
void setupScrollBar(QScrollBar* bar, Qt::Orientation orientation);

// Replaces a pop-up menu's rows without raising a change; no row is chosen afterwards.
void fillPopup(QComboBox* popup, const QStringList& rows);

// Appends the rows of the converter pop-up or of the edge-depth pop-up (MaskSettings), as
// QComboBox::addItems does.
void addConverterRows(QComboBox* popup);
void addEdgeDepthRows(QComboBox* popup);

// A percentage as its label shows it: "50%".
QString percentText(int value);

} // namespace ControlSetup
