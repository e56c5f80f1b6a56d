#include "windows/AboutWindow.h"

#include "platform/gui/PictureImage.h"
#include "platform/gui/Timer.h"
#include "shell/AuxMisc.h"
#include "shell/Resources.h"

#include <QDate>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

constexpr QRgb LabelColor = 0x43307B;
const QString CopyrightDesignText = QStringLiteral("Copyright \u00A9 % The Quillary developers");

// Distances of the copyright label from the right and bottom edges as built.
constexpr int CopyrightRight = AboutWindow::BuiltWidth - 32 - 434;
constexpr int CopyrightBottom = AboutWindow::BuiltHeight - 314 - 23;

QLabel* makeLabel(QWidget* parent, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setWordWrap(true);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QFont font(QStringLiteral("Lucidia Grande"));
    font.setPointSize(12);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(LabelColor));
    label->setPalette(palette);
    return label;
}

} // namespace

AboutWindow::AboutWindow(bool autoClose, int closeDelayMs, QWidget* parent) : QDialog(parent)
{
    Layout();
    CreateControls();
    if (autoClose) {
        // Must follow CreateControls, which makes the timer and gives it 3000 ms.
        m_closeTimer->setPeriod(closeDelayMs);
        m_closeTimer->setMode(Gui::Timer::Mode::Single);
    }
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::Layout()
{
    setWindowTitle(QStringLiteral("About Quillary"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(BuiltWidth, BuiltHeight);
    setAutoFillBackground(true);
}

void AboutWindow::CreateControls()
{
    m_versionLabel = makeLabel(this, QStringLiteral("Version: 1.0.0"), Qt::AlignHCenter);
    m_versionLabel->setGeometry(427, 144, 149, 56);
    m_copyrightLabel = makeLabel(this, CopyrightDesignText, Qt::AlignLeft);
    m_copyrightLabel->setGeometry(32, 314, 434, 23);
    m_closeTimer = new Gui::Timer(this);
    m_closeTimer->setPeriod(3000);
    m_closeTimer->setAction([this](Gui::Timer&) { CloseTimer_Action(); });
}

void AboutWindow::ShowModal()
{
    exec();
}

void AboutWindow::showEvent(QShowEvent* event)
{
    // A dialog hidden and shown again gets another show event; the flag keeps the texts and the
    // size from being worked out twice.
    if (!m_opened) {
        m_opened = true;
        VersionLabel_Open();
        CopyrightLabel_Open();
        Event_Open();
    }
    QDialog::showEvent(event);
}

void AboutWindow::VersionLabel_Open()
{
    m_versionLabel->setText(QStringLiteral("Version ") + AuxMisc::createVersionString());
}

QString AboutWindow::copyrightText(const QString& designText, int currentYear)
{
    QString text = designText;
    // A text without "%" comes back as it is, so a line already filled in is left alone. A clock
    // set to 1999 gives 2011.
    const int at = text.indexOf(QLatin1Char('%'));
    if (at >= 0)
        text.replace(at, 1, QString::number(std::max(currentYear, 2011)));
    return text;
}

void AboutWindow::CopyrightLabel_Open()
{
    m_copyrightLabel->setText(copyrightText(m_copyrightLabel->text(), QDate::currentDate().year()));
}

void AboutWindow::Event_Open()
{
    // Without a splash picture the window keeps its built size on its plain ground.
    if (const std::optional<QSize> size = SplashScreenSize())
        setFixedSize(*size);
}

void AboutWindow::resizeEvent(QResizeEvent* event)
{
    // The kept distances are 602 - 32 - 434 = 136 and 344 - 314 - 23 = 7. A window 702 wide puts
    // the label at x = 702 - 136 - 434 = 132 instead of 32. Qt holds the resize event back while
    // the window is hidden, so the label exists by now although Layout sets the size before
    // CreateControls.
    m_copyrightLabel->move(width() - CopyrightRight - m_copyrightLabel->width(),
                           height() - CopyrightBottom - m_copyrightLabel->height());
    QDialog::resizeEvent(event);
}

void AboutWindow::paintEvent(QPaintEvent* event)
{
    // The picture is decoded once the window is on the screen: its first map waits for no
    // more than the size.
    if (!m_backdropRead) {
        // Set before the attempt, so a missing picture is looked for once and not at each paint.
        m_backdropRead = true;
        if (const PicturePtr splash = SplashScreen())
            m_backdrop = Gui::toQImage(*splash, Gui::MaskUse::Ignore);
    }
    if (!m_backdrop.isNull()) {
        QPainter painter(this);
        painter.drawImage(0, 0, m_backdrop);
    }
    QDialog::paintEvent(event);
}

void AboutWindow::mousePressEvent(QMouseEvent* /*event*/)
{
    close();
}

void AboutWindow::CloseTimer_Action()
{
    close();
}
