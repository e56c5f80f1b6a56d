/*
 * Lays out a fixed-size dialog of three checkboxes and two buttons, and keeps the answer for the
 * caller to read afterwards. The constructor makes the controls first and then applies the
 * caller's auto scale choice. Both button handlers set the result flag and hide the window,
 * without going through accept() or reject(). Escape and the close button reach neither handler,
 * so the flag keeps the value it had, false in a new dialog.
 */
#include "document/ImportWindow.h"

#include "controls/ControlSetup.h"

#include <QCheckBox>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

using namespace ControlSetup;

ImportWindow::ImportWindow(bool autoScalePreference, QWidget* parent) : QDialog(parent)
{
    Layout();
    CreateControls();
    // Comes after CreateControls, which makes this checkbox and unticks it; the other way round
    // the pointer would still be null.
    m_autoScaleCheckbox->setChecked(autoScalePreference);
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::Layout()
{
    setWindowTitle(QStringLiteral("Import"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    setFixedSize(ContentWidth, ContentHeight);
}

void ImportWindow::CreateControls()
{
    _CreateControls0();
}

void ImportWindow::_CreateControls0()
{
    QWidget* const c = this;

    m_cancelButton = place<QPushButton>(c, c, "CancelButton", {166, 129, 69, 20});
    m_cancelButton->setText(QStringLiteral("Cancel"));
    // Return presses Import whichever button has the focus; Escape ends the dialog as Cancel.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });

    m_importButton = place<QPushButton>(c, c, "ImportButton", {247, 129, 69, 20});
    m_importButton->setText(QStringLiteral("Import"));
    m_importButton->setDefault(true);
    connect(m_importButton, &QPushButton::clicked, this, [this] { ImportButton_Action(); });

    m_textLabel = place<QLabel>(c, c, "TextLabel", {20, 14, 296, 48});
    m_textLabel->setText(QStringLiteral("The image you are importing is not the right size for the icon. You may "
                                        "change the image with the following options and then import."));
    m_textLabel->setWordWrap(true);
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Changes just the text colour in a copy of the palette, so the label is black whatever the
    // theme's text colour.
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    m_textLabel->setPalette(palette);

    m_scaleCheckbox = place<QCheckBox>(c, c, "ScaleCheckbox", {80, 68, 115, 20});
    m_scaleCheckbox->setText(QStringLiteral("Scale image"));
    m_scaleCheckbox->setChecked(true);

    m_centerCheckbox = place<QCheckBox>(c, c, "CenterCheckbox", {80, 93, 107, 20});
    m_centerCheckbox->setText(QStringLiteral("Center image"));
    m_centerCheckbox->setChecked(true);

    m_autoScaleCheckbox = place<QCheckBox>(c, c, "AutoScaleCheckbox", {20, 129, 90, 20});
    m_autoScaleCheckbox->setText(QStringLiteral("Auto scale"));
    m_autoScaleCheckbox->setChecked(false);

    for (QWidget* control : std::initializer_list<QWidget*>{m_cancelButton, m_importButton, m_textLabel,
                                                            m_scaleCheckbox, m_centerCheckbox, m_autoScaleCheckbox})
        setTextSize12(control);
    // Each call puts its second control right after its first, so the chain is built from front to
    // back.
    setTabOrder(m_cancelButton, m_importButton);
    setTabOrder(m_importButton, m_scaleCheckbox);
    setTabOrder(m_scaleCheckbox, m_centerCheckbox);
    setTabOrder(m_centerCheckbox, m_autoScaleCheckbox);
}

void ImportWindow::CancelButton_Action()
{
    result = false;
    hide();
}

void ImportWindow::ImportButton_Action()
{
    result = true;
    // Hiding ends exec() but leaves its return code at Rejected, even after Import, so getResult()
    // is what tells the two buttons apart.
    hide();
}

bool ImportWindow::getAutoScale() const
{
    return m_autoScaleCheckbox->isChecked();
}
