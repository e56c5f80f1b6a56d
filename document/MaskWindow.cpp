#include "document/MaskWindow.h"

#include "app/App.h"
#include "app/AuxDialogs.h"
#include "app/AuxString.h"
#include "app/MaskMenuBar.h"
#include "files/QuillaryFile.h"
#include "platform/gui/WindowList.h"

#include <QCloseEvent>
#include <QFileInfo>

MaskWindow::MaskWindow(const QString& filePath)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (!filePath.isEmpty()) {
        fi = QFileInfo(filePath).absoluteFilePath();
        titleString = AuxString::getPrefix(QFileInfo(fi).fileName());
    } else {
        const std::int32_t number = App::instance() ? App::instance()->getWindowNumber() : 1;
        titleString = QStringLiteral("Untitled %1").arg(number);
    }
    setWindowTitle(titleString);
    if (MaskMenuBar* bar = MaskMenuBar::instance())
        bar->installInto(this);
    gui::WindowList::instance().add(this);
    m_contentsChanged = false;
}

MaskWindow::~MaskWindow() = default;

void MaskWindow::Show()
{
    gui::WindowList::instance().bringToFront(this);
}

void MaskWindow::loadData(const QuillaryFile& /*file*/)
{
    m_contentsChanged = false;
}

QString MaskWindow::getPath() const
{
    return fi;
}

IconCanvas* MaskWindow::ImageCanvas() const
{
    return nullptr;
}

void MaskWindow::setIconImage(PicturePtr /*picture*/, bool& autoScale, bool /*refresh*/)
{
    autoScale = false;
}

void MaskWindow::autoScaleIcons() {}

Converter::ConverterType MaskWindow::getCurrentConverter() const
{
    return Converter::ConverterType::flat;
}

bool MaskWindow::getCurrentFillSetting() const
{
    return false;
}

std::int32_t MaskWindow::getCurrentDepthSetting() const
{
    return 1;
}

std::int32_t MaskWindow::getCurrentTransparency() const
{
    return 50;
}

void MaskWindow::closeEvent(QCloseEvent* event)
{
    const bool quitting = App::instance() && App::instance()->isQuitting();
    if (Event_CancelClose(quitting)) {
        event->ignore();
        return;
    }
    Event_Close();
    event->accept();
}

bool MaskWindow::Event_CancelClose(bool appQuitting)
{
    if (appQuitting || !m_contentsChanged)
        return false;
    return !AuxDialogs::showChoice(QStringLiteral("There are unsaved changes to this window."),
                                   QStringLiteral("Are you sure you want to close this window?"),
                                   QStringLiteral("Close"));
}

void MaskWindow::Event_Close()
{
    if (App* app = App::instance())
        app->closeDocument(this);
}
