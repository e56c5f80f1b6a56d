#pragma once
#include "imaging/MaskSettingsSource.h"
#include "platform/core/Picture.h"
#include "platform/gui/MenuTarget.h"

#include <QMainWindow>
#include <QString>

#include <cstdint>

class IconCanvas;
class QuillaryFile;

// The document window: one per open document, holding its seven icon sizes, the canvas that
// shows the current icon and the mask settings controls. It answers the document commands of
// the menu bar it shows (the application's one MaskMenuBar).
class MaskWindow : public QMainWindow, public MaskSettingsSource, public gui::MenuTarget {
    Q_OBJECT
public:
    // filePath: the document file the window shows, or empty for a new untitled document,
    // titled "Untitled " and the application's next window number. The window is made
    // hidden (already in the window list) and unchanged; Show() shows it. It deletes itself
    // when it has closed.
    explicit MaskWindow(const QString& filePath = QString());
    ~MaskWindow() override;

    // Shows the window and brings it to the front.
    void Show();

    // Puts a document's pictures and settings into the window and marks it unchanged.
    void loadData(const QuillaryFile& file);

    // The absolute path of the document file, or "" for a window without one.
    QString getPath() const;

    IconCanvas* ImageCanvas() const;

    // Fits picture to the current icon and stores it there; on return autoScale tells whether
    // the smaller icons are to be filled from it. Refreshes the window only when refresh.
    void setIconImage(PicturePtr picture, bool& autoScale, bool refresh);

    // Fills every icon smaller than the current one from the current icon's picture.
    void autoScaleIcons();

    Converter::ConverterType getCurrentConverter() const override;
    bool getCurrentFillSetting() const override;
    std::int32_t getCurrentDepthSetting() const override;
    std::int32_t getCurrentTransparency() const override;

    // The unsaved-changes flag.
    bool ContentsChanged() const { return m_contentsChanged; }

protected:
    void closeEvent(QCloseEvent* event) override;

    // Before the window closes: true keeps it open. While the application is not quitting,
    // a window with unsaved changes asks first and stays open unless "Close" is pressed.
    virtual bool Event_CancelClose(bool appQuitting);
    // The window closes: the application forgets it.
    virtual void Event_Close();

    QString fi;          // the document file's absolute path, "" when untitled
    QString titleString; // the window's title
    bool m_contentsChanged = false;
};
