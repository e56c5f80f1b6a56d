#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "document/ExportImagesWindow.h"
#include "model/DocumentContent.h"
#include "model/Exports.h"
#include "platform/gui/Dialogs.h"
#include "shell/AuxDialogs.h"
#include "shell/AuxMisc.h"
#include "shell/AuxString.h"
#include "shell/FileTypes.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>
#include <utility>

// The document file (load, save, save as, revert) and the exports (ICNS, ICO, PNG files): the
// window asks for the files and says what failed; the document writes them.

namespace {

const QString WriteFailed = QStringLiteral("Unable to write out the file.");
const QString PngFilter = QStringLiteral("PNG picture (*.png)");

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString fromLocalPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// A save dialog for a file of the type of that name (its name filter; the suffix given to a
// typed name without one) proposing defaultName.
Gui::FileRequest saveRequest(const QString& title, const QString& typeName, const QString& defaultName)
{
    Gui::FileRequest request;
    request.title = title;
    if (FileTypes::initialized())
        request.nameFilters = FileTypes::nameFilters(typeName);
    request.defaultName = defaultName;
    request.defaultSuffix = typeName;
    return request;
}

Gui::FileRequest pngRequest(const QString& title, const QString& defaultName)
{
    Gui::FileRequest request;
    request.title = title;
    request.nameFilters = QStringList{PngFilter};
    request.defaultName = defaultName;
    request.defaultSuffix = QStringLiteral("png");
    return request;
}

// A file that could not be written, with the document's sentence for it.
void showWriteError(const std::string& reason)
{
    AuxDialogs::showError(WriteFailed, QString::fromStdString(reason));
}

// The save dialog again, in the folder of path with its name, where it asks whether to replace
// that file: the file to write, or "" when the user cancelled.
QString askAgainAbout(Gui::FileRequest request, const QString& path)
{
    const QFileInfo file(path);
    request.directory = file.absolutePath();
    request.defaultName = file.fileName();
    return Gui::dialogs().saveFile(request);
}

// Asks for the file of an ICNS or ICO export (typeName "icns" or "ico") and has the document
// write it; a file that cannot be written is reported with the document's reason.
void exportIconFile(const QString& title, const QString& typeName,
                    const std::function<Result<void>(const std::string& path)>& write)
{
    const QString path = Gui::dialogs().saveFile(saveRequest(title, typeName, QStringLiteral("untitled.") + typeName));
    if (path.isEmpty())
        return;
    if (const auto written = write(localPath(path)); !written)
        showWriteError(written.why());
}

} // namespace

// ---- Loading ------------------------------------------------------------------------------

void MaskWindow::loadData(const DocumentContent& content)
{
    m_unreadablePictures = QString::fromStdString(content.unreadablePicturesText());
    m_document.load(content);
}

void MaskWindow::loadingEnded()
{
    // The loading flag is down: the canvas draws the document instead of "Loading...".
    m_imageCanvas->update();
    reportUnreadablePictures();
}

void MaskWindow::reportUnreadablePictures()
{
    if (m_unreadablePictures.isEmpty())
        return;
    const QString explanation = std::exchange(m_unreadablePictures, QString());
    AuxDialogs::showError(QStringLiteral("Some pictures of the document could not be read."), explanation);
}

QString MaskWindow::getPath() const
{
    return fi;
}

// ---- Saving -------------------------------------------------------------------------------

bool MaskWindow::_FileSave_Action()
{
    doSave();
    return true;
}

bool MaskWindow::_FileSaveAs_Action()
{
    doSaveAs();
    return true;
}

void MaskWindow::doSave()
{
    if (fi.isEmpty())
        doSaveAs();
    else if (saveFile(fi))
        savedAs(fi);
}

void MaskWindow::doSaveAs()
{
    const QString path = Gui::dialogs().saveFile(
        saveRequest(QStringLiteral("Save As"), QStringLiteral("qlr"), QStringLiteral("untitled.qlr")));
    if (path.isEmpty() || !m_host.claimDocumentPath(this, path))
        return;
    // The file becomes the window's only once it holds the document.
    if (saveFile(path))
        savedAs(QFileInfo(path).absoluteFilePath());
}

bool MaskWindow::saveFile(const QString& path)
{
    const auto written = m_document.saveFile(localPath(path), AuxMisc::createVersionString().toStdString());
    if (!written)
        showWriteError(written.why());
    return written.ok();
}

void MaskWindow::savedAs(const QString& path)
{
    fi = path;
    m_document.markChanged(false);
    // Listed under the new path; a path it had before no longer names it.
    m_host.saveDocumentReference(this);
    titleString = AuxString::getPrefix(QFileInfo(fi).fileName());
    setWindowTitle(titleString);
}

// ---- Revert -------------------------------------------------------------------------------

bool MaskWindow::_FileRevertToSaved_Action()
{
    if (fi.isEmpty())
        return true;
    if (!AuxDialogs::showChoice(QStringLiteral("Are you sure you want to revert to the saved file?"), QString(),
                                QStringLiteral("Revert")))
        return true;
    const auto content = DocumentContent::readDocument(localPath(fi));
    if (!content) {
        AuxDialogs::showError(QStringLiteral("Unable to revert to the saved file."),
                              QString::fromStdString(content.why()));
        return true;
    }
    loadData(*content);
    reportUnreadablePictures();
    return true;
}

// ---- Exports ------------------------------------------------------------------------------

bool MaskWindow::_ExportICNS_Action()
{
    exportIconFile(QStringLiteral("Export ICNS"), QStringLiteral("icns"),
                   [this](const std::string& path) { return m_document.exportICNS(path); });
    return true;
}

bool MaskWindow::_ExportICO_Action()
{
    exportIconFile(QStringLiteral("Export ICO"), QStringLiteral("ico"),
                   [this](const std::string& path) { return m_document.exportICO(path); });
    return true;
}

bool MaskWindow::_ExportImage_Action()
{
    const ImageItem* item = getCurrentIcon();
    if (!item || !item->hasData())
        return true;
    const QString name = QString::fromStdString(
        Exports::createImageFileName(item->width(), item->height(), "untitled"));
    const QString path = Gui::dialogs().saveFile(pngRequest(QStringLiteral("Export Image"), name));
    if (path.isEmpty())
        return true;
    if (const auto written = m_document.exportImage(static_cast<std::size_t>(item->index()), localPath(path)); !written)
        showWriteError(written.why());
    return true;
}

bool MaskWindow::_ExportAllImages_Action()
{
    QString prefix;
    {
        ExportImagesWindow dialog(this);
        Gui::dialogs().runModal(dialog);
        if (!dialog.getResult(prefix))
            return true;
    }
    Gui::FileRequest request;
    request.title = QStringLiteral("Export All Images");
    const QString folder = Gui::dialogs().folder(request);
    if (folder.isEmpty())
        return true;
    // A file of an icon's name is there: the save dialog, in that folder with that name, asks
    // whether to replace it; cancelling keeps it and goes on with the next icon.
    const auto whereToWrite = [](const std::string& path) -> std::optional<std::string> {
        const QString there = fromLocalPath(path);
        const QString chosen = askAgainAbout(pngRequest(QStringLiteral("Export Image"), QFileInfo(there).fileName()),
                                             there);
        if (chosen.isEmpty())
            return std::nullopt;
        return localPath(chosen);
    };
    // The files that could not be written are named once at the end, each with the reason.
    const auto written = m_document.exportAllImages(localPath(folder), prefix.toStdString(), whereToWrite);
    if (written)
        return true;
    const std::vector<std::string>& notWritten = written.why();
    if (notWritten.size() == 1) {
        showWriteError(notWritten.front());
        return true;
    }
    QStringList reasons;
    for (const std::string& reason : notWritten)
        reasons.append(QString::fromStdString(reason));
    AuxDialogs::showError(QStringLiteral("Unable to write out %1 of the files.").arg(reasons.size()),
                          reasons.join(QLatin1Char('\n')));
    return true;
}

void MaskWindow::ImageCanvas_DragOutFailed(const QString& explanation)
{
    AuxDialogs::showError(WriteFailed, explanation);
}
