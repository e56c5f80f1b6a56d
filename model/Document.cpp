/*
 * Holds the state of one document and carries out its changes, undo, saving and exports. A
 * changing method creates a DocumentChange and passes it through private steps such as setPicture,
 * apply and setChanged, which alter the state and note what they altered; announce then sends it,
 * so a command of several steps reaches the observers as one message. These steps only mark masks
 * as out of date: the computing waits for drawnPicture, an export or updateNextIcon. A snapshot
 * has to be taken before pictures are replaced, because it records them as they stand. Exports
 * share their encoded PNGs through m_pngs.
 */
#include "model/Document.h"

#include "files/ICNSFile.h"
#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "model/DocumentSnapshot.h"
#include "model/Exports.h"
#include "platform/pixels/IconFamily.h"
#include "platform/storage/AtomicFile.h"
#include "platform/storage/FileMessages.h"
#include "platform/storage/Thumbnail.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace {

// The seven empty icons of a new document, each of its size.
template <std::size_t... I>
Document::Icons emptyIcons(std::index_sequence<I...>)
{
    // The pack expands to one square ImageItem per entry of IconSizes, in that order, so an icon's
    // place in the array also tells its size.
    return {ImageItem(IconSizes[I], IconSizes[I])...};
}

// True when path names anything at all: a file, a folder, or a link (also one that leads
// nowhere).
bool isThere(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    // symlink_status looks at the link itself, which is why a dangling link counts as present. A
    // path that cannot be examined counts as absent; exportAllImages then tries to write there and
    // reports the writer's failure, if there is one.
    return !error && status.type() != std::filesystem::file_type::not_found;
}

// The failure of a file that was not written, with the writer's reason, or a sentence that
// names the file where the writer gave none.
Failed<std::string> notWritten(const std::string& path, const std::string& reason)
{
    // An empty reason is a normal argument: exportImage passes one for an icon that has no picture
    // to encode.
    return Failed{reason.empty() ? saveFailedText(path) : reason};
}

} // namespace

// The undo step of a document: a snapshot that puts itself back into its document. The
// document owns its undo stack and the stack its snapshots, so a snapshot never outlives its
// document. The change it makes is the undo's, which announces it.
class Document::Snapshot : public UndoObject {
public:
    Snapshot(Document& document, DocumentSnapshot state) : m_document(document), m_state(std::move(state)) {}

    // UndoObject::undo takes no argument for the change record, so the record travels through the
    // member m_undoing, which Document::undo empties beforehand and announces afterwards. restore
    // moves the pictures out of m_state, so a snapshot can be put back only once.
    void undo() override { m_document.restore(m_state, m_document.m_undoing); }

private:
    // A plain reference is enough because a Document can be neither copied nor moved: the object
    // that made the snapshot stays where it is.
    Document& m_document;
    DocumentSnapshot m_state;
};

Document::Document(const SettingsState& settings)
    : m_icons(emptyIcons(std::make_index_sequence<IconCount>{}))
    , m_settings(settings)
{
    // The items are built from their sizes alone, so each learns its place in the array here.
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        m_icons[i].setIndex(static_cast<std::int32_t>(i));
}

Document::~Document() = default;

// ---- Its views ----------------------------------------------------------------------------

void Document::addObserver(DocumentObserver& observer)
{
    // Observers are compared by address. The vector does not own them.
    if (std::find(m_observers.begin(), m_observers.end(), &observer) == m_observers.end())
        m_observers.push_back(&observer);
}

void Document::removeObserver(DocumentObserver& observer)
{
    std::erase(m_observers, &observer);
}

// Steps that found nothing to do leave the record empty, as when moveTransparency gets the value
// already held, and the observers then hear nothing. The state is already in its final form here,
// so an observer may read the document while it is told.
void Document::announce(const DocumentChange& change)
{
    if (!change.any())
        return;
    // An observer may remove another (or itself) while it is told: only those still there are
    // told.
    const std::vector<DocumentObserver*> observers = m_observers;
    // Looping over the copy also keeps the iteration valid when an observer registers another one
    // meanwhile; the newcomer is first told of the next change.
    for (DocumentObserver* observer : observers)
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            observer->documentChanged(change);
}

// ---- The icons ----------------------------------------------------------------------------

const ImageItem& Document::icon(std::size_t index) const
{
    return m_icons.at(index);
}

ImageItem& Document::item(std::size_t index)
{
    // at() throws std::out_of_range for an index outside the icons, so callers that reach the icon
    // through here need no check of their own.
    return m_icons.at(index);
}

IconPictures Document::pictures() const
{
    IconPictures pictures;
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        pictures[i] = m_icons[i].image();
    return pictures;
}

bool Document::hasIcons() const
{
    return std::any_of(m_icons.begin(), m_icons.end(), [](const ImageItem& item) { return item.hasData(); });
}

void Document::setPicture(std::size_t index, const PicturePtr& picture, DocumentChange& change)
{
    // The mask is computed from the picture, so a new picture always reports both. A null picture
    // empties the icon.
    item(index).setImage(picture);
    change.pictures.set(index);
    change.masks.set(index);
}

void Document::markAllMasks(DocumentChange& change)
{
    // Marking costs little and computes nothing. Each icon does its work once when it is next
    // needed, however often it was marked before.
    for (ImageItem& icon : m_icons)
        icon.makeDirty();
    change.masks.set();
}

void Document::setChanged(bool changed, DocumentChange& change)
{
    // The mark is reported only when it flips: a second edit of a document that is already changed
    // sets no changedMark.
    if (m_changed != changed)
        change.changedMark = true;
    m_changed = changed;
}

void Document::markChanged(bool changed)
{
    DocumentChange change;
    setChanged(changed, change);
    announce(change);
}

// ---- The icon on show ---------------------------------------------------------------------

const ImageItem* Document::currentIcon() const
{
    // The pointer leads into m_icons, which never reallocates, so it stays valid as long as the
    // document. The icon behind it can still change its picture.
    return m_current ? &m_icons[*m_current] : nullptr;
}

void Document::selectIcon(std::optional<std::size_t> index)
{
    // The check comes before the assignment, so a refused index leaves the selection as it was. An
    // empty optional passes and means that no icon is shown.
    if (index && *index >= m_icons.size())
        throw std::out_of_range("no icon at that index");
    if (index == m_current)
        return;
    m_current = index;
    DocumentChange change;
    change.currentIcon = true;
    announce(change);
}

// ---- What the views draw ------------------------------------------------------------------

const PicturePtr& Document::drawnPicture(std::size_t index, ImageItem::ImageType type)
{
    // The method returns a reference, so the null result for a type outside the switch needs an
    // object that outlives the call.
    static const PicturePtr none;
    ImageItem& icon = item(index);
    // This must come before the switch: the mask and preview returned below would otherwise still
    // belong to earlier settings or an earlier picture.
    icon.drawMasks(m_settings);
    switch (type) {
    case ImageItem::ImageType::image:
        return icon.image();
    case ImageItem::ImageType::mask:
        return icon.mask();
    case ImageItem::ImageType::flash:
        return icon.flash();
    case ImageItem::ImageType::preview:
        return icon.preview();
    }
    return none;
}

void Document::createFlashImage(std::size_t index, std::int32_t threshold, Color color)
{
    // Only nearWhite is reported and the changed mark is left alone, because content() stores the
    // working pictures and not the painted one.
    ImageItem& icon = item(index);
    if (!icon.image())
        return;
    icon.createFlashImage(threshold, color);
    DocumentChange change;
    change.nearWhite.set(index);
    announce(change);
}

// ---- The settings -------------------------------------------------------------------------

bool Document::changeSettings(const SettingsState& next)
{
    // The converter is corrected before the comparison. With converter 2 in the document, a
    // request that differs only by converter 7 becomes equal to the present settings, so it
    // returns false and uses up no undo level.
    SettingsState after = next;
    if (!MaskSettings::ConverterRange.contains(after.converter))
        after.converter = m_settings.converter;
    if (after == m_settings)
        return false;
    // The snapshot comes before apply, which overwrites the settings that undo has to bring back.
    takeSnapshot(m_settings);
    DocumentChange change;
    apply(after, change);
    announce(change);
    return true;
}

void Document::apply(const SettingsState& settings, DocumentChange& change)
{
    // commitEdit passes m_settings itself. The comparison then finds no difference, and rightly
    // so, since the moves of the edit have reported the settings already; what remains is marking
    // the masks and the document.
    if (settings != m_settings)
        change.settings = true;
    m_settings = settings;
    markAllMasks(change);
    setChanged(true, change);
}

void Document::beginTransparencyEdit()
{
    m_transparencyBefore = m_settings.transparency;
}

void Document::moveTransparency(std::int32_t value)
{
    DocumentChange change;
    moveTransparencyTo(value, change);
    announce(change);
}

void Document::moveTransparencyTo(std::int32_t value, DocumentChange& change)
{
    if (value == m_settings.transparency)
        return;
    m_settings.transparency = value;
    change.settings = true;
    setChanged(true, change);
    // While an edit is open the masks stay unmarked, since commitEdit marks them all once at the
    // end. Without an edit no commit follows, so they are marked here.
    if (!m_transparencyBefore)
        markAllMasks(change);
}

bool Document::commitTransparencyEdit()
{
    DocumentChange change;
    const bool committed = commitEdit(false, change);
    announce(change);
    return committed;
}

bool Document::commitEdit(bool evenUnchanged, DocumentChange& change)
{
    // The exchange closes the edit whatever the outcome, so a second commit without a new begin
    // returns false. An edit that begins at 50, moves to 75 and returns to 50 also ends here with
    // no snapshot, unless evenUnchanged is set.
    const std::optional<std::int32_t> before = std::exchange(m_transparencyBefore, std::nullopt);
    if (!before || (*before == m_settings.transparency && !evenUnchanged))
        return false;
    // The moves have already overwritten the old transparency, so it is put back into a copy for
    // the snapshot. For an edit from 50 to 75 the snapshot holds 50 while the document keeps 75.
    SettingsState snapshot = m_settings;
    snapshot.transparency = *before;
    takeSnapshot(snapshot);
    apply(m_settings, change);
    return true;
}

void Document::resetTransparency()
{
    DocumentChange change;
    // The begin must precede the move, or the old value would be lost. From 80, the snapshot holds
    // 80 and the document gets 50. From 50, the move does nothing, and only the true passed to
    // commitEdit makes the snapshot happen.
    beginTransparencyEdit();
    moveTransparencyTo(MaskSettings::TransparencyRange.defaultValue, change);
    commitEdit(true, change);
    announce(change);
}

// ---- Undo ---------------------------------------------------------------------------------

void Document::takeSnapshot(const SettingsState& settings)
{
    m_undo.push(std::make_unique<Snapshot>(*this, DocumentSnapshot::take(pictures(), settings)));
}

bool Document::undo()
{
    if (!m_undo.isUndoAvailable())
        return false;
    m_undoing = DocumentChange();
    // The argument is built before undoWith runs, so it captures the present pictures and settings
    // before restore replaces them. That is what lets a second undo act as a redo.
    m_undo.undoWith(std::make_unique<Snapshot>(*this, DocumentSnapshot::take(pictures(), m_settings)));
    // The exchange empties m_undoing before the observers are called, so an undo started by one of
    // them cannot mix its record with this one.
    announce(std::exchange(m_undoing, DocumentChange()));
    return true;
}

void Document::restore(DocumentSnapshot& snapshot, DocumentChange& change)
{
    bool changed = snapshot.settings != m_settings;
    for (std::size_t i = 0; i < m_icons.size(); ++i) {
        // An icon for which the snapshot has no entry is emptied.
        const PicturePtr picture = i < snapshot.images.size() ? std::move(snapshot.images[i]) : nullptr;
        // Pictures are not compared: one on either side, in the snapshot or in the icon, counts as
        // a change. Only when both are empty for all icons and the settings are equal does the
        // changed mark stay as it was. hasData must be asked before setPicture replaces the
        // picture.
        changed = changed || picture || m_icons[i].hasData();
        setPicture(i, picture, change);
    }
    if (snapshot.settings != m_settings)
        change.settings = true;
    m_settings = snapshot.settings;
    markAllMasks(change);
    if (changed)
        setChanged(true, change);
}

// ---- Pictures into and out of the icons ---------------------------------------------------

std::optional<bool> Document::storePicture(std::size_t index, const PicturePtr& picture, PictureInput::View& view)
{
    // The index is checked here because the access below uses the unchecked operator; a wrong
    // index gives an empty result instead of an exception.
    if (!picture || picture->isEmpty() || index >= m_icons.size())
        return std::nullopt;
    const ImageItem& icon = m_icons[index];
    const std::optional<PictureInput::Fitted> fitted = PictureInput::fit(view, picture, icon.width(), icon.height());
    if (!fitted || !fitted->picture)
        return std::nullopt;
    DocumentChange change;
    setPicture(index, fitted->picture, change);
    announce(change);
    return fitted->autoScale;
}

bool Document::takePicture(std::size_t index, const PicturePtr& picture, const PictureInput::Entry& entry,
                           PictureInput::View& view)
{
    if (!picture || picture->isEmpty() || index >= m_icons.size())
        return false;
    const ImageItem& icon = m_icons[index];
    // Fitting comes first because it may ask the user, who can cancel. Nothing has been touched by
    // then, so a cancelled entry keeps the earlier undo snapshot.
    const std::optional<PictureInput::Fitted> fitted = PictureInput::fit(view, picture, icon.width(), icon.height());
    if (!fitted || !fitted->picture)
        return false;
    if (entry.undoSnapshot)
        takeSnapshot(m_settings);
    DocumentChange change;
    setPicture(index, fitted->picture, change);
    // The scaling reads the picture just stored, so it has to follow setPicture. It writes into
    // the same record, and the views get one message for the whole entry.
    if (fitted->autoScale)
        scaleSmallerIcons(index, change);
    if (entry.markChanged)
        setChanged(true, change);
    announce(change);
    return true;
}

void Document::scaleSmallerIcons(std::size_t index)
{
    DocumentChange change;
    scaleSmallerIcons(index, change);
    announce(change);
}

void Document::scaleSmallerIcons(std::size_t index, DocumentChange& change)
{
    if (index >= m_icons.size())
        return;
    const PicturePtr source = m_icons[index].image();
    if (!source)
        return;
    // Every smaller size in one pass over the source's rows.
    std::vector<PictureSize> sizes;
    // The sizes are gathered from the next icon on, so the result is offset by index + 1. For
    // index 2, icon 3 takes pictures[0] and icon 6 takes pictures[3]. For the last icon the list
    // is empty and nothing is stored.
    for (std::size_t i = index + 1; i < m_icons.size(); ++i)
        sizes.push_back({m_icons[i].width(), m_icons[i].height()});
    const std::vector<PicturePtr> pictures = scaledToSizes(*source, sizes);
    for (std::size_t i = index + 1; i < m_icons.size(); ++i)
        setPicture(i, pictures[i - index - 1], change);
}

void Document::autoScale(std::size_t index)
{
    takeSnapshot(m_settings);
    DocumentChange change;
    scaleSmallerIcons(index, change);
    // Icon 5 still has icon 6 below it (6 < 7), while icon 6 has none (7 < 7 fails) and leaves the
    // mark alone.
    if (index + 1 < m_icons.size())
        setChanged(true, change);
    announce(change);
}

void Document::clearIcon(std::size_t index)
{
    takeSnapshot(m_settings);
    DocumentChange change;
    setPicture(index, nullptr, change);
    setChanged(true, change);
    announce(change);
}

void Document::resetIcon(std::size_t index)
{
    DocumentChange change;
    // The item restores its own picture, so setPicture is not involved and the two bits it would
    // set are set by hand. A wrong index throws here, before anything is recorded or marked.
    item(index).reset();
    change.pictures.set(index);
    change.masks.set(index);
    setChanged(true, change);
    announce(change);
}

void Document::resetAllIcons()
{
    DocumentChange change;
    for (ImageItem& icon : m_icons)
        icon.reset();
    change.pictures.set();
    change.masks.set();
    setChanged(true, change);
    announce(change);
}

void Document::convertNearWhite(std::size_t index, std::int32_t threshold)
{
    DocumentChange change;
    // The item replaces its own working picture here too, so picture and mask are reported by
    // hand.
    item(index).installFlashImage(threshold);
    change.pictures.set(index);
    change.masks.set(index);
    setChanged(true, change);
    announce(change);
}

// ---- What is saved and loaded -------------------------------------------------------------

DocumentContent Document::content() const
{
    DocumentContent content;
    content.pictures = pictures();
    content.settings = m_settings;
    return content;
}

void Document::load(const DocumentContent& content)
{
    DocumentChange change;
    for (std::size_t i = 0; i < m_icons.size(); ++i)
        setPicture(i, content.pictures[i], change);
    if (content.settings != m_settings)
        change.settings = true;
    m_settings = content.settings;
    // apply is not used, since it would mark the document changed, whereas freshly loaded content
    // counts as saved. The icon on show stays selected.
    markAllMasks(change);
    setChanged(false, change);
    announce(change);
}

Result<void> Document::saveFile(const std::string& path, std::string_view version, const std::string& thumbnailFolder)
{
    // The document file goes first because the thumbnails carry its modification time. From here
    // on each early return is a success: the document is on disk, with or without thumbnails.
    if (auto written = content().toFile(version).writeFile(path); !written)
        return written;
    // The file's own icon becomes its desktop thumbnails, named after its URI and marked with
    // its time after the save.
    if (thumbnailFolder.empty())
        return {};
    const auto mtime = Thumbnail::modificationTime(path);
    if (!mtime)
        return {};
    // Every thumbnail as large as the largest icon is that icon's embedded PNG, the very bytes
    // of an ICNS export: made once, and kept for the exports to come.
    const auto largest = std::find_if(Exports::ICNSIndexes.begin(), Exports::ICNSIndexes.end(),
                                      [this](std::size_t index) { return m_icons[index].hasData(); });
    // When none of the ICNS icons holds a picture there is nothing to draw a thumbnail from.
    // Otherwise the PNG has to be made before documentIcon is called, which only picks up PNGs
    // already in the cache.
    if (largest == Exports::ICNSIndexes.end())
        return {};
    (void)exportPng(*largest, Exports::PngForm::Embedded);
    // The thumbnail's name derives from the URI, so different spellings of a path must give the
    // same one. Saved from /home, "a/../b" becomes "/home/b". The normalization works on the text
    // alone and does not follow links.
    const std::string uri = Thumbnail::fileUri(std::filesystem::absolute(path).lexically_normal().string());
    (void)documentIcon().writeThumbnails(thumbnailFolder, Thumbnail::fileName(uri), uri, *mtime);
    return {};
}

Result<void> Document::saveFile(const std::string& path, std::string_view version)
{
    return saveFile(path, version, Thumbnail::cacheFolder());
}

// ---- What leaves the document -------------------------------------------------------------

PicturePtr Document::exportPicture(std::size_t index)
{
    return Exports::exportPicture(item(index), m_settings);
}

std::vector<Exports::SharedBytes> Document::exportPngs(std::span<const std::size_t> indexes, Exports::PngForm form)
{
    // Empty icons are left out so that the cache gets a list without gaps, which it can encode in
    // one batch.
    std::vector<std::size_t> icons;
    std::vector<PicturePtr> previews;
    for (const std::size_t index : indexes)
        if (const PicturePtr& preview = Exports::exportPreview(item(index), m_settings)) {
            icons.push_back(index);
            previews.push_back(preview);
        }
    const std::vector<Exports::SharedBytes> made = m_pngs.pngs(icons, previews, form);
    std::vector<Exports::SharedBytes> out(indexes.size());
    // The results are spread back over the requested places. For indexes 0, 2, 3 with icon 2
    // empty, made has two entries: out[0] gets the first, out[1] stays null and out[2] gets the
    // second. This works because icons keeps the order of indexes.
    for (std::size_t i = 0, m = 0; i < indexes.size() && m < icons.size(); ++i)
        if (indexes[i] == icons[m])
            out[i] = made[m++];
    return out;
}

Exports::SharedBytes Document::exportPng(std::size_t index, Exports::PngForm form)
{
    // The result has as many entries as indexes were asked for, here one, so front() always
    // exists; it is null for an empty icon.
    return exportPngs({&index, 1}, form).front();
}

Bytes Document::pngData(std::size_t index)
{
    const Exports::SharedBytes png = exportPng(index, Exports::PngForm::File);
    // The cache's bytes are shared, so the caller gets a copy of its own.
    return png ? *png : Bytes{};
}

std::optional<DraggedIcon> Document::draggedIcon(std::string_view title)
{
    if (!m_current || !m_icons[*m_current].hasData())
        return std::nullopt;
    // The reference leads into the icon, so it must be used before the icon changes again.
    const PicturePtr& picture = drawnPicture(*m_current, ImageItem::ImageType::preview);
    if (!picture || picture->isEmpty())
        return std::nullopt;
    return DraggedIcon(title, picture, exportPng(*m_current, Exports::PngForm::File));
}

void Document::addICNSImages(ICNSFile& file)
{
    // The icon family keeps its largest sizes as PNG: those the cache gives.
    std::vector<std::size_t> pngIcons;
    for (const std::size_t index : Exports::ICNSIndexes)
        if (IconFamily::isPngSize(IconSizes[index]))
            pngIcons.push_back(index);
    const std::vector<Exports::SharedBytes> pngs = exportPngs(pngIcons, Exports::PngForm::Embedded);
    std::size_t next = 0;
    for (const std::size_t index : Exports::ICNSIndexes) {
        // pngIcons is a part of ICNSIndexes in the same order, so one counter that advances only
        // on a match pairs each PNG with its icon. The PNG is null for an empty icon, just as its
        // export picture is.
        const bool png = next < pngIcons.size() && pngIcons[next] == index;
        file.addImage(exportPicture(index), png ? pngs[next++] : nullptr);
    }
}

void Document::setICOImages(iconObject& icon)
{
    // Exports::ICOIndexes in order: 256, 128, 48, 32, 24, 16.
    PicturePtr iconObject::*const properties[] = {
        &iconObject::ResolutionIndependant, &iconObject::Thumbnail, &iconObject::Huge, &iconObject::Large,
        &iconObject::WindowsToolBar,        &iconObject::small};
    // Pairing is by position alone: entry 3, Large, takes the icon of 32 pixels. A new order or
    // length of Exports::ICOIndexes needs the same change in properties.
    for (std::size_t i = 0; i < Exports::ICOIndexes.size(); ++i)
        icon.*properties[i] = exportPicture(Exports::ICOIndexes[i]);
    icon.FileFormat = iconObject::FormatICO;
}

DocumentIcon Document::documentIcon()
{
    std::vector<PicturePtr> pictures;
    std::vector<Exports::SharedBytes> pngs;
    for (const std::size_t index : Exports::ICNSIndexes)
        if (const PicturePtr& preview = Exports::exportPreview(item(index), m_settings)) {
            // The pictures are cloned, so the result does not depend on later changes to the
            // icons. Both lists grow together, and a PNG not made yet leaves a null in its place,
            // which keeps them parallel.
            pictures.push_back(preview->clone());
            pngs.push_back(m_pngs.kept(index, *preview, Exports::PngForm::Embedded));
        }
    return DocumentIcon(std::move(pictures), std::move(pngs));
}

Result<void> Document::exportICNS(const std::string& path)
{
    ICNSFile file;
    addICNSImages(file);
    if (file.saveIcon(path))
        return {};
    // The writer reports failure as a bool and keeps its reason in the object, so the reason is
    // read before file goes out of scope.
    return notWritten(path, file.getErrorMessage());
}

Result<void> Document::exportICO(const std::string& path)
{
    iconObject icon;
    setICOImages(icon);
    if (icon.SaveAsIcon(path))
        return {};
    return notWritten(path, icon.ErrorMessage);
}

Result<void> Document::exportImage(std::size_t index, const std::string& path)
{
    const Exports::SharedBytes png = exportPng(index, Exports::PngForm::File);
    if (!png)
        return notWritten(path, {});
    return writeFileAtomically(path, *png);
}

Result<void, std::vector<std::string>> Document::exportAllImages(
    const std::string& folder, std::string_view prefix,
    const std::function<std::optional<std::string>(const std::string& path)>& whereToWrite)
{
    // This vector hides the function notWritten inside the method, so failures are added here as
    // plain sentences.
    std::vector<std::string> notWritten;
    for (std::size_t i = 0; i < m_icons.size(); ++i) {
        const ImageItem& icon = m_icons[i];
        // An empty icon has no file.
        if (!icon.hasData())
            continue;
        const std::string name = Exports::createImageFileName(icon.width(), icon.height(), prefix);
        std::string path = Exports::fileInFolder(folder, name);
        // An empty path means that no file path could be formed from folder and name. The failure
        // is noted under the name alone, and the next icon follows.
        if (path.empty()) {
            notWritten.push_back(saveFailedText(name));
            continue;
        }
        if (isThere(path)) {
            // The answer is written to as it is, without another isThere check, so returning the
            // same path replaces the file. An empty answer skips the icon and does not count as a
            // failure.
            std::optional<std::string> instead = whereToWrite(path);
            if (!instead)
                continue;
            path = std::move(*instead);
        }
        if (const auto written = exportImage(i, path); !written)
            notWritten.push_back(written.why());
    }
    if (notWritten.empty())
        return {};
    return Failed{std::move(notWritten)};
}

// ---- The background pass ------------------------------------------------------------------

bool Document::updateNextIcon()
{
    // The position is kept between calls, so a caller can spread a pass over idle moments. With
    // seven icons the first six calls return true, and the seventh returns false and goes back to
    // 0. An icon marked after its turn waits for the next pass, unless something draws or exports
    // it sooner.
    m_icons[static_cast<std::size_t>(m_updateIndex)].update(m_settings);
    if (++m_updateIndex < IconCount)
        return true;
    m_updateIndex = 0;
    return false;
}
