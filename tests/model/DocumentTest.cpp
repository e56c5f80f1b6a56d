/*
 * Exercises the Document model: its settings, single undo step, document files, exports,
 * announcements to observers and the step by step computing of masks. The table-driven tests build
 * a fresh Document for each row, bring it to a settled state, run one action and compare the
 * outcome with the row. Settling means a picture in every icon, updateNextIcon run until nothing
 * is left to compute, and the changed mark cleared last, so that what is seen afterwards comes
 * from the action. Recomputed masks are recognised by a new picture pointer, announcements by
 * recording observers.
 */
#include "model/Document.h"

#include "files/ICNSFile.h"
#include "files/QuillaryFile.h"
#include "files/iconObject.h"
#include "support/DocumentPictures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

// An announcement as a failing test shows it.
void PrintTo(const DocumentChange& change, std::ostream* out)
{
    *out << "{pictures " << change.pictures << ", masks " << change.masks << ", nearWhite " << change.nearWhite
         << (change.settings ? ", settings" : "") << (change.changedMark ? ", changed mark" : "")
         << (change.currentIcon ? ", current icon" : "") << "}";
}

namespace {

using DocumentPictures::put;
using Type = Converter::ConverterType;

// A white picture of side pixels with a coloured square in its middle, so that its mask has an
// edge; seed makes pictures of the same size differ.
PicturePtr square(std::int32_t side, int seed = 0)
{
    auto picture = Picture::create(side, side, White);
    // Covers the middle half in both directions. For a side of 48 that is 12 up to and including
    // 35, for 24 it is 6 to 17. The seed shifts only one colour value, so pictures of one size
    // keep the same shape whatever their seed.
    for (std::int32_t y = side / 4; y < side * 3 / 4; ++y)
        for (std::int32_t x = side / 4; x < side * 3 / 4; ++x)
            picture->row(y)[x] = rgb(200, 40 + seed, 40);
    return picture;
}

// A picture in every icon, every mask computed, unchanged, nothing to undo.
void fillAndSettle(Document& document)
{
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        put(document, i, square(IconSizes[i]));
    // The loop body is empty because the call does the work. The call that returns false still
    // computes the last icon, so no mask is missing when the loop ends.
    while (document.updateNextIcon()) {
    }
    // Comes last so that the document counts as unchanged whatever the steps above did to the
    // mark.
    document.markChanged(false);
}

std::vector<PicturePtr> masks(const Document& document)
{
    // Keeps the picture pointers and not copies of the pixels, as the later comparison asks
    // whether a mask was replaced, not whether it looks different.
    std::vector<PicturePtr> out;
    for (const ImageItem& icon : document.icons())
        out.push_back(icon.mask());
    return out;
}

// The icons whose masks a background pass computes again, as marked since before.
std::vector<bool> recomputedByAPass(Document& document, const std::vector<PicturePtr>& before)
{
    while (document.updateNextIcon()) {
    }
    std::vector<bool> out;
    // Compares pointers: a mask computed again counts even when its pixels come out the same. An
    // icon that was not marked keeps its old pointer and gives false.
    for (std::size_t i = 0; i < before.size(); ++i)
        out.push_back(document.icon(i).mask() != before[i]);
    return out;
}

// The length has to match the number of icons, because these are compared as whole vectors with
// the result of recomputedByAPass.
const std::vector<bool> All(7, true);
const std::vector<bool> None(7, false);

// Every way a setting changes takes the one road: the snapshot of the settings before it (when
// the change calls for one), every icon marked, the document marked changed.
TEST(Document, EachSettingsChangeTakesItsSnapshotMarksTheIconsAndTheDocument)
{
    const SettingsState start = MaskSettings::defaults(); // grayscale edge blend, "1", fill, 50
    // Builds a full settings value from the defaults with one edit, so a row names only the field
    // that differs. It works on a copy, and start stays the same for all rows.
    const auto with = [&](const std::function<void(SettingsState&)>& change) {
        SettingsState s = start;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        std::function<void(Document&)> act;
        SettingsState after;
        std::optional<SettingsState> snapshot; // the settings undo brings back; none: no snapshot
        // One entry for each icon: true where a pass after the action replaces the mask, which
        // shows that the action had marked the icon.
        std::vector<bool> recomputed;
        bool changed;
    };
    // The rows differ in which of the three effects they expect. Setting the value already held,
    // or converter 7, which names no converter, has none of them. A reset at the default has all
    // three although the value stays the same.
    const Case cases[] = {
        {"a setting", [&](Document& d) { d.changeSettings(with([](SettingsState& s) { s.depth = 2; })); },
         with([](SettingsState& s) { s.depth = 2; }), start, All, true},
        {"the value the document holds", [&](Document& d) { d.changeSettings(start); }, start, std::nullopt, None,
         false},
        {"a converter that names none",
         [&](Document& d) { d.changeSettings(with([](SettingsState& s) { s.converter = 7; })); }, start, std::nullopt,
         None, false},
        {"a drag, moving",
         [](Document& d) {
             // With an edit open, a move changes the setting and the changed mark but leaves the
             // icons unmarked and takes no snapshot. Both wait for the commit, so a drag does not
             // recompute the masks at every movement.
             d.beginTransparencyEdit();
             d.moveTransparency(80);
         },
         with([](SettingsState& s) { s.transparency = 80; }), std::nullopt, None, true},
        {"a drag, released",
         [](Document& d) {
             d.beginTransparencyEdit();
             d.moveTransparency(80);
             // The commit takes the snapshot with the value from the beginning of the edit, 50,
             // and not the 80 already in the settings. Undo therefore goes back over the whole
             // drag in one step.
             d.commitTransparencyEdit();
         },
         with([](SettingsState& s) { s.transparency = 80; }), start, All, true},
        {"a drag away and back",
         [](Document& d) {
             d.beginTransparencyEdit();
             d.moveTransparency(80);
             // Back at 50, where the edit began, so the commit finds no difference: no snapshot
             // and no marked icons. The changed mark set by the moves stays.
             d.moveTransparency(50);
             d.commitTransparencyEdit();
         },
         start, std::nullopt, None, true},
        {"a keyboard step",
         [](Document& d) {
             // Takes the same three calls as a drag, with a single move of one, and so gets the
             // same snapshot and marked icons.
             d.beginTransparencyEdit();
             d.moveTransparency(51);
             d.commitTransparencyEdit();
         },
         with([](SettingsState& s) { s.transparency = 51; }), start, All, true},
        {"a value set from code", [](Document& d) { d.moveTransparency(51); },
         with([](SettingsState& s) { s.transparency = 51; }), std::nullopt, All, true},
        {"a commit without an edit", [](Document& d) { d.commitTransparencyEdit(); }, start, std::nullopt, None, false},
        {"reset at the default", [](Document& d) { d.resetTransparency(); }, start, start, All, true},
        {"reset from 70",
         [](Document& d) {
             // A move outside an edit takes no snapshot, so the only one on the stack is taken by
             // the reset and holds 70.
             d.moveTransparency(70);
             d.resetTransparency();
         },
         start, with([](SettingsState& s) { s.transparency = 70; }), All, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document document(start);
        fillAndSettle(document);
        // Has to be taken after settling and before the action, or masks from the setup would
        // count as recomputed.
        const auto before = masks(document);
        c.act(document);
        EXPECT_EQ(document.settings(), c.after);
        EXPECT_EQ(document.isChanged(), c.changed);
        EXPECT_EQ(recomputedByAPass(document, before), c.recomputed);
        // Stops here on a wrong count, since the undo below relies on the snapshot being there.
        ASSERT_EQ(document.undoStack().count(), c.snapshot ? 1 : 0);
        if (c.snapshot) {
            // Undo runs after the other checks because it replaces the settings and pictures they
            // look at.
            EXPECT_TRUE(document.undo());
            EXPECT_EQ(document.settings(), *c.snapshot);
        }
    }
}

// Undo toggles between the state before and after the last snapshot, pictures and settings
// together, and marks the document changed only when it changes something.
TEST(Document, UndoSwapsTheDocumentWithItsLastSnapshot)
{
    Document document;
    // With an empty stack undo reports false and has nothing to swap.
    EXPECT_FALSE(document.undo());
    // Index 6 is the smallest icon. The call still takes its snapshot, which gives undo something
    // to swap that equals the present state.
    document.autoScale(6); // a snapshot, and nothing smaller to fill
    EXPECT_TRUE(document.undo());
    EXPECT_FALSE(document.isChanged()); // the same state back: no change

    const PicturePtr picture = square(512);
    put(document, 0, picture);
    // Together with the clearing below this makes two snapshots. The stack holds one, so the
    // second replaces the first and the state with fill on can no longer be reached.
    SettingsState unfilled = document.settings();
    unfilled.fill = false;
    document.changeSettings(unfilled); // the snapshot: the picture, fill on
    document.clearIcon(0);             // the snapshot: the picture, fill off
    ASSERT_FALSE(document.icon(0).hasData());

    // Each undo leaves the state it replaced as the new snapshot. Starting from the cleared icon,
    // the first brings the picture back, the second removes it and the third brings it back again,
    // with the count staying at 1.
    for (const bool filledIcon : {true, false, true}) {
        // Cleared on every round, so that the mark found afterwards was set by this undo and not
        // by an earlier one.
        document.markChanged(false);
        EXPECT_TRUE(document.undo());
        EXPECT_EQ(document.icon(0).hasData(), filledIcon);
        EXPECT_FALSE(document.settings().fill); // never back to before the first change
        EXPECT_TRUE(document.isChanged());
        EXPECT_EQ(document.undoStack().count(), 1);
    }
    // The picture that comes back is the snapshot's own copy.
    EXPECT_NE(document.icon(0).image(), picture);
    // Compares the pixels, where the line above compares the pointers: another object with the
    // same content.
    EXPECT_TRUE(*document.icon(0).image() == *picture);
}

TEST(Document, ItsContentGoesThroughADocumentFileAndLoadsUnchanged)
{
    // Settings that differ from those given to the loading document below, so that values left
    // over there would show.
    Document saved({true, 1, 2, 70});
    // Pictures go to icons 1, 3 and 5 with gaps between them and a different seed each, so a
    // picture that lands in the wrong icon, or an empty icon that gets one, is noticed.
    put(saved, 1, square(256, 1));
    put(saved, 3, square(48, 2));
    put(saved, 5, square(24, 3));
    const DocumentContent content = saved.content();
    EXPECT_EQ(content.pictures[1], saved.icon(1).image()); // the icons' own pictures
    // Encodes to bytes and parses them again in memory, so the test covers the file format without
    // touching the disk.
    const QuillaryFile file(content.toFile("1.0.0").encodeData());

    Document loaded;
    put(loaded, 0, square(512)); // a picture the file has none for
    // Takes the snapshot that is counted at the end, and leaves settings that the load has to
    // replace.
    loaded.changeSettings({false, 0, 0, 10});
    loaded.load(DocumentContent::fromFile(file));
    EXPECT_EQ(loaded.settings(), saved.settings());
    for (std::size_t i = 0; i < IconSizes.size(); ++i) {
        // Empty icons have to stay empty too. Icon 0 had a picture before the load and must have
        // lost it. Stopping on a mismatch also keeps the comparison below from using a picture
        // that is missing.
        ASSERT_EQ(loaded.icon(i).hasData(), saved.icon(i).hasData()) << i;
        if (saved.icon(i).hasData()) {
            EXPECT_TRUE(*loaded.icon(i).image() == *saved.icon(i).image()) << i;
        }
    }
    EXPECT_FALSE(loaded.isChanged());
    EXPECT_EQ(loaded.undoStack().count(), 1); // loading keeps the undo step
}

// The export pictures are each icon's preview computed with the document's settings as they
// are now, taken by each file in its order of sizes.
TEST(Document, TheExportsTakeEachIconComputedWithTheDocumentsSettings)
{
    Document document;
    fillAndSettle(document);
    SettingsState flat = document.settings();
    flat.converter = static_cast<std::int32_t>(Type::flat);
    // No pass runs after this change, so the masks in the icons still belong to the earlier
    // settings. An export that simply took them would differ from the expected pictures.
    document.changeSettings(flat); // not yet carried to the icons
    // Computes the wanted preview in a separate ImageItem of the same size with the flat settings.
    // The picture is cloned so that the fresh item works on its own copy and the document's icon
    // is left alone.
    const auto expected = [&](std::size_t index) {
        ImageItem fresh(IconSizes[index], IconSizes[index]);
        fresh.setImage(document.icon(index).image()->clone());
        fresh.drawMasks(flat);
        return fresh.preview();
    };
    const auto expectSame = [](const PicturePtr& actual, const PicturePtr& wanted) {
        // A failed assertion leaves only this lambda, not the test, but it does keep the lines
        // below from using a null picture.
        ASSERT_TRUE(actual && wanted);
        EXPECT_EQ(actual->width(), wanted->width());
        EXPECT_TRUE(*actual == *wanted);
        EXPECT_TRUE(*actual->mask() == *wanted->mask());
    };

    iconObject ico;
    document.setICOImages(ico);
    EXPECT_EQ(ico.FileFormat, iconObject::FormatICO);
    // Listed from the largest to the smallest, so entry i belongs to icon i + 1. The 512 icon at
    // index 0 has no place in this list.
    const PicturePtr icoPictures[] = {ico.ResolutionIndependant, ico.Thumbnail, ico.Huge, ico.Large,
                                      ico.WindowsToolBar,        ico.small};
    for (std::size_t i = 0; i < 6; ++i)
        expectSame(icoPictures[i], expected(i + 1)); // 256 down to 16

    ICNSFile icns;
    document.addICNSImages(icns);
    // Entry i of the exported list belongs to icon icnsIndexes[i]: the last entry, 5, is icon 6,
    // because icon 5 is skipped. The document's own icon uses the same selection.
    const std::vector<std::size_t> icnsIndexes{0, 1, 2, 3, 4, 6}; // all but 24
    ASSERT_EQ(icns.getImages().size(), icnsIndexes.size());
    const DocumentIcon icon = document.documentIcon();
    ASSERT_EQ(icon.pictures().size(), icnsIndexes.size());
    for (std::size_t i = 0; i < icnsIndexes.size(); ++i) {
        expectSame(icns.getImages()[i], expected(icnsIndexes[i]));
        expectSame(icon.pictures()[i], expected(icnsIndexes[i]));
    }
    ImageItem fresh(48, 48);
    fresh.setImage(document.icon(3).image()->clone());
    // Compares the encoded bytes with those of a fresh item given the same picture and settings,
    // again without a pass on the document.
    EXPECT_EQ(document.pngData(3), fresh.getPNGData(flat));
}

// A view that writes down what the document announces.
class Recorder : public DocumentObserver {
public:
    // Stores each announcement in the order it arrives, so a test sees the number of calls as well
    // as their content.
    void documentChanged(const DocumentChange& change) override { changes.push_back(change); }
    std::vector<DocumentChange> changes;
};

// The icons of a set, by index (bit i stands for icon i, printed from the right).
IconSet iconsOf(std::initializer_list<std::size_t> indexes)
{
    IconSet set;
    for (const std::size_t i : indexes)
        set.set(i);
    return set;
}

// The view of a picture's road: fitting without a question, auto scaling as given, or a
// question the user cancels.
class FittingView : public PictureInput::View {
public:
    explicit FittingView(bool autoScale, bool ask = false) : m_autoScale(autoScale), m_ask(ask) {}
    PictureFitting::Preferences fittingPreferences() const override { return {m_ask, true, true, m_autoScale}; }
    // An empty answer is the cancel. The row that needs it offers a picture of 100 pixels to the
    // 128 icon, while the other rows offer 128, which fits.
    std::optional<PictureInput::FitAnswer> askHowToFit(bool) override { return std::nullopt; }

private:
    // Passed on as the last preference. When it is set, a drop on icon 2 fills icons 3 to 6 as
    // well.
    bool m_autoScale;
    bool m_ask;
};

// Every change of a document is announced once, when it is complete, with what it changed;
// a change that changes nothing announces nothing. Each starts from a settled document with a
// picture in every icon, the 512 icon on show, unchanged, after the setup (whose announcements
// do not count).
TEST(Document, EachChangeIsAnnouncedOnceWithWhatItChanged)
{
    const IconSet all = IconSet().set();
    // Sets the four fields most rows need. The others keep their defaults, so a row built this way
    // also expects no near-white picture and no change of the icon on show.
    const auto change = [](IconSet pictures, IconSet masks, bool settings, bool changedMark) {
        DocumentChange c;
        c.pictures = pictures;
        c.masks = masks;
        c.settings = settings;
        c.changedMark = changedMark;
        return c;
    };
    // Takes a pointer to a member, so one helper can set a flag or an icon set and leave
    // everything else at its default.
    const auto only = [](auto member, auto value) {
        DocumentChange c;
        c.*member = value;
        return c;
    };
    SettingsState deeper = MaskSettings::defaults();
    deeper.depth = 2;
    // Declared outside the table so that the directory is still there when the export row runs.
    const TempDir dir;
    struct Case {
        const char* change;
        std::function<void(Document&)> setup; // null: none
        std::function<void(Document&)> act;
        std::optional<DocumentChange> announced; // nothing: no announcement
        bool changed;                            // the changed mark afterwards
    };
    // A new or removed picture announces the same icons for pictures and masks, as the mask
    // depends on the picture. A change of settings names masks but no pictures. Rows that draw or
    // run the background pass first change the settings, so there are masks to compute, and expect
    // that work to be silent.
    const Case cases[] = {
        // Pictures in.
        {"a drop", nullptr,
         [](Document& d) {
             FittingView view(false);
             d.takePicture(2, square(128, 5), PictureInput::Drop, view);
         },
         change(iconsOf({2}), iconsOf({2}), false, true), true},
        {"a drop that fills the smaller icons", nullptr,
         [](Document& d) {
             FittingView view(true);
             d.takePicture(2, square(128, 5), PictureInput::Drop, view);
         },
         change(iconsOf({2, 3, 4, 5, 6}), iconsOf({2, 3, 4, 5, 6}), false, true), true},
        {"a picture file opened from outside", nullptr,
         [](Document& d) {
             FittingView view(false);
             // Unlike a drop, opening from outside replaces the picture without marking the
             // document as changed.
             d.takePicture(2, square(128, 5), PictureInput::OpenDocument, view);
         },
         change(iconsOf({2}), iconsOf({2}), false, false), false},
        {"a picture stored", nullptr,
         [](Document& d) {
             // The view allows auto scaling here, yet only icon 2 is expected: storing a picture
             // does not fill the smaller icons.
             FittingView view(true);
             d.storePicture(2, square(128, 5), view);
         },
         change(iconsOf({2}), iconsOf({2}), false, false), false},
        {"a drop the user cancels", nullptr,
         [](Document& d) {
             FittingView view(false, true);
             d.takePicture(2, square(100, 5), PictureInput::Drop, view);
         },
         std::nullopt, false},
        // Pictures changed and out.
        {"Cut or Clear", nullptr, [](Document& d) { d.clearIcon(3); }, change(iconsOf({3}), iconsOf({3}), false, true),
         true},
        {"Auto Scale", nullptr, [](Document& d) { d.autoScale(4); },
         change(iconsOf({5, 6}), iconsOf({5, 6}), false, true), true},
        {"Reset Image", nullptr, [](Document& d) { d.resetIcon(1); }, change(iconsOf({1}), iconsOf({1}), false, true),
         true},
        {"Reset All Images", nullptr, [](Document& d) { d.resetAllIcons(); }, change(all, all, false, true), true},
        {"the near-white conversion", nullptr, [](Document& d) { d.convertNearWhite(0, 200); },
         change(iconsOf({0}), iconsOf({0}), false, true), true},
        // The settings.
        {"a setting", nullptr, [&](Document& d) { d.changeSettings(deeper); }, change({}, all, true, true), true},
        {"a setting to the value it has", nullptr, [](Document& d) { d.changeSettings(d.settings()); }, std::nullopt,
         false},
        {"a transparency edit begun", nullptr, [](Document& d) { d.beginTransparencyEdit(); }, std::nullopt, false},
        {"a transparency edit moving", [](Document& d) { d.beginTransparencyEdit(); },
         [](Document& d) { d.moveTransparency(70); }, change({}, {}, true, true), true},
        {"a transparency edit committed",
         [](Document& d) {
             // The move has already announced the new setting and the changed mark, before the
             // views are added. What is left for the commit to announce is the masks.
             d.beginTransparencyEdit();
             d.moveTransparency(70);
         },
         [](Document& d) { d.commitTransparencyEdit(); }, change({}, all, false, false), true},
        {"a transparency set from code", nullptr, [](Document& d) { d.moveTransparency(70); },
         change({}, all, true, true), true},
        {"the transparency reset",
         [](Document& d) {
             d.moveTransparency(70);
             // Without this the mark would already be set, and the reset would have no change of
             // it to announce.
             d.markChanged(false);
         },
         [](Document& d) { d.resetTransparency(); }, change({}, all, true, true), true},
        // Undo and the changed mark.
        {"undo",
         [&](Document& d) {
             d.changeSettings(deeper);
             // Clears the mark set by the change above, so that undo turns it on and the
             // announcement includes it.
             d.markChanged(false);
         },
         [](Document& d) { d.undo(); }, change(all, all, true, true), true},
        {"undo without a snapshot", nullptr, [](Document& d) { d.undo(); }, std::nullopt, false},
        {"the changed mark set", nullptr, [](Document& d) { d.markChanged(true); },
         only(&DocumentChange::changedMark, true), true},
        {"the changed mark set again", [](Document& d) { d.markChanged(true); },
         [](Document& d) { d.markChanged(true); }, std::nullopt, true},
        // What the views show.
        {"another icon on show", nullptr, [](Document& d) { d.selectIcon(3); },
         only(&DocumentChange::currentIcon, true), false},
        {"the icon on show chosen again", nullptr, [](Document& d) { d.selectIcon(0); }, std::nullopt, false},
        {"no icon on show", nullptr, [](Document& d) { d.selectIcon(std::nullopt); },
         only(&DocumentChange::currentIcon, true), false},
        {"a near-white picture painted", nullptr, [](Document& d) { d.createFlashImage(3, 200, 0xAF59E4); },
         only(&DocumentChange::nearWhite, iconsOf({3})), false},
        {"a picture drawn", [&](Document& d) { d.changeSettings(deeper); },
         [](Document& d) { d.drawnPicture(0, ImageItem::ImageType::mask); }, std::nullopt, true},
        {"the background pass", [&](Document& d) { d.changeSettings(deeper); },
         [](Document& d) { DocumentPictures::computeMasks(d); }, std::nullopt, true},
        // Files.
        {"a document file loaded", [](Document& d) { d.markChanged(true); },
         [](Document& d) {
             // Only icon 0 gets a picture, but the load replaces the whole content, so all icons
             // are announced. The setup marked the document as changed, which lets the clearing of
             // the mark show in the announcement.
             DocumentContent content;
             content.pictures[0] = square(512, 9);
             content.settings = {false, 0, 3, 20};
             d.load(content);
         },
         change(all, all, true, true), false},
        {"saved and exported", nullptr,
         [&](Document& d) {
             ASSERT_TRUE(d.saveFile((dir.path / "doc.qlr").string(), "1.0", (dir.path / "thumbnails").string()));
             ASSERT_TRUE(d.exportICO((dir.path / "doc.ico").string()));
             ASSERT_TRUE(d.exportICNS((dir.path / "doc.icns").string()));
             ASSERT_TRUE(d.exportImage(0, (dir.path / "doc.png").string()));
             ASSERT_TRUE(d.exportAllImages(dir.path.string(), "all", [](const std::string&) { return std::nullopt; }));
         },
         std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Document document;
        fillAndSettle(document);
        document.selectIcon(0);
        if (c.setup)
            c.setup(document);
        // Added after the setup, so its announcements are not recorded. Two views check that each
        // observer gets the same announcement.
        Recorder views[2];
        for (Recorder& view : views)
            document.addObserver(view);
        c.act(document);
        // Holds one announcement or none. Comparing whole vectors makes a second or a split
        // announcement fail as well.
        const std::vector<DocumentChange> expected = c.announced ? std::vector<DocumentChange>{*c.announced}
                                                                 : std::vector<DocumentChange>{};
        for (const Recorder& view : views)
            EXPECT_EQ(view.changes, expected);
        EXPECT_EQ(document.isChanged(), c.changed);
    }
}

TEST(Document, AViewThatLeavesIsToldNothingMore)
{
    Document document;
    Recorder stays, leaves;
    document.addObserver(stays);
    document.addObserver(leaves);
    // With a double entry this view would have two records after the next change, and a single
    // removal might leave one entry behind.
    document.addObserver(leaves); // once only
    document.markChanged(true);
    document.removeObserver(leaves);
    document.markChanged(false);
    // The view that stays hears both changes of the mark, the one that left only the first.
    EXPECT_EQ(stays.changes.size(), 2u);
    EXPECT_EQ(leaves.changes.size(), 1u);
}

TEST(Document, TheBackgroundPassComputesOneIconAStepLargestFirst)
{
    Document document;
    for (std::size_t i = 0; i < IconSizes.size(); ++i)
        put(document, i, square(IconSizes[i]));
    for (int step = 1; step <= 7; ++step) {
        // True means that more icons are waiting. Steps 1 to 6 return true, and step 7 computes
        // the last icon and returns false.
        EXPECT_EQ(document.updateNextIcon(), step < 7) << step;
        // After step n exactly the icons 0 to n - 1 have a mask: after step 3 these are icons 0, 1
        // and 2. Looking at all seven each time also catches a step that computes more than one.
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(document.icon(i).mask() != nullptr, static_cast<int>(i) < step) << step << " " << i;
    }
    // After the last icon the index is back at the first, where the next pass begins.
    EXPECT_EQ(document.updateIndex(), 0);
}

} // namespace
