#pragma once
#include <QDialog>
#include <QImage>

class QLabel;

namespace Gui {
class Timer;
}

// The About box, also the start-up splash: the splash picture as its backdrop with the
// version and a copyright line over it. It takes the picture's size when it opens (from the
// picture file's header: the picture itself is decoded when the window first paints, once it
// is on the screen); without a picture it keeps its built size on a plain ground. A mouse
// press closes it; with autoClose its close timer closes it once, closeDelayMs after it was
// made.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int BuiltWidth = 602;
    static constexpr int BuiltHeight = 344;
    static constexpr int AutoCloseDelayMs = 4000;

    explicit AboutWindow(bool autoClose, int closeDelayMs = AutoCloseDelayMs, QWidget* parent = nullptr);
    ~AboutWindow() override;

    // Shows the window modally; returns when it has closed.
    void ShowModal();

    QLabel* VersionLabel() const { return m_versionLabel; }
    QLabel* CopyrightLabel() const { return m_copyrightLabel; }
    Gui::Timer* CloseTimer() const { return m_closeTimer; }
    // Whether it paints the splash picture: decoded, at its first paint.
    bool hasBackdrop() const { return !m_backdrop.isNull(); }

    // The copyright line with the first "%" replaced by the year (2011 at the earliest).
    static QString copyrightText(const QString& designText, int currentYear);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void VersionLabel_Open();
    void CopyrightLabel_Open();
    void CloseTimer_Action();
    void Event_Open();

    QImage m_backdrop;
    bool m_backdropRead = false;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_copyrightLabel = nullptr;
    Gui::Timer* m_closeTimer = nullptr;
    bool m_opened = false;
};
