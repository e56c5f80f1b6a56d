/*
 * Gives stock Qt controls the ranges, steps, font size and rows they need. The functions keep no
 * state and change only the control passed in; the two row adders share one template that reads
 * fixed tables from MaskSettings.
 */
#include "controls/ControlSetup.h"

#include "imaging/MaskSettings.h"

#include <QComboBox>
#include <QFont>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

namespace ControlSetup {

void setTextSize12(QWidget* control)
{
    QFont font = control->font();
    font.setPixelSize(12);
    control->setFont(font);
}

void setupSlider(QSlider* slider, int minimum, int maximum, int value, int pageStep)
{
    slider->setOrientation(Qt::Horizontal);
    // Set before the value, because QSlider clamps a value to its present range: with the default
    // maximum of 99, a value of 150 would be cut to 99.
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setSingleStep(1);
    slider->setPageStep(pageStep);
    slider->setTracking(true);
    slider->setTickPosition(QSlider::NoTicks);
}

void setupScrollBar(QScrollBar* bar, Qt::Orientation orientation)
{
    bar->setOrientation(orientation);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setSingleStep(1);
    bar->setPageStep(20);
    bar->setTracking(false);
}

void fillPopup(QComboBox* popup, const QStringList& rows)
{
    // Blocks the pop-up's signals until the function returns, so that clearing, filling and
    // deselecting all stay silent.
    const QSignalBlocker quiet(popup);
    popup->clear();
    popup->addItems(rows);
    // Adding rows to an empty pop-up makes row 0 current; this undoes it.
    popup->setCurrentIndex(-1);
}

QString percentText(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

namespace {

template <std::size_t N>
void addRows(QComboBox* popup, const std::array<const char*, N>& rows)
{
    QStringList texts;
    for (const char* row : rows)
        texts << QString::fromUtf8(row);
    popup->addItems(texts);
}

} // namespace

void addConverterRows(QComboBox* popup)
{
    addRows(popup, MaskSettings::ConverterRows);
}

void addEdgeDepthRows(QComboBox* popup)
{
    addRows(popup, MaskSettings::EdgeDepthRows);
}

} // namespace ControlSetup
