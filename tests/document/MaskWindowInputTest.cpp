/*
 * Drives a mask window through drops, pastes, imports and image commands, then checks what became
 * of its icons, undo steps, change mark, beeps and messages. Tests with many variants keep them in
 * a table whose rows pair an input or action with the expected outcome, and open a fresh window
 * for each row. Dialogs are not worked by hand: a test queues its answers in an Answers object
 * first, then acts, and afterwards asks that object what was shown. Preferences and the clipboard
 * are shared beyond one window, so tests that depend on them set them before acting. The helpers
 * at the top build the pictures, files and MIME data that are fed in.
 */
#include "DocumentTestHost.h"
#include "EditTestSupport.h"

#include "canvas/IconCanvas.h"
#include "document/ImportWindow.h"
#include "platform/gui/MenuBar.h"
#include "platform/gui/PictureFile.h"
#include "platform/gui/PictureImage.h"
#include "platform/pixels/PngCodec.h"
#include "shell/MaskMenuBar.h"
#include "support/PixelArt.h"
#include "support/WatchedPipe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using DocumentTests::Answers;
using DocumentTests::canvas;
using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::drop;
using DocumentTests::PreferenceReset;
using DocumentTests::prefs;
using DocumentTests::put;
using DocumentTests::Window;

// A picture file of w x h in one colour.
QString writePicture(const QTemporaryDir& dir, const QString& name, int w, int h, QRgb color = 0xFF000000)
{
    // Format_RGB32 has no alpha channel, so the file brings no transparency into the tests.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed save is recorded
    // and the path is returned all the same.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// Writes the bytes as they are, so the name can promise a format that the content does not keep.
// The QFile closes as the function returns, which flushes the data before the caller uses the
// path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Copies the bytes, so the result stays valid after a temporary such as the return value of
// Png::encode is gone.
QByteArray asQBytes(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

std::unique_ptr<QMimeData> imageData(const Picture& picture)
{
    // The picture travels as a QImage inside the MIME data, not as encoded bytes, so damaged
    // encodings have to be offered through setData instead.
    auto data = std::make_unique<QMimeData>();
    data->setImageData(Gui::toQImage(picture));
    return data;
}

std::unique_ptr<QMimeData> fileData(const QStringList& paths)
{
    // The paths are not checked here, which lets a test offer a file that does not exist. Their
    // order is kept, and that matters because the window looks at the first one.
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// The Import dialog's answer: its boxes as given, then Import; or Cancel.
std::function<void(QDialog&)> importWith(bool scale, bool centre, bool autoScale)
{
    // Captures by value, because the answer runs later, when the dialog opens and importWith has
    // long returned.
    return [=](QDialog& shown) {
        // The cast is unchecked, so this answer may only be queued where the next modal dialog is
        // the Import dialog.
        auto& dialog = static_cast<ImportWindow&>(shown);
        dialog.ScaleCheckbox()->setChecked(scale);
        dialog.CenterCheckbox()->setChecked(centre);
        dialog.AutoScaleCheckbox()->setChecked(autoScale);
        // The click comes last, since it accepts the boxes as they stand at that moment.
        dialog.ImportButton()->click();
    };
}
void cancelImport(QDialog& shown)
{
    static_cast<ImportWindow&>(shown).CancelButton()->click();
}

// One setting of the four preferences that decide how a picture of the wrong size is fitted. The
// rows fill it by position: ask, scale, centre, auto scale. Scale with centre keeps the
// proportions and leaves margins, scale alone stretches to the full icon, centre alone crops what
// sticks out, and neither puts the picture unscaled in the top left corner. An empty {} asks, with
// scale and centre on and auto scale off.
struct Fitting {
    bool alwaysAsk = true, scale = true, centre = true, autoScale = false;
    void apply() const
    {
        prefs().setOversizeAlwaysAskPref(alwaysAsk);
        prefs().setOversizeScaleImagePref(scale);
        prefs().setOversizeCenterImagePref(centre);
        prefs().setAutoScalePref(autoScale);
    }
};

// Calls setIconImage directly, without a drop or paste around it. It returns an empty optional
// when the user cancels; otherwise the value tells the caller whether the smaller icons should be
// filled too. The call itself leaves those icons, the undo stack and the change mark alone.
TEST(MaskWindowInput, FittingAsksOrFollowsThePreferences)
{
    // A black 100 x 50 picture; where its margins fall tells how it was fitted.
    const auto wide = [] { return Picture::create(100, 50, Black); };
    struct Case {
        const char* what;
        Fitting fitting;
        int icon; // index of the current icon
        std::function<PicturePtr()> source;
        std::function<void(QDialog&)> answer; // null: no dialog expected
        bool stored;
        bool autoScale;
        std::function<void(const Picture&)> check;
    };
    // The first row has asking switched on and yet expects no dialog: a picture of exactly the
    // icon's size skips the question, and the Auto scale preference is then followed directly.
    const Case cases[] = {
        {"right size: taken as it is",
         {true, false, false, true},
         2,
         [] { return Picture::create(128, 128, Black); },
         nullptr,
         true,
         true,
         [](const Picture& p) { EXPECT_EQ(PixelArt::count(p, White), 0); }},
        {"right size, its transparency flattened over white",
         {},
         2,
         [] {
             // White in the mask stands for transparent, so just the corner pixel should turn
             // white in the stored picture while its neighbour stays black. The mask itself must
             // be gone afterwards.
             auto p = Picture::create(128, 128, Black);
             p->ensureMask()->setPixel(0, 0, White);
             return p;
         },
         nullptr,
         true,
         false,
         [](const Picture& p) {
             EXPECT_EQ(p.pixel(0, 0), White);
             EXPECT_EQ(p.pixel(1, 0), Black);
             EXPECT_EQ(p.mask(), nullptr);
         }},
        {"asked, Import scaled and centred, Auto scale ticked",
         {},
         2,
         wide,
         importWith(true, true, true),
         true,
         true,
         [](const Picture& p) {
             // Scaled by 1.28, the 100 x 50 picture becomes 128 x 64, which leaves 64 rows to
             // share: white in rows 0 to 31, black in rows 32 to 95, white from row 96 on. The
             // four pixels sit on both sides of these edges.
             EXPECT_EQ(p.pixel(64, 31), White);
             EXPECT_EQ(p.pixel(64, 32), Black);
             EXPECT_EQ(p.pixel(127, 95), Black);
             EXPECT_EQ(p.pixel(64, 96), White);
         }},
        {"asked, Import with every box unticked",
         {true, true, true, true},
         2,
         wide,
         importWith(false, false, false),
         true,
         false,
         [](const Picture& p) {
             // Neither scaled nor centred, the picture covers columns 0 to 99 and rows 0 to 49, so
             // (99, 49) is its last black pixel and the next column and row are white. The boxes
             // override the preferences, which are all on in this row.
             EXPECT_EQ(p.pixel(99, 49), Black);
             EXPECT_EQ(p.pixel(100, 0), White);
             EXPECT_EQ(p.pixel(0, 50), White);
         }},
        {"asked, Cancel", {true, true, true, true}, 2, wide, cancelImport, false, false, nullptr},
        {"not asked, stretched, 128 icon takes Auto scale",
         {false, true, false, true},
         2,
         wide,
         nullptr,
         true,
         true,
         [](const Picture& p) { EXPECT_EQ(PixelArt::count(p, White), 0); }},
        {"not asked, centred, 48 icon never auto scales",
         {false, false, true, true},
         3,
         wide,
         nullptr,
         true,
         false,
         [](const Picture& p) { EXPECT_EQ(PixelArt::count(p, White), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceReset reset;
        Answers answers;
        c.fitting.apply();
        // An answer is queued just for rows that expect a dialog; a row without one must get
        // through with no question at all.
        if (c.answer)
            answers->answerModal(c.answer);
        Window window;
        // The icon has to be chosen before the picture is set, because setIconImage works on the
        // current icon and compares the picture with its size.
        control<QComboBox>(*window, "SizePopup")->setCurrentIndex(c.icon);
        const PicturePtr source = c.source();
        const std::optional<bool> autoScale = window->setIconImage(source);
        EXPECT_EQ(autoScale.has_value(), c.stored);
        // An empty optional counts as false here; the line above has already told a cancel apart
        // from a stored picture without auto scale.
        EXPECT_EQ(autoScale.value_or(false), c.autoScale);
        EXPECT_EQ(answers->questions(Gui::DialogKind::Modal).size(), c.answer ? 1u : 0u);
        EXPECT_EQ(answers->beeps(), c.answer ? 1 : 0);
        EXPECT_EQ(answers->pendingAnswers(), 0);
        const ImageItem& icon = *canvas(*window)->currentIcon();
        EXPECT_EQ(icon.hasData(), c.stored);
        if (c.stored) {
            // However the picture was fitted, what is stored has exactly the icon's own size.
            EXPECT_EQ(icon.image()->width(), icon.width());
            EXPECT_EQ(icon.image()->height(), icon.height());
            // The Cancel row has no check function, so this call must stay inside the branch for
            // stored pictures.
            c.check(*icon.image());
        }
        // No snapshot, no change mark, no other icon touched.
        EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
        EXPECT_FALSE(window->ContentsChanged());
        // Holds for an auto scale result of true as well: the flag is reported, but no other icon
        // is filled at this point.
        for (const ImageItem& item : document(*window).icons())
            EXPECT_EQ(item.hasData(), &item == &icon && c.stored);
    }
}

// What every entry of a picture does to a window whose 512 icon shows a second picture over
// its first and whose 48 icon holds one too.
TEST(MaskWindowInput, EachEntryWithItsSnapshotChangeMarkAndIcons)
{
    QTemporaryDir dir;
    // Blue, while the picture data in the rows is green, so the centre pixel also shows which
    // source was used.
    const QString pictureFile = writePicture(dir, "wide.png", 100, 50, 0xFF0000FF);
    struct Case {
        const char* what;
        std::function<void(MaskWindow&, Answers&)> act;
        int undoSteps; // afterwards, from none
        bool changed;
        std::vector<int> iconsChanged;
        std::optional<Color> iconZeroCentre; // the 512 icon's middle pixel afterwards
        Fitting fitting = {false, true, true, false};
    };
    // Icons run from large to small: 0 is 512, 1 is 256, 2 is 128, 3 is 48, 4 is 32, 5 is 24 and 6
    // is 16. Auto scale from the 512 icon fills the rest, replacing the picture that the 48 icon
    // already holds.
    const std::vector<int> smaller{1, 2, 3, 4, 5, 6};
    const Case cases[] = {
        {"drop of picture data",
         [](MaskWindow& w, Answers&) { drop(w, *imageData(*Picture::create(100, 50, 0x00FF00))); },
         1,
         true,
         {0},
         0x00FF00},
        {"drop of a picture file",
         [&](MaskWindow& w, Answers&) { drop(w, *fileData({pictureFile})); },
         1,
         true,
         {0},
         0x0000FF},
        {"drop cancelled in the Import dialog",
         [](MaskWindow& w, Answers& a) {
             // The answer must be queued before the drop, since the dialog opens and is answered
             // inside the drop call.
             a->answerModal(cancelImport);
             drop(w, *imageData(*Picture::create(100, 50, 0x00FF00)));
         },
         0,
         false,
         {},
         0x808080,
         {true, true, true, false}},
        {"drop with Auto scale ticked, preference off",
         [](MaskWindow& w, Answers& a) {
             // The box ticked in the dialog wins over the preference. Seven icons change, yet a
             // single undo step covers them.
             a->answerModal(importWith(true, true, true));
             drop(w, *imageData(*Picture::create(100, 50, 0x00FF00)));
         },
         1,
         true,
         {0, 1, 2, 3, 4, 5, 6},
         0x00FF00,
         {true, true, true, false}},
        {"paste",
         [](MaskWindow& w, Answers&) {
             QGuiApplication::clipboard()->setImage(Gui::toQImage(*Picture::create(100, 50, 0x00FF00)));
             w._EditPaste_Action();
         },
         1,
         true,
         {0},
         0x00FF00},
        {"paste cancelled in the Import dialog",
         [](MaskWindow& w, Answers& a) {
             a->answerModal(cancelImport);
             QGuiApplication::clipboard()->setImage(Gui::toQImage(*Picture::create(100, 50, 0x00FF00)));
             w._EditPaste_Action();
         },
         0,
         false,
         {},
         0x808080,
         {true, true, true, false}},
        {"import",
         [&](MaskWindow& w, Answers& a) {
             a->answerOpenFile(pictureFile);
             // Import is expected to set the change mark without adding an undo step, unlike drop
             // and paste.
             w._FileImport_Action();
         },
         0,
         true,
         {0},
         0x0000FF},
        {"import, file dialog cancelled",
         [](MaskWindow& w, Answers& a) {
             a->answerOpenFile({});
             w._FileImport_Action();
         },
         0,
         false,
         {},
         0x808080},
        {"cut", [](MaskWindow& w, Answers&) { w._EditCut_Action(); }, 1, true, {0}, std::nullopt},
        {"clear", [](MaskWindow& w, Answers&) { w._EditClear_Action(); }, 1, true, {0}, std::nullopt},
        {"auto scale",
         [](MaskWindow& w, Answers& a) {
             a->answerMessage(Gui::MessageButton::Action);
             w._ImageAutoScale_Action();
         },
         1, true, smaller, 0x808080},
        {"auto scale cancelled",
         [](MaskWindow& w, Answers& a) {
             a->answerMessage(Gui::MessageButton::Cancel);
             w._ImageAutoScale_Action();
         },
         0,
         false,
         {},
         0x808080},
        {"auto scale from the 48 icon",
         [](MaskWindow& w, Answers& a) {
             // With the 48 icon current, the smaller icons 4, 5 and 6 are filled and the larger
             // ones stay as they were.
             control<QComboBox>(w, "SizePopup")->setCurrentIndex(3);
             a->answerMessage(Gui::MessageButton::Action);
             w._ImageAutoScale_Action();
         },
         1,
         true,
         {4, 5, 6},
         0x808080},
        {"reset image",
         [](MaskWindow& w, Answers& a) {
             a->answerMessage(Gui::MessageButton::Action);
             w._ImageResetImage_Action();
         },
         0,
         true,
         {0},
         0xFF0000},
        {"reset all images",
         [](MaskWindow& w, Answers& a) {
             a->answerMessage(Gui::MessageButton::Action);
             // The 48 icon keeps its picture, because that one came through put and there is no
             // first picture to go back to.
             w._ImageResetAllImages_Action();
         },
         0,
         true,
         {0},
         0xFF0000},
        {"undo of a clear",
         [](MaskWindow& w, Answers&) {
             w._EditClear_Action();
             // Clearing the mark after the cut-out step shows that the undo itself sets it again.
             // The step count stays at 1 after the undo, and no icon differs from its starting
             // state.
             document(w).markChanged(false);
             w._EditUndo_Action();
         },
         1,
         true,
         {},
         0x808080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceReset reset;
        // Locals are destroyed in reverse order, so the window goes first, while the answers and
        // the preference guard still exist.
        Answers answers;
        c.fitting.apply();
        Window window;
        // The size fits exactly, so no dialog opens even in the rows that have asking switched on.
        // This red picture is the one that the reset commands bring back.
        window->setIconImage(DocumentTests::shapePicture(512, 512, 0xFF0000));
        // put shows the grey picture without making it the one to reset to. A centre of 0x808080
        // afterwards therefore means untouched, and 0xFF0000 means reset.
        put(*window, 0, Picture::create(512, 512, 0x808080));
        put(*window, 3, DocumentTests::shapePicture(48, 48));
        std::vector<PicturePtr> before;
        // Cloned, so that a command that changes a picture in place cannot change the copy it is
        // compared with.
        for (const ImageItem& item : document(*window).icons())
            before.push_back(item.image() ? item.image()->clone() : nullptr);
        // The setup must leave no change mark and no undo step, or the expected values below would
        // not measure the action alone.
        ASSERT_FALSE(window->ContentsChanged());
        ASSERT_EQ(document(*window).undoStack().count(), 0);

        c.act(*window.w, answers);
        EXPECT_EQ(document(*window).undoStack().count(), c.undoSteps);
        EXPECT_EQ(window->ContentsChanged(), c.changed);
        // Together these two lines pin the dialogs down: each queued answer was used, and no
        // question came up without one.
        EXPECT_EQ(answers->pendingAnswers(), 0);
        EXPECT_EQ(answers->unansweredQuestions(), 0);
        // Cancelled and failed paths have to restore the cursor too.
        EXPECT_FALSE(Gui::WaitCursor::isSet());
        std::vector<int> changedIcons;
        for (int i = 0; i < 7; ++i) {
            const PicturePtr& now = document(*window).icons()[static_cast<std::size_t>(i)].image();
            const PicturePtr& was = before[static_cast<std::size_t>(i)];
            // An icon that gained or lost its picture counts as changed; two pictures are compared
            // by content, and two empty icons are equal.
            if ((now == nullptr) != (was == nullptr) || (now && !(*now == *was)))
                changedIcons.push_back(i);
        }
        EXPECT_EQ(changedIcons, c.iconsChanged);
        const ImageItem& icon = document(*window).icons()[0];
        // An ASSERT, since the pixel check below would otherwise read through a missing picture.
        ASSERT_EQ(icon.hasData(), c.iconZeroCentre.has_value());
        if (c.iconZeroCentre) {
            // The 100 x 50 picture scales to 512 x 256 and fills rows 128 to 383, so the middle
            // pixel lies inside it and not in a white margin.
            EXPECT_EQ(icon.image()->pixel(256, 256), *c.iconZeroCentre);
        }
    }
}

// Sorts the failures into three kinds: a beep for something that is no usable picture, a message
// for a file that looks like one but cannot be read, and silence for a drag that the canvas does
// not accept.
TEST(MaskWindowInput, DropsThatBringNoPictureChangeNothing)
{
    QTemporaryDir dir;
    const QString text = writeFile(dir, "notes.txt", "plain words");
    const QString damaged = writeFile(dir, "damaged.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    const QString picture = writePicture(dir, "good.png", 512, 512, 0xFF00FF00);
    // Opening a named pipe for reading can wait forever for a writer, so the window has to find
    // out what kind of file it is before reading. The pipe's name ends in .png so that the name
    // alone does not rule it out.
    const WatchedPipe pipe(dir.filePath("pipe.png").toStdString());
    ASSERT_TRUE(pipe.made());
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QMimeData>()> data;
        int beeps;
        QString error; // the explanation of "Unable to open the file."; empty: no message
    };
    // The second row has a good picture behind the text file and still beeps: the window does not
    // search the list for something it can use.
    const Case cases[] = {
        {"a file that is no picture", [&] { return fileData({text}); }, 1, {}},
        {"a file that is no picture, before a picture",
         [&] {
             return fileData({text, picture});
         },
         1,
         {}},
        {"a missing file", [&] { return fileData({dir.filePath("missing.png")}); }, 0,
         QStringLiteral("\u201Cmissing.png\u201D could not be found.")},
        {"a named pipe", [&] { return fileData({dir.filePath("pipe.png")}); }, 0,
         QStringLiteral("\u201Cpipe.png\u201D is a named pipe, not a regular file.")},
        {"a damaged picture file", [&] { return fileData({damaged}); }, 0,
         QStringLiteral("\u201Cdamaged.png\u201D is damaged or incomplete.")},
        // The canvas does not even take the drag.
        {"text alone",
         [] {
             auto data = std::make_unique<QMimeData>();
             data->setText("words");
             return data;
         },
         0,
         {}},
        {"a web address",
         [] {
             auto data = std::make_unique<QMimeData>();
             data->setUrls({QUrl("https://example.org/picture.png")});
             return data;
         },
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answers answers;
        Window window;
        // The MIME data is a temporary that dies when this statement ends, so nothing checked
        // below may still depend on it.
        drop(*window.w, *c.data());
        EXPECT_EQ(answers->beeps(), c.beeps);
        const auto messages = answers->questions(Gui::DialogKind::Message);
        // Stops the test on a wrong count, because messages[0] is read next.
        ASSERT_EQ(messages.size(), c.error.isEmpty() ? 0u : 1u);
        if (!c.error.isEmpty()) {
            EXPECT_EQ(messages[0].message.message, "Unable to open the file.");
            EXPECT_EQ(messages[0].message.explanation, c.error);
        }
        EXPECT_FALSE(document(*window).hasIcons());
        EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
        EXPECT_FALSE(window->ContentsChanged());
        EXPECT_FALSE(Gui::WaitCursor::isSet());
    }
    // Checked once after the loop, as it covers the reads of all the rows.
    EXPECT_FALSE(pipe.blockedAReader());

    // The canvas's own icon dragged out and dropped back.
    Answers answers;
    Window window;
    canvas(*window)->setIgnoreDrop(true);
    drop(*window.w, *fileData({picture}));
    // Must be switched back, or the last drop of this test on the same window would be ignored as
    // well.
    canvas(*window)->setIgnoreDrop(false);
    EXPECT_FALSE(document(*window).hasIcons());
    EXPECT_EQ(answers->beeps(), 0);

    // Of several files only the first counts.
    drop(*window.w, *fileData({picture, text}));
    // The mirror image of the row with the text file in front: here the picture comes first, so it
    // is taken and the text file causes no beep. At 512 x 512 it fits the icon and needs no
    // dialog.
    EXPECT_TRUE(document(*window).icons()[0].hasData());
    EXPECT_EQ(answers->beeps(), 0);
}

// No drop can end the program, whatever types and bytes it offers: what brings nothing usable
// beeps, and a picture that cannot be read says why. Picture data comes before a file, and
// data that holds nothing leaves the file to be taken.
TEST(MaskWindowInput, NoDropEndsTheProgramWhateverItOffers)
{
    QTemporaryDir dir;
    const QString picture = writePicture(dir, "good.png", 512, 512, 0xFF00FF00);
    const auto offering = [](std::vector<std::pair<QString, QByteArray>> types) {
        // Keeps its own copy of the list, since the parameter is gone when the returned function
        // runs, and builds new MIME data on each call.
        return [types] {
            auto data = std::make_unique<QMimeData>();
            for (const auto& [type, bytes] : types)
                data->setData(type, bytes);
            return data;
        };
    };
    const QString uriList = QStringLiteral("text/uri-list");
    // Lines of a text/uri-list end in CR LF.
    const QByteArray pictureUri = QUrl::fromLocalFile(picture).toEncoded() + "\r\n";
    const QByteArray damagedPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x');
    const QString damaged = QStringLiteral("The picture is damaged or incomplete.");
    struct Case {
        QString what;
        std::function<std::unique_ptr<QMimeData>()> data;
        int beeps;
        QString message; // empty: none
        QString explanation;
        bool taken = false;
    };
    // The rows with two types fix the order of preference. Empty PNG data is passed over and the
    // file behind it is taken, but damaged PNG data ends in a message without falling back to the
    // file. Data under PictureMimeType is tried before the PNG data, so the bad GIF is reported
    // although a good PNG lies beside it.
    std::vector<Case> cases = {
        {"an empty URL list", offering({{uriList, {}}}), 1, {}, {}},
        {"a URL list of only a comment", offering({{uriList, "# nothing here\r\n"}}), 1, {}, {}},
        {"a URL list of bytes that are no text", offering({{uriList, QByteArray("\0\xff\xfe\x01", 4)}}), 1, {}, {}},
        {"a file that is gone", offering({{uriList, QUrl::fromLocalFile(dir.filePath("gone.png")).toEncoded()}}), 0,
         "Unable to open the file.", "\u201Cgone.png\u201D could not be found."},
        {"empty PNG data and a picture file", offering({{"image/png", {}}, {uriList, pictureUri}}), 0, {}, {}, true},
        {"damaged PNG data and a picture file", offering({{"image/png", damagedPng}, {uriList, pictureUri}}), 0,
         "Unable to open the picture.", damaged},
        {"PNG data, and a GIF under the program's own type",
         offering({{"image/png", asQBytes(Png::encode(*Picture::create(4, 4, 0xFF0000)))},
                   {QLatin1String(PictureMimeType), "GIF89a\1\0\1\0\0\0\0;"}}),
         0, "Unable to open the picture.", damaged},
        {"every picture type at once, all empty",
         [] {
             auto data = std::make_unique<QMimeData>();
             for (const QByteArray& type : QImageReader::supportedMimeTypes())
                 data->setData(QString::fromLatin1(type), {});
             data->setData(QLatin1String(PictureMimeType), {});
             return data;
         },
         1,
         {},
         {}},
    };
    // Empty and huge data under each type of picture that the program takes.
    QStringList types{QLatin1String(PictureMimeType)};
    // The list comes from the image plugins that Qt finds at run time, so the number of rows can
    // differ between machines.
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types << QString::fromLatin1(type);
    // 32 << 20 is 33,554,432 bytes. QByteArray shares its data between copies, so the many rows
    // that hold this value do not each take up that much memory.
    const QByteArray huge(32 << 20, '\0');
    for (const QString& type : types) {
        cases.push_back({"empty " + type, offering({{type, {}}}), 1, {}, {}});
        cases.push_back(
            {"32 MB of zeros as " + type, offering({{type, huge}}), 0, "Unable to open the picture.", damaged});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        PreferenceReset reset;
        // With asking off, data that unexpectedly decodes to a picture of another size would be
        // stored and fail the check on the icon, with no Import dialog in between.
        Fitting{false, true, true, false}.apply();
        Answers answers;
        Window window;
        drop(*window.w, *c.data());
        EXPECT_EQ(answers->beeps(), c.beeps);
        const auto messages = answers->questions(Gui::DialogKind::Message);
        ASSERT_EQ(messages.size(), c.message.isEmpty() ? 0u : 1u);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(messages[0].message.message, c.message);
            EXPECT_EQ(messages[0].message.explanation, c.explanation);
        }
        // The same flag serves for both lines: a drop that was not taken must leave neither a
        // picture nor a change mark.
        EXPECT_EQ(document(*window).icons()[0].hasData(), c.taken);
        EXPECT_EQ(window->ContentsChanged(), c.taken);
        EXPECT_FALSE(Gui::WaitCursor::isSet());
    }
}

// No paste can end the program either: copied data of a picture type that holds nothing, or
// bytes that are no picture, says why and changes nothing.
TEST(MaskWindowInput, NoPasteEndsTheProgramWhateverTheClipboardHolds)
{
    QStringList types{QLatin1String(PictureMimeType)};
    for (const QByteArray& type : QImageReader::supportedMimeTypes())
        types << QString::fromLatin1(type);
    const QByteArray huge(32 << 20, '\0');
    struct Case {
        QString what;
        std::vector<std::pair<QString, QByteArray>> types;
        QString explanation; // of "Unable to paste the picture."
    };
    // As with drops, the program's own type is read first and its failure is final; the good PNG
    // data is not used instead.
    std::vector<Case> cases{
        {"a GIF under the program's own type, PNG data beside it",
         {{QLatin1String(PictureMimeType), "GIF89a\1\0\1\0\0\0\0;"},
          {"image/png", asQBytes(Png::encode(*Picture::create(4, 4, 0xFF0000)))}},
         "The picture is damaged or incomplete."},
    };
    for (const QString& type : types) {
        // Empty data brings a message here, whereas the same data in a drop just beeps.
        cases.push_back({"empty " + type, {{type, {}}}, "The picture is empty."});
        cases.push_back({"32 MB of zeros as " + type, {{type, huge}}, "The picture is damaged or incomplete."});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        Answers answers;
        Window window;
        // Not deleted here, because setMimeData hands the object over to the clipboard.
        auto* data = new QMimeData;
        for (const auto& [type, bytes] : c.types)
            data->setData(type, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        // The command returns true although the paste failed: it has dealt with the request by
        // showing the message.
        EXPECT_TRUE(window->_EditPaste_Action());
        const auto messages = answers->questions(Gui::DialogKind::Message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message.message, "Unable to paste the picture.");
        EXPECT_EQ(messages[0].message.explanation, c.explanation);
        EXPECT_FALSE(document(*window).hasIcons());
        EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
    }
    // The clipboard belongs to the application and outlives this test, so the last 32 MB row is
    // not left behind in it.
    QGuiApplication::clipboard()->clear();
}

// A file picked in the dialog gets a message even when it is plain text, where a drop of such a
// file only beeps. The pipe and the folder are named by their kind, and none of the three may
// leave a picture or a change mark.
TEST(MaskWindowInput, ImportOfAFileThatIsNoPictureSaysSo)
{
    QTemporaryDir dir;
    // The name looks like an icon file, so the refusal has to come from the kind of file and not
    // from its ending.
    const WatchedPipe pipe(dir.filePath("icon.ico").toStdString());
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Pictures"));
    const std::pair<QString, QString> cases[] = {
        {writeFile(dir, "notes.txt", "plain words"), "\u201Cnotes.txt\u201D is not a picture."},
        {pipe.path().c_str(), "\u201Cicon.ico\u201D is a named pipe, not a regular file."},
        {dir.filePath("Pictures"), "\u201CPictures\u201D is a folder, not a regular file."},
    };
    for (const auto& [file, explanation] : cases) {
        SCOPED_TRACE(file.toStdString());
        Answers answers;
        Window window;
        answers->answerOpenFile(file);
        EXPECT_TRUE(window->_FileImport_Action());
        const auto messages = answers->questions(Gui::DialogKind::Message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message.title, "Error");
        EXPECT_EQ(messages[0].message.message, "Unable to open the file.");
        EXPECT_EQ(messages[0].message.explanation, explanation);
        EXPECT_FALSE(document(*window).hasIcons());
        EXPECT_FALSE(window->ContentsChanged());
    }
    EXPECT_FALSE(pipe.blockedAReader());
}

// Runs the commands while the current icon, the 512 one, is empty. They must return true and yet
// ask nothing, record nothing and leave the clipboard as it is.
TEST(MaskWindowInput, CommandsOnTheCurrentIconDoNothingWithoutAPicture)
{
    const std::pair<const char*, std::function<bool(MaskWindow&)>> commands[] = {
        {"cut", [](MaskWindow& w) { return w._EditCut_Action(); }},
        {"clear", [](MaskWindow& w) { return w._EditClear_Action(); }},
        {"auto scale", [](MaskWindow& w) { return w._ImageAutoScale_Action(); }},
        {"reset image", [](MaskWindow& w) { return w._ImageResetImage_Action(); }},
        {"copy image and mask", [](MaskWindow& w) { return w._CopyImageandMask_Action(); }},
        {"copy image", [](MaskWindow& w) { return w._CopyImage_Action(); }},
        {"copy mask", [](MaskWindow& w) { return w._CopyMask_Action(); }},
    };
    for (const auto& [what, command] : commands) {
        SCOPED_TRACE(what);
        Answers answers;
        // Queued in case a command asks after all: the question would then be answered and show up
        // in the list that is expected to be empty.
        answers->answerMessage(Gui::MessageButton::Action);
        Window window;
        // Makes sure that the commands look at the current icon and not at whether the window
        // holds a picture somewhere.
        put(*window, 1, DocumentTests::shapePicture(256, 256)); // another icon holds one
        // Cut and the three copy commands could overwrite the clipboard with nothing; this text
        // shows that they did not touch it.
        QGuiApplication::clipboard()->setText("kept");
        EXPECT_TRUE(command(*window.w));
        EXPECT_TRUE(answers->questions().empty());
        EXPECT_FALSE(document(*window).undoStack().isUndoAvailable());
        EXPECT_FALSE(window->ContentsChanged());
        EXPECT_TRUE(document(*window).icons()[1].hasData());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    }
}

// Auto scale is on in each row, so the count shows when it is held back: a picture of the wrong
// size on the 48 icon fills that icon alone, while one of the right size goes on to 32, 24 and 16,
// which makes four.
TEST(MaskWindowInput, WithoutAskingOnlyIconsFrom128UpAutoScaleAWrongSize)
{
    struct Case {
        int icon;
        int w;
        int filled; // icons holding a picture afterwards
    };
    const Case cases[] = {
        {3, 100, 1}, // 48: only itself
        {2, 100, 5}, // 128: itself, 48, 32, 24 and 16
        {3, 48, 4},  // the right size fills the smaller icons on any icon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        PreferenceReset reset;
        Fitting{false, true, true, true}.apply();
        Answers answers;
        Window window;
        control<QComboBox>(*window, "SizePopup")->setCurrentIndex(c.icon);
        drop(*window.w, *imageData(*Picture::create(c.w, c.w, 0x00FF00)));
        // hasData is a bool and adds 0 or 1 per icon.
        int filled = 0;
        for (const ImageItem& item : document(*window).icons())
            filled += item.hasData();
        EXPECT_EQ(filled, c.filled);
        // Indexes below the current one are the larger icons, which auto scale must not fill from
        // a smaller picture.
        for (int i = 0; i < c.icon; ++i)
            EXPECT_FALSE(document(*window).icons()[static_cast<std::size_t>(i)].hasData());
    }
}

// The undo step is recorded although no icon is smaller than the 16 one, so the stack grows by one
// while the change mark stays off.
TEST(MaskWindowInput, AutoScaleOnTheSmallestIconSnapshotsButChangesNothing)
{
    PreferenceReset reset;
    prefs().setBypassAutoScalingPref(true); // no question
    Answers answers;
    Window window;
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(6);
    put(*window, 6, DocumentTests::shapePicture(16, 16));
    EXPECT_TRUE(window->_ImageAutoScale_Action());
    EXPECT_TRUE(answers->questions().empty());
    EXPECT_EQ(document(*window).undoStack().count(), 1);
    EXPECT_FALSE(window->ContentsChanged());
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(document(*window).icons()[static_cast<std::size_t>(i)].hasData());
}

// Follows which picture a reset returns to. Red is dropped and cut, green is dropped, and blue is
// then laid over it with put, which does not count as a new original; the reset must give green,
// neither the older red nor the blue on show.
TEST(MaskWindowInput, ResetBringsBackThePictureStoredAfterACut)
{
    PreferenceReset reset;
    Fitting{false, true, true, false}.apply();
    Answers answers;
    Window window;
    drop(*window.w, *imageData(*Picture::create(512, 512, 0xFF0000)));
    window->_EditCut_Action();
    drop(*window.w, *imageData(*Picture::create(512, 512, 0x00FF00)));
    put(*window, 0, Picture::create(512, 512, 0x0000FF));
    // Queued after the drops, which fit exactly and ask nothing, so the answer goes to the reset
    // question.
    answers->answerMessage(Gui::MessageButton::Action);
    window->_ImageResetImage_Action();
    EXPECT_EQ(document(*window).icons()[0].image()->pixel(0, 0), 0x00FF00u);
    const auto asked = answers->questions(Gui::DialogKind::Message);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message.message, "Are you sure want to reset the image?");
    EXPECT_EQ(asked[0].message.actionCaption, "Reset");
}

} // namespace
