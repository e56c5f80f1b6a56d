#pragma once
#include "model/PictureFitting.h"
#include "platform/pixels/Picture.h"

#include <cstdint>
#include <optional>

// The road of an incoming picture into an icon of a document (Document::takePicture), one for
// every entry: a drop, Paste, Import and the application's open-document event, which the
// document window drives, and the whole-job benchmark, which drives the road of a drop. The
// picture's own transparency is flattened over white; it is fitted to the icon's size (taken as
// it is, fitted as the preferences say, or as the user answers when they say to ask) and
// stored; the smaller icons are scaled from it when the answer says so; and the document takes
// an undo snapshot and is marked changed as the entry says. The document announces what
// changed to its views, which show it.
namespace PictureInput {

// What an entry does around fitting and storing the picture.
struct Entry {
    bool undoSnapshot = false; // a snapshot of the document just before the picture is stored
    bool markChanged = false;  // the document marked changed, so that closing it asks first
};

// A drop and Paste can be undone, and change the document.
inline constexpr Entry Drop{true, true};
inline constexpr Entry Paste{true, true};
// Import changes the document; it takes no undo snapshot.
inline constexpr Entry Import{false, true};
// A picture file opened from outside: a new window shows it, unchanged, as the picture is on
// disk.
inline constexpr Entry OpenDocument{false, false};

// The user's answer to how a picture of the wrong size is to be fitted.
struct FitAnswer {
    bool scale = true;
    bool centre = true;
    bool autoScale = false;
};

// What the road asks of the view a picture comes in through: the document window, or the
// benchmark, which stands in for a window it never shows.
class View {
public:
    virtual ~View() = default;

    virtual PictureFitting::Preferences fittingPreferences() const = 0;
    // Asks the user how to fit a picture of the wrong size, the Auto scale answer offered as
    // autoScale; nothing when the user cancelled.
    virtual std::optional<FitAnswer> askHowToFit(bool autoScale) = 0;
};

// A picture fitted to an icon, and whether the smaller icons are to be filled from it.
struct Fitted {
    PicturePtr picture;
    bool autoScale = false;
};

// The picture to store in an icon of width x height for an incoming picture (not null), whose
// own transparency is flattened over white first (the picture itself is changed): the picture
// itself when it has the icon's size, otherwise a new picture fitted as the preferences say or
// as the user answers; nothing when the user cancelled. autoScale is the preference or the
// answer where one says, and false where nothing does (a fit without asking into an icon
// narrower than PictureFitting::AutoScaleFromWidth).
std::optional<Fitted> fit(View& view, const PicturePtr& picture, std::int32_t width, std::int32_t height);

} // namespace PictureInput
