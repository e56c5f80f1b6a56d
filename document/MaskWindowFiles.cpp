#include "document/MaskWindow.h"

#include "canvas/IconCanvas.h"
#include "document/ExportImagesWindow.h"
#include "files/ICNSFile.h"
#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "model/DocumentContent.h"
#include "model/DocumentIcon.h"
#include "model/Exports.h"
#include "platform/gui/Dialogs.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileMessages.h"
#include "platform/storage/Thumbnail.h"
#include "shell/AuxDialogs.h"
#include "shell/AuxMisc.h"
#include "shell/AuxString.h"
#include "shell/FileTypes.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <string>
#include <utility>

// The document file (load, save, save as, revert), the document's thumbnails and the exports
// (ICNS, ICO, PNG files).

namespace {

const QString WriteFailed = QStringLiteral("Unable to write out the file.");
const QString PngFilter = QStringLiteral("PNG picture (*.png)");

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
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

// A file that could not be written, named, with the reason when the writer gave one.
void showWriteError(const QString& path, const std::string& reason = {})
{
    const std::string explanation = reason.empty() ? saveFailedText(localPath(path)) : reason;
    AuxDialogs::showError(WriteFailed, QString::fromStdString(explanation));
}

bool fileIsThere(const QString& path)
{
    const QFileInfo file(path);
    return file.exists() || file.isSymLink();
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

// Asks for the file of an ICNS or ICO export (typeName "icns" or "ico") and writes it; a file
// that cannot be written is reported with the writer's reason.
void exportIconFile(const QString& title, const QString& typeName,
                    const std::function<Result<void>(const std::string& path)>& write)
{
    const QString path = Gui::dialogs().saveFile(saveRequest(title, typeName, QStringLiteral("untitled.") + typeName));
    if (path.isEmpty())
        return;
    if (const auto written = write(localPath(path)); !written)
        showWriteError(path, written.why());
}

} // namespace

// ---- Loading ------------------------------------------------------------------------------

void MaskWindow::loadData(const QuillaryFile& file)
{
    const DocumentContent content = DocumentContent::fromFile(file);
    m_unreadablePictures = QString::fromStdString(content.unreadablePicturesText());
    m_document.load(content);
    showSettings();
    update();
}

void MaskWindow::loadingEnded()
{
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
    const QuillaryFile file = m_document.content().toFile(AuxMisc::createVersionString().toStdString());
    if (const auto written = file.writeFile(localPath(path)); !written) {
        showWriteError(path, written.why());
        return false;
    }
    installDocIcon(path);
    return true;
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

// The document's own icon becomes the file's desktop thumbnails, named after the MD5 of the
// file's URI and marked with the file's time after the save. Failures are not reported: the
// document is saved all the same.
void MaskWindow::installDocIcon(const QString& path)
{
    const DocumentIcon icon = m_document.documentIcon();
    const std::string folder = Thumbnail::cacheFolder();
    const auto mtime = Thumbnail::modificationTime(localPath(path));
    if (icon.isEmpty() || folder.empty() || !mtime)
        return;
    const std::string uri = Thumbnail::fileUri(localPath(QFileInfo(path).absoluteFilePath()));
    const std::string name =
        QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5).toHex().toStdString() +
        ".png";
    icon.writeThumbnails(folder, name, uri, *mtime);
}

// ---- Revert -------------------------------------------------------------------------------

bool MaskWindow::_FileRevertToSaved_Action()
{
    if (fi.isEmpty())
        return true;
    if (!AuxDialogs::showChoice(QStringLiteral("Are you sure you want to revert to the saved file?"), QString(),
                                QStringLiteral("Revert")))
        return true;
    const auto file = DocumentContent::readDocument(localPath(fi));
    if (!file) {
        AuxDialogs::showError(QStringLiteral("Unable to revert to the saved file."),
                              QString::fromStdString(file.why()));
        return true;
    }
    loadData(**file);
    reportUnreadablePictures();
    return true;
}

// ---- Exports ------------------------------------------------------------------------------

QString MaskWindow::createImageFileName(const ImageItem& item, const QString& prefix) const
{
    return QString::fromStdString(Exports::createImageFileName(item.width(), item.height(), prefix.toStdString()));
}

bool MaskWindow::_ExportICNS_Action()
{
    const auto write = [this](const std::string& path) -> Result<void> {
        ICNSFile file;
        m_document.addICNSImages(file);
        if (file.saveIcon(path))
            return {};
        return Failed{file.getErrorMessage()};
    };
    exportIconFile(QStringLiteral("Export ICNS"), QStringLiteral("icns"), write);
    return true;
}

bool MaskWindow::_ExportICO_Action()
{
    const auto write = [this](const std::string& path) -> Result<void> {
        iconObject icon;
        m_document.setICOImages(icon);
        if (icon.SaveAsIcon(path))
            return {};
        return Failed{icon.ErrorMessage};
    };
    exportIconFile(QStringLiteral("Export ICO"), QStringLiteral("ico"), write);
    return true;
}

Result<void> MaskWindow::saveImage(const QString& path, const ImageItem& item)
{
    const Bytes bytes = m_document.pngData(static_cast<std::size_t>(item.index()));
    if (bytes.empty())
        return Failed{std::string()};
    return writeFileAtomically(localPath(path), bytes);
}

bool MaskWindow::_ExportImage_Action()
{
    const ImageItem* item = getCurrentIcon();
    if (!item || !item->hasData())
        return true;
    const QString path = Gui::dialogs().saveFile(
        pngRequest(QStringLiteral("Export Image"), createImageFileName(*item, QStringLiteral("untitled"))));
    if (path.isEmpty())
        return true;
    if (const auto saved = saveImage(path, *item); !saved)
        showWriteError(path, saved.why());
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
    // A file that cannot be written does not stop the export: the other icons are written, and
    // the files left out are named once at the end, each with the reason.
    QStringList notWritten;
    for (const ImageItem& item : m_document.icons()) {
        if (const auto saved = saveImageFile(item, folder, prefix); !saved)
            notWritten.append(QString::fromStdString(saved.why()));
    }
    if (notWritten.size() == 1)
        AuxDialogs::showError(WriteFailed, notWritten.front());
    else if (!notWritten.isEmpty())
        AuxDialogs::showError(QStringLiteral("Unable to write out %1 of the files.").arg(notWritten.size()),
                              notWritten.join(QLatin1Char('\n')));
    return true;
}

Result<void> MaskWindow::saveImageFile(const ImageItem& item, const QString& folder, const QString& prefix)
{
    // An empty icon has no file.
    if (!item.hasData())
        return {};
    const QString name = createImageFileName(item, prefix);
    QString path = QString::fromStdString(Exports::fileInFolder(folder.toStdString(), name.toStdString()));
    if (path.isEmpty())
        return Failed{saveFailedText(localPath(name))};
    // A file of that name is there: the save dialog, in that folder with that name, asks
    // whether to replace it; cancelling keeps it and goes on with the next icon.
    if (fileIsThere(path)) {
        path = askAgainAbout(pngRequest(QStringLiteral("Export Image"), name), path);
        if (path.isEmpty())
            return {};
    }
    const auto saved = saveImage(path, item);
    if (saved || !saved.why().empty())
        return saved;
    return Failed{saveFailedText(localPath(path))};
}

void MaskWindow::ImageCanvas_DragOutFailed(const QString& explanation)
{
    AuxDialogs::showError(WriteFailed, explanation);
}
