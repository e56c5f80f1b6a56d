/*
 * Builds a row of tool buttons that acts as a view switch or as a set of push buttons. A click on
 * a button goes through choose(), which settles the selection and then raises Action;
 * setSelected() changes the check marks alone. The buttons hold the selection themselves, and
 * layoutSegments() places them again after each append, resize or fit.
 */
#include "controls/SegmentedControl.h"

#include <QToolButton>

#include <algorithm>

SegmentedControl::SegmentedControl(QWidget* parent) : QWidget(parent) {}

void SegmentedControl::appendSegment(const QString& title, int width)
{
    auto* button = new QToolButton(this);
    button->setText(title);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(m_type != SelectionType::Buttons);
    const int index = static_cast<int>(m_segments.size());
    // The captured index stays right because segments are only ever appended, never removed or
    // reordered.
    connect(button, &QToolButton::clicked, this, [this, index] { choose(index); });
    m_segments.push_back({button, width});
    button->show();
    layoutSegments();
}

void SegmentedControl::setSelectionType(SelectionType type)
{
    m_type = type;
    for (const Segment& s : m_segments) {
        s.button->setCheckable(type != SelectionType::Buttons);
        if (type == SelectionType::Buttons)
            s.button->setChecked(false);
    }
}

void SegmentedControl::sizeToFit()
{
    int total = 0;
    for (const Segment& s : m_segments)
        total += s.width;
    // Only grows the control: segments of 30 and 40 widen one of 50 to 70 but leave one of 100
    // alone.
    if (total > width())
        resize(total, height());
    // Needed besides resizeEvent, which does not come when the size stays the same and comes late
    // for a hidden widget.
    layoutSegments();
}

QString SegmentedControl::segmentTitle(int index) const
{
    return segmentButton(index) ? segmentButton(index)->text() : QString();
}

int SegmentedControl::segmentWidth(int index) const
{
    return index >= 0 && index < segmentCount() ? m_segments[index].width : 0;
}

QToolButton* SegmentedControl::segmentButton(int index) const
{
    return index >= 0 && index < segmentCount() ? m_segments[index].button : nullptr;
}

bool SegmentedControl::isSelected(int index) const
{
    return segmentButton(index) && segmentButton(index)->isChecked();
}

void SegmentedControl::setSelected(int index, bool selected)
{
    if (!segmentButton(index) || m_type == SelectionType::Buttons)
        return;
    // Clears every segment first, the chosen one included, then checks it below. Deselecting skips
    // this and touches only the given segment.
    if (selected && m_type == SelectionType::SelectOne)
        for (const Segment& s : m_segments)
            s.button->setChecked(false);
    m_segments[index].button->setChecked(selected);
}

int SegmentedControl::selectedSegment() const
{
    // Where several segments are checked, the lowest number is the answer.
    for (int i = 0; i < segmentCount(); ++i)
        if (isSelected(i))
            return i;
    return -1;
}

void SegmentedControl::choose(int index)
{
    // A checkable button has already toggled itself when clicked arrives, so SelectAny needs
    // nothing more here.
    if (m_type == SelectionType::SelectOne)
        setSelected(index, true); // a click on the selected segment keeps it selected
    emit Action(index);
}

void SegmentedControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSegments();
}

void SegmentedControl::layoutSegments()
{
    // Each segment gets its own width; what the control has beyond their sum is shared out.
    int total = 0;
    for (const Segment& s : m_segments)
        total += s.width;
    const int count = segmentCount();
    int extra = count > 0 ? std::max(0, width() - total) : 0;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        // Dividing by the segments still to come leaves no pixel over. Widths 30, 40 and 50 in 130
        // have 10 extra: the shares are 10/3 = 3, 7/2 = 3 and 4/1 = 4, giving 33, 43 and 54.
        const int share = extra / (count - i);
        extra -= share;
        const int w = m_segments[i].width + share;
        m_segments[i].button->setGeometry(x, 0, w, height());
        x += w;
    }
}
