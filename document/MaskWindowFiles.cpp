#include "document/MaskWindow.h"

#include "files/QuillaryFile.h"
#include "imaging/IconCanvas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

// The document file (load, save, save as, revert) and the exports (ICNS, ICO, PNG files).

void MaskWindow::loadData(const QuillaryFile& file)
{
    setInhibitUpdates(true);
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i]->setImage(file.getImage(images[i]->width()));
    const DocumentSettings settings = file.getSettings();
    m_converterPopup->setCurrentIndex(settings.converter);
    m_edgeDepthPopup->setCurrentIndex(settings.edgeDepth);
    m_transparencySlider->setValue(settings.transparency);
    m_fillCheckBox->setChecked(settings.fill);
    takeSettingsFromControls();
    setInhibitUpdates(false);
    update();
    makeDirty(false);
}

void MaskWindow::loadingEnded()
{
    m_imageCanvas->update();
}

QString MaskWindow::getPath() const
{
    return fi;
}

bool MaskWindow::_FileSave_Action() { return true; }

bool MaskWindow::_FileSaveAs_Action() { return true; }

bool MaskWindow::_FileRevertToSaved_Action() { return true; }

bool MaskWindow::_ExportICNS_Action() { return true; }

bool MaskWindow::_ExportICO_Action() { return true; }

bool MaskWindow::_ExportImage_Action() { return true; }

bool MaskWindow::_ExportAllImages_Action() { return true; }
