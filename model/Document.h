#pragma once
#include "imaging/IconSizes.h"
#include "imaging/ImageItem.h"
#include "imaging/MaskSettings.h"
#include "model/DocumentContent.h"
#include "model/DocumentIcon.h"
#include "model/DocumentObserver.h"
#include "model/DraggedIcon.h"
#include "model/Exports.h"
#include "model/PictureInput.h"
#include "model/UndoStack.h"
#include "platform/base/Result.h"
#include "platform/pixels/Picture.h"
#include "platform/pixels/PngCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ICNSFile;
class iconObject;
struct DocumentSnapshot;

// A document: its seven icons (one ImageItem per icon size, in IconSizes order), the four mask
// settings that every mask of it is computed with, one level of undo over both, the mark of
// unsaved changes, and which icon its views show. A document window shows one; the benchmark's
// icon job drives one alone.
//
// Every change goes through the document, which takes the undo snapshot the change calls for,
// marks the icons whose masks must be computed again, marks itself changed and then announces
// what changed, once, to the views that registered (DocumentObserver): they show the result.
// The icons are read-only to everybody else. Masks are computed lazily, when something draws
// an icon or asks for its export picture, or by the background pass (updateNextIcon).
//
// What leaves the document as files, the document file itself with its desktop thumbnails and
// the icon files, is written by the document too: each operation takes the path and says why
// it failed.
class Document {
public:
    // The seven icons, largest first; each item's index is its place.
    using Icons = std::array<ImageItem, IconCount>;

    // Seven empty icons, these settings, nothing to undo, unchanged, no icon on show.
    explicit Document(const SettingsState& settings = MaskSettings::defaults());
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- Its views ----
    // The observer is told of every change from now on, after those registered before it,
    // until it is removed; it outlives its registration. Adding it twice adds it once.
    void addObserver(DocumentObserver& observer);
    void removeObserver(DocumentObserver& observer);

    // ---- The icons ----
    const Icons& icons() const noexcept { return m_icons; }
    // The icon at index 0 to 6; throws std::out_of_range for another index.
    const ImageItem& icon(std::size_t index) const;
    // The icons' working pictures themselves, not copies.
    IconPictures pictures() const;
    // True when any icon holds a picture.
    bool hasIcons() const;

    // ---- The icon on show ----
    // The index of the icon the views show; nothing before one is chosen.
    std::optional<std::size_t> currentIndex() const noexcept { return m_current; }
    // That icon; null when none is on show.
    const ImageItem* currentIcon() const;
    // Shows the icon at index, or none; announced when it is another. Throws std::out_of_range
    // for an index outside the icons.
    void selectIcon(std::optional<std::size_t> index);

    // ---- What the views draw ----
    // A picture of the icon at index as a view shows it, the icon's masks brought up to date
    // with the settings first: the working picture, the mask, the near-white picture (a copy of
    // the working picture until createFlashImage paints it) or the preview. Null where the
    // icon has none (an empty icon has none at all). Nothing is announced: the icon looks as
    // it did.
    const PicturePtr& drawnPicture(std::size_t index, ImageItem::ImageType type);
    // Paints the near-white picture of the icon at index (ImageItem::createFlashImage); the
    // document is not changed. Nothing for an empty icon.
    void createFlashImage(std::size_t index, std::int32_t threshold, Color color);

    // ---- The settings ----
    const SettingsState& settings() const noexcept { return m_settings; }
    // The change road of the settings: unless next is what the document holds, an undo
    // snapshot of the document as it is, then next in its place, every icon marked to compute
    // its mask again and the document marked changed. A converter that names no converter
    // leaves the document's as it is. True when the settings changed.
    bool changeSettings(const SettingsState& next);

    // The transparency as a slider edits it: an edit begins, moves the value any number of
    // times and is committed. The snapshot rule is one for every road: the commit of an edit
    // that changed the value takes the undo snapshot of the document as it is then, with the
    // transparency the edit began with. A drag begins at the press and commits at the release;
    // a keyboard or wheel step begins before its move and commits after it.
    //
    // Begins an edit at the transparency the document holds (a new begin starts it again).
    void beginTransparencyEdit();
    // The transparency is value, and the document is changed. Within an edit the icons are
    // marked to compute again at its commit; outside one (a value set from code) at once, with
    // no snapshot. Nothing when the value is the document's already.
    void moveTransparency(std::int32_t value);
    // Ends the edit. When the transparency differs from the one it began with: the snapshot,
    // every icon marked, changed; true. Otherwise (or without an edit) nothing; false.
    bool commitTransparencyEdit();
    // The transparency back to its default as an edit of its own that is committed also when
    // the transparency was the default already: the snapshot is taken and every icon marked.
    void resetTransparency();

    // ---- Undo and the changed mark ----
    // The document's single level of undo (read-only for onlookers).
    const UndoStack& undoStack() const noexcept { return m_undo; }
    // Swaps the document with the last snapshot, after putting a snapshot of what it replaces
    // in its place, so that a second undo brings the change back. The document is marked
    // changed when a picture or a setting changed. False, with nothing done, without a
    // snapshot.
    bool undo();
    bool isChanged() const noexcept { return m_changed; }
    void markChanged(bool changed = true);

    // ---- Pictures into and out of the icons ----
    // Fits picture to the icon at index (PictureInput::fit, asking the view where the
    // preferences say so) and stores it there; takes no snapshot, scales nothing and marks
    // nothing changed. Whether the smaller icons are to be filled from it; nothing when no
    // picture was stored: a null or empty picture, an index outside the icons, or the user
    // cancelled.
    std::optional<bool> storePicture(std::size_t index, const PicturePtr& picture, PictureInput::View& view);
    // The whole road of an entry into the icon at index: the picture fitted, the entry's
    // snapshot, the picture stored, the smaller icons scaled from it when the answer says so,
    // and the entry's change mark. True when a picture was stored; otherwise nothing else
    // happens.
    bool takePicture(std::size_t index, const PicturePtr& picture, const PictureInput::Entry& entry,
                     PictureInput::View& view);
    // Stores the picture of the icon at index, scaled, into every smaller icon; nothing when
    // that icon holds no picture. No snapshot, no change mark.
    void scaleSmallerIcons(std::size_t index);
    // The Auto Scale command: an undo snapshot, then scaleSmallerIcons; the document counts as
    // changed when there was a smaller icon to fill.
    void autoScale(std::size_t index);
    // Cut and Clear: an undo snapshot, then the icon at index emptied (its reset copy
    // forgotten); changed.
    void clearIcon(std::size_t index);
    // Reset Image and Reset All Images: the icons back to the first picture each received;
    // changed. No snapshot.
    void resetIcon(std::size_t index);
    void resetAllIcons();
    // The near-white conversion of the icon at index at threshold (ImageItem::installFlashImage);
    // changed. No snapshot: undo goes back to the last snapshot before it.
    void convertNearWhite(std::size_t index, std::int32_t threshold);

    // ---- What is saved and loaded ----
    // The working pictures and the settings, as a document file stores them.
    DocumentContent content() const;
    // The pictures and settings of content in place of the document's, every icon marked to
    // compute again; unchanged afterwards. No snapshot, and the one there stays.
    void load(const DocumentContent& content);
    // Writes the document file at path (DocumentContent::toFile with the version text), the
    // file replaced only once every byte is written; then, for a document that holds a
    // picture, its desktop thumbnails (DocumentIcon::writeThumbnails) into thumbnailFolder,
    // named after the file's URI (Thumbnail::fileName) and marked with its time. A thumbnail
    // that cannot be written is not reported: the document is saved all the same. Fails,
    // saying why, when the document file cannot be written; the file that was there is then
    // untouched. Neither the changed mark nor anything else of the document changes.
    Result<void> saveFile(const std::string& path, std::string_view version, const std::string& thumbnailFolder);
    // The same with the thumbnails in the user's thumbnails folder (Thumbnail::cacheFolder),
    // or none when there is no such folder.
    Result<void> saveFile(const std::string& path, std::string_view version);

    // ---- What leaves the document ----
    // The export picture of the icon at index (Exports::exportPicture with the document's
    // settings); null for an empty icon.
    PicturePtr exportPicture(std::size_t index);
    // The PNG bytes of that picture with its mask; empty for an empty icon.
    Bytes pngData(std::size_t index);
    // The bytes of that picture in a PNG form (Exports::PngForm), encoded once for each state of
    // the icon and shared by every export, save and drag until the icon's preview changes; null
    // for an empty icon.
    Exports::SharedBytes exportPng(std::size_t index, Exports::PngForm form);
    // Adds the export pictures of the ICNS icons (Exports::ICNSIndexes) to file, largest
    // first, with the PNG of each that the icon family keeps as PNG; an icon without a picture
    // adds nothing.
    void addICNSImages(ICNSFile& file);
    // Sets the ICO size properties of icon to the export pictures of the ICO icons (256, 128,
    // 48, 32, 24 and 16 pixels; an icon without a picture leaves its property empty) and
    // selects the ICO format.
    void setICOImages(iconObject& icon);
    // The document file's own icon: the export pictures of the ICNS icons that hold one, with
    // the embedded PNG of each that has been made for it already.
    DocumentIcon documentIcon();

    // The icon on show as a drag takes it out of a window titled title: its preview as the
    // views draw it (drawnPicture) and that picture's PNG file, to be written where a target
    // of the drag asks for it. Nothing when no icon is on show or it holds no picture.
    std::optional<DraggedIcon> draggedIcon(std::string_view title);

    // The exports. Each writes its file at path, replacing a file there only once every byte
    // is written, and fails with the writer's sentence (which names the file) when it cannot;
    // a file that was there is then untouched. Nothing of the document changes.
    //
    // The ICNS file of the ICNS icons; a document with none of them holds no ICNS file.
    Result<void> exportICNS(const std::string& path);
    // The ICO file of the ICO icons, at path with ".ico" added unless its name ends in it (in
    // any letter case; iconObject::savedPath); a document with none of them holds no ICO file.
    Result<void> exportICO(const std::string& path);
    // The PNG file of the export picture of the icon at index; an empty icon has none.
    Result<void> exportImage(std::size_t index, const std::string& path);
    // Export All Images: the PNG file of every icon that holds a picture into folder, named
    // by prefix and the icon's size (Exports::createImageFileName), largest first. Where a
    // file of that name is there already (a file, a folder or a link), whereToWrite is asked
    // with its path: the path to write instead, or nothing to keep the file and go on with the
    // next icon. A file that cannot be written does not stop the export. Fails with the
    // sentence of every file that was not written, in order.
    Result<void, std::vector<std::string>> exportAllImages(
        const std::string& folder, std::string_view prefix,
        const std::function<std::optional<std::string>(const std::string& path)>& whereToWrite);

    // ---- The background pass ----
    // The icon the next step of the pass recomputes.
    std::int32_t updateIndex() const noexcept { return m_updateIndex; }
    // One step: the icon at updateIndex brought up to date with the settings (when it holds a
    // picture and is marked), then the next. False after the last icon, when the pass starts
    // again from the first.
    bool updateNextIcon();

private:
    class Snapshot;

    ImageItem& item(std::size_t index);
    // The export pictures of the icons at indexes in a PNG form (null for an empty icon),
    // those not made yet made side by side.
    std::vector<Exports::SharedBytes> exportPngs(std::span<const std::size_t> indexes, Exports::PngForm form);
    void scaleSmallerIcons(std::size_t index, DocumentChange& change);
    // The steps changes are made of; each writes down in change what it changed.
    void setPicture(std::size_t index, const PicturePtr& picture, DocumentChange& change);
    void markAllMasks(DocumentChange& change);
    void setChanged(bool changed, DocumentChange& change);
    // The settings in place, every icon marked, the document changed.
    void apply(const SettingsState& settings, DocumentChange& change);
    void moveTransparencyTo(std::int32_t value, DocumentChange& change);
    // Ends the transparency edit; an unchanged transparency commits too when evenUnchanged.
    bool commitEdit(bool evenUnchanged, DocumentChange& change);
    // The one snapshot rule: an undo snapshot of the working pictures as they are, with these
    // settings, in place of the one before.
    void takeSnapshot(const SettingsState& settings);
    // Puts a snapshot's pictures (its own copies, which it hands over) and settings in place.
    void restore(DocumentSnapshot& snapshot, DocumentChange& change);
    // Tells every observer of change, unless it changed nothing.
    void announce(const DocumentChange& change);

    Icons m_icons;
    SettingsState m_settings;
    UndoStack m_undo{1};
    bool m_changed = false;
    std::int32_t m_updateIndex = 0;
    std::optional<std::size_t> m_current;
    // The transparency the open edit began with; nothing while no edit is open.
    std::optional<std::int32_t> m_transparencyBefore;
    std::vector<DocumentObserver*> m_observers;
    // What the undo that runs now changes, announced once it has run.
    DocumentChange m_undoing;
    Exports::PngCache m_pngs;
};
