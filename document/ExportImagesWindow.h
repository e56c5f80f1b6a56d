#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The small modal dialog of File > Export > All Images: it asks for the prefix of the PNG file
// names. Export is enabled only while the prefix, without leading and trailing blanks, is one
// that keeps every file in the chosen folder (not empty, no "/", neither "." nor "..") and
// makes names no longer than a file name may be (Exports::isUsablePrefix). Either
// button hides the dialog, which ends its modal run; the caller then asks getResult.
class ExportImagesWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 382;
    static constexpr int Height = 88;

    explicit ExportImagesWindow(QWidget* parent = nullptr);

    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* ExportButton() const { return m_exportButton; }
    QLabel* PrefixLabel() const { return m_prefixLabel; }
    QLineEdit* PrefixField() const { return m_prefixField; }

    void CancelButton_Action();
    void ExportButton_Action();
    void PrefixField_TextChange();

    // Sets prefix to the field's text without leading and trailing blanks (also after Cancel)
    // and returns whether Export was pressed.
    bool getResult(QString& prefix) const;

protected:
    // The Escape key and the close box count as Cancel.
    void reject() override;

private:
    void Layout();
    void CreateControls();
    void Event_Open();
    void checkButtonStatus();

    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QLabel* m_prefixLabel = nullptr;
    QLineEdit* m_prefixField = nullptr;
    bool result = false;
};
