/*
 * Builds a fixed-size dialog, keeps its Export button in step with the typed prefix, and records
 * in one flag how the dialog ended. The constructor makes the controls before Event_Open, which
 * reads and focuses them. Each change of the text runs the prefix check again, while Cancel,
 * Escape and the close box all end in CancelButton_Action.
 */
#include "document/ExportImagesWindow.h"

#include "controls/ControlSetup.h"
#include "model/Exports.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ControlSetup::place;

ExportImagesWindow::ExportImagesWindow(QWidget* parent) : QDialog(parent)
{
    Layout();
    CreateControls();
    Event_Open();
}

void ExportImagesWindow::Layout()
{
    setWindowTitle(QStringLiteral("Export Images"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Width, Height);
}

void ExportImagesWindow::CreateControls()
{
    // In creation and tab order.
    m_cancelButton = place<QPushButton>(this, this, "CancelButton", {212, 53, 69, 20});
    m_cancelButton->setText(QStringLiteral("Cancel"));
    // A dialog's push buttons are auto-default, so with the focus here Return would press Cancel
    // instead of Export.
    m_cancelButton->setAutoDefault(false);
    m_exportButton = place<QPushButton>(this, this, "ExportButton", {293, 53, 69, 20});
    m_exportButton->setText(QStringLiteral("Export"));
    m_exportButton->setDefault(true);
    m_exportButton->setEnabled(false);
    m_prefixLabel = place<QLabel>(this, this, "PrefixLabel", {20, 13, 107, 20});
    m_prefixLabel->setText(QStringLiteral("Image File Prefix:"));
    m_prefixLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_prefixField = place<QLineEdit>(this, this, "PrefixField", {128, 13, 234, 22});
    for (QWidget* control : {static_cast<QWidget*>(m_cancelButton), static_cast<QWidget*>(m_exportButton),
                             static_cast<QWidget*>(m_prefixLabel), static_cast<QWidget*>(m_prefixField)})
        ControlSetup::setTextSize12(control);
    setTabOrder(m_cancelButton, m_exportButton);
    setTabOrder(m_exportButton, m_prefixField);

    connect(m_cancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { ExportButton_Action(); });
    // textChanged also fires when code sets the text.
    connect(m_prefixField, &QLineEdit::textChanged, this, [this] { PrefixField_TextChange(); });
}

void ExportImagesWindow::Event_Open()
{
    checkButtonStatus();
    m_prefixField->setFocus();
}

void ExportImagesWindow::checkButtonStatus()
{
    // Trims as getResult does, so the text that is checked is the text handed out: "  app " counts
    // as "app".
    m_exportButton->setEnabled(Exports::isUsablePrefix(m_prefixField->text().trimmed().toStdString()));
}

void ExportImagesWindow::PrefixField_TextChange()
{
    checkButtonStatus();
}

void ExportImagesWindow::ExportButton_Action()
{
    result = true;
    QDialog::accept();
}

void ExportImagesWindow::CancelButton_Action()
{
    result = false;
    // Calls the base class by name: the reject() of this class comes back here, and an unqualified
    // call would recurse without end.
    QDialog::reject();
}

void ExportImagesWindow::reject()
{
    CancelButton_Action();
}

bool ExportImagesWindow::getResult(QString& prefix) const
{
    prefix = m_prefixField->text().trimmed();
    return result;
}
