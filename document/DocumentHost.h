#pragma once
#include "platform/pixels/Picture.h"

#include <QStringList>

#include <cstdint>

class ApplicationPreferences;
class MaskWindow;

// What a document window asks of the application that made it. The application object
// implements it and hands it to every window it makes (tests hand in one of their own); it
// outlives the windows it is handed to. The window reaches the application only through it.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;

    // The next untitled-window number: 1, 2, 3 ... for the whole run.
    virtual std::int32_t getWindowNumber() = 0;

    // The application's cached preferences and their store: the defaults of new and reset
    // documents, how pictures of the wrong size are fitted, auto scaling, the near-white
    // colour. Read afresh wherever a window needs a value.
    virtual const ApplicationPreferences& preferences() const = 0;

    // The picture files offered as preview backgrounds, in order.
    virtual QStringList getBackgroundPictures() const = 0;
    // The background picture at index, opened anew; null when the file is no picture. Throws
    // std::out_of_range for an index outside getBackgroundPictures().
    virtual PicturePtr loadPreviewPicture(std::int32_t index) const = 0;

    // True while a document file is being read into its window.
    virtual bool isLoadingDocument() const = 0;
    // True once the application has decided to quit: windows close without asking about
    // unsaved changes.
    virtual bool isQuitting() const = 0;

    // The window is about to write its document under path (Save As): true when it may. A
    // document that another program holds open is not written over (the host says why).
    virtual bool claimDocumentPath(MaskWindow* /*window*/, const QString& /*path*/) { return true; }
    // The window has written its document file: it is entered under its path.
    virtual void saveDocumentReference(MaskWindow* window) = 0;
    // The window is closing: no path names it any more.
    virtual void closeDocument(MaskWindow* window) = 0;
};
