#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

// The small modal dialog that asks how a picture of the wrong size is to be fitted to the
// icon it goes into: Scale image, Center image and Auto scale, then Import or Cancel. It only
// collects the choice; each button records which one ended it and hides the dialog, and the
// caller reads the answer from the hidden dialog. Any other end (Escape, the close button)
// counts as Cancel.
class ImportWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int ContentWidth = 336;
    static constexpr int ContentHeight = 169;

    // Scale image and Center image start ticked, Auto scale as autoScalePreference (the
    // preference "AutoScale").
    explicit ImportWindow(bool autoScalePreference, QWidget* parent = nullptr);
    ~ImportWindow() override;

    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* ImportButton() const { return m_importButton; }
    QLabel* TextLabel() const { return m_textLabel; }
    QCheckBox* ScaleCheckbox() const { return m_scaleCheckbox; }
    QCheckBox* CenterCheckbox() const { return m_centerCheckbox; }
    QCheckBox* AutoScaleCheckbox() const { return m_autoScaleCheckbox; }

    void CancelButton_Action();
    void ImportButton_Action();

    // True when Import ended the dialog.
    bool getResult() const { return result; }
    bool getAutoScale() const;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    bool result = false;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QLabel* m_textLabel = nullptr;
    QCheckBox* m_scaleCheckbox = nullptr;
    QCheckBox* m_centerCheckbox = nullptr;
    QCheckBox* m_autoScaleCheckbox = nullptr;
};
