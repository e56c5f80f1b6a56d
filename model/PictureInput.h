#pragma once
#include "imaging/ImageItem.h"
#include "model/PictureFitting.h"
#include "platform/pixels/Picture.h"

#include <memory>
#include <optional>
#include <vector>

// The road of an incoming picture into a document's current icon, one for every entry: a drop,
// Paste, Import and the application's open-document event, which the document window drives,
// and the whole-job benchmark, which drives the road of a drop. The picture's own transparency
// is flattened over white; it is fitted to the icon's size (taken as it is, fitted as the
// preferences say, or as the user answers when they say to ask) and stored; the smaller icons
// are scaled from it when the answer says so; and the document takes an undo snapshot, is
// repainted and marked changed as the entry says.
namespace PictureInput {

// What an entry does around fitting and storing the picture.
struct Entry {
    bool undoSnapshot = false; // a snapshot of the document just before the picture is stored
    bool repaint = false;      // the document repainted once the picture (and the scaled icons) are in
    bool markChanged = false;  // the document marked changed, so that closing it asks first
};

// A drop and Paste can be undone, and change the document.
inline constexpr Entry Drop{true, true, true};
inline constexpr Entry Paste{true, true, true};
// Import changes the document; it takes no undo snapshot.
inline constexpr Entry Import{false, true, true};
// A picture file opened from outside: a new window shows it at once, unchanged, as the
// picture is on disk.
inline constexpr Entry OpenDocument{false, true, false};

// The user's answer to how a picture of the wrong size is to be fitted.
struct FitAnswer {
    bool scale = true;
    bool centre = true;
    bool autoScale = false;
};

using Icons = std::vector<std::unique_ptr<ImageItem>>;

// What the road needs of a document.
class Document {
public:
    virtual ~Document() = default;

    // The icons, largest first (each the index of its place), and the one on show; null when
    // none is.
    virtual Icons& icons() = 0;
    virtual ImageItem* currentIcon() = 0;
    virtual PictureFitting::Preferences fittingPreferences() const = 0;
    // Asks the user how to fit a picture of the wrong size, the Auto scale answer offered as
    // autoScale; nothing when the user cancelled.
    virtual std::optional<FitAnswer> askHowToFit(bool autoScale) = 0;
    virtual void saveUndo() {}
    // Fills every icon smaller than the current one from its picture, with whatever goes with
    // that in the document; by default scaleSmallerIcons alone.
    virtual void autoScaleIcons();
    virtual void repaint() {}
    virtual void markChanged() {}
};

// The picture to store in an icon of width x height for an incoming picture (not null), whose
// own transparency is flattened over white first (the picture itself is changed): the picture
// itself when it has the icon's size, otherwise a new picture fitted as the preferences say or
// as the user answers; null when the user cancelled. autoScale becomes whether the smaller
// icons are to be filled from it, or stays as it was where nothing says (a cancelled question,
// a fit without asking into an icon narrower than PictureFitting::AutoScaleFromWidth).
PicturePtr fit(Document& document, const PicturePtr& picture, std::int32_t width, std::int32_t height, bool& autoScale);

// Fits the picture to the current icon and stores it there, after an undo snapshot when asked;
// autoScale as fit gives it. Nothing is repainted, scaled or marked. True when a picture was
// stored: not for a null or empty picture, without a current icon, or when the user cancelled.
bool store(Document& document, const PicturePtr& picture, bool& autoScale, bool undoSnapshot = false);

// The whole road of an entry: store (with its snapshot), then the smaller icons scaled when the
// answer says so, the repaint and the change mark as the entry says. True when a picture was
// stored; otherwise nothing else happens.
bool take(Document& document, const PicturePtr& picture, const Entry& entry);

// Stores the picture of the icon at index current, scaled, into every later (smaller) icon.
// Nothing when that icon holds no picture.
void scaleSmallerIcons(Icons& icons, std::size_t current);

} // namespace PictureInput
