#pragma once
#include <QDialog>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class ApplicationPreferences;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class SelectColorButton;

// The modal dialog in which the user edits the ten stored preferences: the mask settings new
// documents start with, the near-white colour, automatic scaling and its question, and how a
// picture of the wrong size is imported. It opens with the values the preferences hold now,
// each brought into its range; Save stores all ten through the preference setters (each of
// which saves the store at once) and hides the dialog; Cancel, the Escape key and the close
// box hide it and store nothing. It tells no other window about a change.
//
// The controls are placed at fixed places in the coordinates of the dialog, also those on the
// pages of the tab panel: they are placed again whenever the tab panel lays out its pages.
class PreferencesWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int ContentWidth = 433;
    static constexpr int ContentHeight = 297;

    // preferences: the application's preferences, which outlive the dialog.
    explicit PreferencesWindow(ApplicationPreferences& preferences, QWidget* parent = nullptr);
    ~PreferencesWindow() override;

    // Why Save could not store the preferences (the store's own sentence); empty when it did
    // or when nothing was saved.
    const QString& saveFailure() const { return m_saveFailure; }

    QTabWidget* preferencesPanel() const { return m_preferencesPanel; }
    QCheckBox* FillCheckbox() const { return m_fillCheckbox; }
    QComboBox* ConverterPopup() const { return m_converterPopup; }
    QLabel* ConverterLabel() const { return m_converterLabel; }
    QComboBox* EdgeDepthPopup() const { return m_edgeDepthPopup; }
    QLabel* EdgeDepthLabel() const { return m_edgeDepthLabel; }
    QCheckBox* CenterImageCheckbox() const { return m_centerImageCheckbox; }
    QCheckBox* AutoScaleCheckbox() const { return m_autoScaleCheckbox; }
    QGroupBox* TransparencyGroupbox() const { return m_transparencyGroupbox; }
    QPushButton* TransparencyResetButton() const { return m_transparencyResetButton; }
    QLabel* TransparencyField() const { return m_transparencyField; }
    QSlider* TransparencySlider() const { return m_transparencySlider; }
    QCheckBox* SkipAutoScaleWarningCheckbox() const { return m_skipAutoScaleWarningCheckbox; }
    QRadioButton* AlwaysAskRadioButton() const { return m_alwaysAskRadioButton; }
    QRadioButton* UseRadioButton() const { return m_useRadioButton; }
    QCheckBox* ScaleImageCheckbox() const { return m_scaleImageCheckbox; }
    QLabel* OversizeLabel() const { return m_oversizeLabel; }
    QLabel* NearWhiteColorLabel() const { return m_nearWhiteColorLabel; }
    SelectColorButton* NearWhiteColorButton() const { return m_nearWhiteColorButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* SaveButton() const { return m_saveButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();

    void TransparencyResetButton_Action();
    void TransparencySlider_ValueChanged();
    void AlwaysAskRadioButton_Action();
    void UseRadioButton_Action();
    void CancelButton_Action();
    void SaveButton_Action();
    void Event_Open();

    // Makes a control of class T on page at rect in the dialog's coordinates.
    template <class T>
    T* onPage(QWidget* page, const char* name, const QRect& rect);
    // Puts every control of the pages at its place, where the pages lie now.
    void placePageControls();

    ApplicationPreferences& m_preferences;
    QString m_saveFailure;
    QWidget* m_pageStack = nullptr;
    std::vector<std::pair<QWidget*, QRect>> m_pageControls;

    QTabWidget* m_preferencesPanel = nullptr;
    QCheckBox* m_fillCheckbox = nullptr;
    QComboBox* m_converterPopup = nullptr;
    QLabel* m_converterLabel = nullptr;
    QComboBox* m_edgeDepthPopup = nullptr;
    QLabel* m_edgeDepthLabel = nullptr;
    QCheckBox* m_centerImageCheckbox = nullptr;
    QCheckBox* m_autoScaleCheckbox = nullptr;
    QGroupBox* m_transparencyGroupbox = nullptr;
    QPushButton* m_transparencyResetButton = nullptr;
    QLabel* m_transparencyField = nullptr;
    QSlider* m_transparencySlider = nullptr;
    QCheckBox* m_skipAutoScaleWarningCheckbox = nullptr;
    QRadioButton* m_alwaysAskRadioButton = nullptr;
    QRadioButton* m_useRadioButton = nullptr;
    QCheckBox* m_scaleImageCheckbox = nullptr;
    QLabel* m_oversizeLabel = nullptr;
    QLabel* m_nearWhiteColorLabel = nullptr;
    SelectColorButton* m_nearWhiteColorButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_saveButton = nullptr;
};
