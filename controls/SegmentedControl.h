#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QToolButton;

// A row of segments. With SelectOne exactly one segment stays selected once one has been
// chosen (a view switch); with Buttons the segments act as push buttons and none stays
// selected (previous / next). Choosing a segment raises Action with its number.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    enum class SelectionType { SelectOne = 0, SelectAny = 1, Buttons = 2 };

    explicit SegmentedControl(QWidget* parent = nullptr);

    // Appends a segment of the given width in pixels.
    void appendSegment(const QString& title, int width);
    void setSelectionType(SelectionType type);
    SelectionType selectionType() const { return m_type; }
    // Widens the control to hold its segments at their widths; a wider control stays as it
    // is and shares its width out among them.
    void sizeToFit();

    int segmentCount() const { return static_cast<int>(m_segments.size()); }
    QString segmentTitle(int index) const;
    int segmentWidth(int index) const;
    // The button of a segment (for tests and for showing).
    QToolButton* segmentButton(int index) const;
    bool isSelected(int index) const;
    // Selects a segment from code, raising no Action; with SelectOne the others are cleared.
    void setSelected(int index, bool selected);
    // The selected segment, -1 when none is.
    int selectedSegment() const;

signals:
    void Action(int segment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int index);
    void layoutSegments();

    struct Segment {
        QToolButton* button = nullptr;
        int width = 0;
    };
    QList<Segment> m_segments;
    SelectionType m_type = SelectionType::SelectOne;
};
