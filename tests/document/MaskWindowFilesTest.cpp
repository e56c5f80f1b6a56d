// What the document window does around its files: the dialogs that ask for them, the messages
// that say what failed, and the window's file, title and changed state. What the files hold and
// why a file fails are the document's (tests/model/DocumentFilesTest.cpp).
#include "DocumentTestHost.h"
#include "WindowFixture.h"

#include "canvas/IconCanvas.h"
#include "document/ExportImagesWindow.h"
#include "document/MaskWindow.h"
#include "files/QuillaryFile.h"
#include "platform/gui/AnsweringDialogs.h"
#include "platform/pixels/PngCodec.h"
#include "platform/storage/AtomicFile.h"
#include "shell/AuxMisc.h"
#include "shell/FileTypes.h"
#include "shell/MaskMenuBar.h"
#include "support/FileSizeLimit.h"
#include "support/PatternPictures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace {

using DocumentTests::control;
using DocumentTests::document;
using DocumentTests::put;
using DocumentTests::settings;
using DocumentTests::TestDocumentHost;
using DocumentTests::Window;
using Gui::DialogKind;
using PatternPictures::framedPattern;

const QString WriteFailed = QStringLiteral("Unable to write out the file.");
const QString RevertFailed = QStringLiteral("Unable to revert to the saved file.");

// A file that cannot be opened gives an empty array, just as an empty file does. A test that must
// know whether a file exists checks that the bytes are not empty, or lists the folder.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The assertion leaves only this helper when the write fails; the calling test is marked as failed
// but runs on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(writeFileAtomically(
        QFile::encodeName(path).toStdString(),
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}));
}

// What a user sees of a window's document.
struct WindowState {
    // Held as pointers, so the defaulted comparison asks for the very same picture objects, not
    // for equal pixels. That suits checks that nothing was touched. After a load or a revert the
    // pixels are compared with expectSamePictures and this list is emptied on both sides.
    std::vector<PicturePtr> pictures;
    int converter, depth, transparency;
    bool fill, changed;
    QString title, path;
    bool operator==(const WindowState&) const = default;
};

// The settings are read from the controls rather than from the document, so comparing two states
// also shows a control that no longer follows its document. The initialisers must stay in the
// order in which the fields are declared.
WindowState stateOf(const MaskWindow& window)
{
    WindowState s{{},
                  control<QComboBox>(window, "ConverterPopup")->currentIndex(),
                  control<QComboBox>(window, "EdgeDepthPopup")->currentIndex(),
                  control<QSlider>(window, "TransparencySlider")->value(),
                  control<QCheckBox>(window, "FillCheckBox")->isChecked(),
                  window.ContentsChanged(),
                  window.windowTitle(),
                  window.getPath()};
    for (const ImageItem& item : document(window).icons())
        s.pictures.push_back(item.image());
    return s;
}

// The same pixels in every icon (or none in both).
void expectSamePictures(const std::vector<PicturePtr>& actual, const std::vector<PicturePtr>& expected)
{
    // Checked first because the loop indexes both lists by the length of the expected one.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Stops here when only one side has a picture, since the comparison below dereferences
        // both.
        ASSERT_EQ(actual[i] == nullptr, expected[i] == nullptr) << IconSizes[i];
        if (expected[i]) {
            EXPECT_TRUE(*actual[i] == *expected[i]) << IconSizes[i];
        }
    }
}

// Every test saves into a folder of its own and keeps thumbnails in a cache folder of its
// own; the application's file types are known, as at start-up.
class MaskWindowFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(cache.isValid());
        savedCache = qgetenv("XDG_CACHE_HOME");
        // Holds for the whole process, so it is set before a test can save: thumbnails then go
        // into the temporary cache instead of the cache of whoever runs the tests.
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        FileTypes::_Initialize();
    }
    void TearDown() override { qputenv("XDG_CACHE_HOME", savedCache); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Pictures in the 256, 48 and 24 pixel icons, and settings that are none of the defaults:
    // edge blend, the edge depth row "3", transparency 70, fill on; as a user's edits leave it.
    static void edit(DocumentTests::TestMaskWindow& window, int seed = 0)
    {
        // The seed moves the three patterns and the transparency only: seed 5 gives patterns 6, 7
        // and 8 and transparency 65. Converter, depth and fill stay the same, so a second edit
        // with another seed differs from the first in its pictures and its transparency.
        put(window, 1, framedPattern(256, 1 + seed));
        put(window, 3, framedPattern(48, 2 + seed));
        put(window, 5, framedPattern(24, 3 + seed));
        control<QComboBox>(window, "ConverterPopup")->setCurrentIndex(1);
        control<QComboBox>(window, "EdgeDepthPopup")->setCurrentIndex(2);
        control<QSlider>(window, "TransparencySlider")->setValue(70 - seed);
        control<QCheckBox>(window, "FillCheckBox")->setChecked(true);
        // Set explicitly, so that the window counts as changed even when an edit repeats values
        // the controls already have.
        document(window).markChanged(true);
    }

    // Saves the window as name through Save As, replacing a file of that name.
    void saveAs(MaskWindow& window, const QString& name)
    {
        answers->answerSaveFile(path(name));
        // The question about replacing is answered only where it will be asked: for a regular file
        // that can be written. An answer scripted without its question would stay in the queue.
        // The name is looked up as given, so a test that saves over a file must pass the name with
        // its suffix.
        if (QFileInfo(path(name)).isFile() && !isReadOnlyFile(QFile::encodeName(path(name)).toStdString()))
            answers->answerMessage(Gui::MessageButton::Action);
        EXPECT_TRUE(window.handleMenuCommand(QStringLiteral("FileSaveAs")));
    }

    // The error messages shown since the last clear, as "message|explanation".
    QStringList errors() const
    {
        QStringList out;
        // A message with a Cancel button is a question, such as the ones about replacing or
        // reverting. Only those without one count as errors.
        for (const auto& q : answers->questions(DialogKind::Message))
            if (!q.message.cancelVisible)
                out << q.message.message + "|" + q.message.explanation;
        return out;
    }

    QTemporaryDir dir;
    QTemporaryDir cache;
    QByteArray savedCache;
    TestDocumentHost host;
    std::shared_ptr<Gui::AnsweringDialogs> answers = std::make_shared<Gui::AnsweringDialogs>();
    // Declared after answers because it is built from it: members are initialised in the order of
    // their declaration and destroyed in reverse, so the scope ends before the fixture lets go of
    // the answers.
    Gui::ScopedDialogs scoped{answers};
};

TEST_F(MaskWindowFiles, SaveAsAsksForTheFileAndTheWindowTakesIt)
{
    for (const bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "with pictures" : "all icons empty");
        // The questions add up until they are cleared, and the counts below are meant for one
        // round.
        answers->clear();
        Window window({}, host);
        if (pictures)
            edit(*window.w);
        // Typed without the suffix, which the name gets whatever other dots it holds.
        const QString file = path(pictures ? "Icons.Final.qlr" : "empty.qlr");
        saveAs(*window.w, pictures ? "Icons.Final" : "empty");

        const auto asked = answers->questions(DialogKind::SaveFile);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].file.nameFilters, QStringList{"Quillary document (*.qlr)"});
        EXPECT_EQ(asked[0].file.defaultName, "untitled.qlr");
        EXPECT_EQ(asked[0].file.defaultSuffix, "qlr");
        EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

        // The document, with the program's version.
        const auto read = QuillaryFile::readFile(file.toStdString());
        ASSERT_TRUE(read);
        // The same count in both rounds: empty icons do not make the file hold fewer blocks.
        EXPECT_EQ((*read)->getDataBlockCount(), 12);
        EXPECT_EQ((*read)->getVersion(), AuxMisc::createVersionString().toStdString());
        EXPECT_EQ((*read)->getSettings(), settings(*window));

        EXPECT_EQ(window->getPath(), file);
        // The title drops only the last suffix: Icons.Final.qlr shows as Icons.Final.
        EXPECT_EQ(window->windowTitle(), pictures ? "Icons.Final" : "empty");
        EXPECT_FALSE(window->ContentsChanged());
        // After the save the host has been told of this window, which is how the application's
        // list learns of the file.
        EXPECT_EQ(host.referenced.back(), window.w.data());

        // Save writes to the window's file without asking.
        control<QSlider>(*window, "TransparencySlider")->setValue(10);
        EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileSave")));
        // Still the one question from Save As, as the answers were not cleared in between.
        EXPECT_EQ(answers->questions(DialogKind::SaveFile).size(), 1u);
        EXPECT_EQ(QuillaryFile::readFile(file.toStdString()).value()->getSettings().transparency, 10);
        EXPECT_FALSE(window->ContentsChanged());
    }
}

TEST_F(MaskWindowFiles, SaveOfAnUntitledWindowAsksAndCancellingChangesNothing)
{
    Window window({}, host);
    edit(*window.w);
    const WindowState before = stateOf(*window.w);
    // An empty name stands for cancelling the dialog.
    answers->answerSaveFile(QString());
    // The result says that the command was handled, not that something was saved: it is true after
    // a cancel, and the tests below expect true after a failure too.
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileSave")));
    EXPECT_EQ(answers->questions(DialogKind::SaveFile).size(), 1u);
    // Includes the changed flag, which a cancelled save must leave set, and the empty path of an
    // untitled window.
    EXPECT_EQ(stateOf(*window.w), before);
    EXPECT_TRUE(host.referenced.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(MaskWindowFiles, ASavedDocumentOpensAgainAsItWasSaved)
{
    Window saved({}, host);
    edit(*saved.w);
    saveAs(*saved.w, "doc.qlr");

    Window opened(path("doc.qlr"), host);
    opened->loadData(DocumentContent::readDocument(path("doc.qlr").toStdString()).value());
    WindowState expected = stateOf(*saved.w);
    WindowState actual = stateOf(*opened.w);
    // Loading makes new picture objects, so the pictures are compared by their pixels here and
    // then taken out of both states. The comparison that follows covers the controls, title, path
    // and changed flag.
    expectSamePictures(actual.pictures, expected.pictures);
    actual.pictures = expected.pictures = {};
    EXPECT_EQ(actual, expected);
    // The depth is kept as the row of the popup, not as the number shown there: row 2 reads "3"
    // and is stored as 2.
    EXPECT_EQ(control<QComboBox>(*opened, "EdgeDepthPopup")->currentText(), "3");
    EXPECT_EQ(static_cast<Converter::ConverterType>(settings(*opened).converter),
              static_cast<Converter::ConverterType>(settings(*saved).converter));
    EXPECT_EQ(settings(*opened).depth, 2);
    EXPECT_EQ(settings(*opened).transparency, 70);
    EXPECT_TRUE(settings(*opened).fill);
    // The masks the reopened document computes are the saved one's.
    for (std::size_t i : {1u, 3u, 5u})
        EXPECT_TRUE(*document(*opened).exportPicture(i) == *document(*saved).exportPicture(i)) << i;
}

// Values out of range come into range before they reach a control. (What a document lacking a
// block loads is the document's: tests/model/DocumentFilesTest.cpp.)
TEST_F(MaskWindowFiles, ValuesOutOfRangeComeIntoRangeBeforeTheyReachAControl)
{
    QuillaryFile damaged;
    damaged.setVersion("1.0");
    // None of the three values has a place in its control. The converter 9 falls back to row 0,
    // the edge depth -2 comes up to row 0, and the transparency 300 comes down to 100.
    damaged.setIntegerValue(QuillaryFile::ConverterSettingName, 0, 0, 9);
    damaged.setIntegerValue(QuillaryFile::EdgeSettingName, 0, 0, -2);
    damaged.setIntegerValue(QuillaryFile::TransparencySettingName, 0, 0, 300);
    Window window({}, host);
    window->loadData(DocumentContent::fromFile(damaged));
    EXPECT_EQ(control<QComboBox>(*window, "ConverterPopup")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(*window, "EdgeDepthPopup")->currentIndex(), 0);
    EXPECT_EQ(control<QSlider>(*window, "TransparencySlider")->value(), 100);
    // The document's own settings hold the corrected value as well, so a later save would not
    // write the 300 again.
    EXPECT_EQ(settings(*window).transparency, 100);
}

// A save that fails says why with the document's sentence, and the window keeps its file,
// title and changed state, and the application's list, as they were.
TEST_F(MaskWindowFiles, AFailedSaveSaysWhyAndKeepsTheWindowAsItWas)
{
    const QString blocked = path("folder.qlr"); // a folder with a file in it: not replaced
    ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
    struct Case {
        const char* what;
        std::function<void(MaskWindow&)> save;
        QString explanation;
    };
    const Case cases[] = {
        {"Save, the write cut short by a file-size limit",
         [](MaskWindow& w) {
             // The limit lasts until the lambda returns, so it strikes this save and not the Save
             // As of the next case.
             const FileSizeLimit limit(64);
             w.handleMenuCommand(QStringLiteral("FileSave"));
         },
         "\u201Cdoc.qlr\u201D could not be saved: the file is too large."},
        {"Save As onto a folder",
         [&](MaskWindow& w) {
             // Only the file dialog gets an answer: a folder in the way is refused with an error,
             // without a question about replacing it.
             answers->answerSaveFile(blocked);
             w.handleMenuCommand(QStringLiteral("FileSaveAs"));
         },
         "\u201Cfolder.qlr\u201D is a folder, not a regular file."},
        {"Save of a read-only document",
         [&](MaskWindow& w) {
             // No write permission bit at all: kept from root too.
             const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
             ASSERT_TRUE(QFile::setPermissions(path("doc.qlr"), readOnly));
             w.handleMenuCommand(QStringLiteral("FileSave"));
             // The write permission comes back within the case itself, so the other cases do not
             // depend on the order in the table.
             QFile::setPermissions(path("doc.qlr"), QFile::ReadOwner | QFile::WriteOwner);
         },
         "\u201Cdoc.qlr\u201D is read-only."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window window({}, host);
        edit(*window.w);
        saveAs(*window.w, "doc.qlr");
        const QByteArray old = bytesOf(path("doc.qlr"));
        // Taken after the Save As, which itself adds to the list, so that only an entry made by
        // the failing save would change the count.
        const std::size_t listed = host.referenced.size();
        // Makes the window differ from its file. Without this, a save that went through by mistake
        // could leave the same bytes and pass unnoticed.
        edit(*window.w, 5);
        const WindowState before = stateOf(*window.w);
        answers->clear();

        c.save(*window.w);
        // Exactly one error is expected, so a save that reported its failure twice would fail
        // here.
        EXPECT_EQ(errors(), QStringList{WriteFailed + "|" + c.explanation});
        EXPECT_EQ(bytesOf(path("doc.qlr")), old);
        // The state before has the changed flag set, so this also proves that a failed save does
        // not mark the document as saved.
        EXPECT_EQ(stateOf(*window.w), before);
        EXPECT_EQ(host.referenced.size(), listed);
    }
}

TEST_F(MaskWindowFiles, RevertAsksThenRestoresTheSavedDocumentKeepingTheResetCopies)
{
    Window window({}, host);
    const PicturePtr first = framedPattern(512, 20);
    // The 512 icon receives two pictures before the save. The file gets the second, pattern 21,
    // while the reset copy stays the first, pattern 20; the end of the test tells them apart.
    put(*window, 0, first);
    edit(*window.w);
    put(*window, 0, framedPattern(512, 21));
    saveAs(*window.w, "doc.qlr");
    const WindowState saved = stateOf(*window.w);

    edit(*window.w, 7);
    // The saved document has no 16 pixel picture, so the revert has an icon to empty as well as
    // icons to restore.
    put(*window, 6, framedPattern(16, 8));
    const WindowState changed = stateOf(*window.w);

    answers->clear();
    answers->answerMessage(Gui::MessageButton::Cancel);
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileRevertToSaved")));
    ASSERT_EQ(answers->questions().size(), 1u);
    EXPECT_EQ(answers->questions()[0].message.message, "Are you sure you want to revert to the saved file?");
    EXPECT_EQ(answers->questions()[0].message.explanation, "");
    EXPECT_EQ(answers->questions()[0].message.actionCaption, "Revert");
    // With the question cancelled even the picture objects are the same ones, so the file was not
    // loaded over them.
    EXPECT_EQ(stateOf(*window.w), changed);

    answers->answerMessage(Gui::MessageButton::Action);
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileRevertToSaved")));
    WindowState reverted = stateOf(*window.w);
    expectSamePictures(reverted.pictures, saved.pictures);
    reverted.pictures = {};
    // The saved state was taken after Save As, so equality here also requires that the changed
    // flag is off and that title and path are those of the file.
    WindowState expected = saved;
    expected.pictures = {};
    EXPECT_EQ(reverted, expected);
    // The 16 icon the file has no picture for is empty again, its reset copy gone; the 512
    // icon keeps the first picture it ever received as its reset copy.
    EXPECT_EQ(document(*window).icons()[6].original(), nullptr);
    // Resetting brings back pattern 20, although the revert has just loaded pattern 21 from the
    // file.
    document(*window).resetIcon(0);
    EXPECT_TRUE(*document(*window).icons()[0].image() == *first);
}

TEST_F(MaskWindowFiles, RevertOfWhatIsNoDocumentSaysSoAndChangesNothing)
{
    const QByteArray png = [] {
        const Bytes b = Png::encode(*framedPattern(16, 1));
        return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    }();
    const QString noDocument = QStringLiteral("\u201Cdoc.qlr\u201D is damaged or is not a Quillary document.");
    // The short record is given with its length of 4 because it begins with zero bytes: without
    // the length the array would end at the first of them and be empty, which is the next case.
    const std::tuple<const char*, QByteArray, QString> cases[] = {
        {"a record too short", QByteArray("\0\0\0\x05", 4), noDocument},
        {"an empty file", QByteArray(), noDocument},
        {"a PNG picture", png, noDocument},
        {"no file", QByteArray(), QStringLiteral("\u201Cdoc.qlr\u201D could not be found.")},
    };
    for (const auto& [what, bytes, explanation] : cases) {
        SCOPED_TRACE(what);
        Window window({}, host);
        edit(*window.w);
        saveAs(*window.w, "doc.qlr");
        edit(*window.w, 3);
        // The label is compared as a string, since comparing two character pointers would compare
        // addresses. The empty bytes of this case are not used: the file is removed instead.
        if (std::string(what) == "no file")
            QFile::remove(path("doc.qlr"));
        else
            writeBytes(path("doc.qlr"), bytes);
        const WindowState before = stateOf(*window.w);
        answers->clear();
        // The revert is confirmed, so what keeps the window as it was is the failure to read the
        // file and not a cancelled question.
        answers->answerMessage(Gui::MessageButton::Action);
        EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileRevertToSaved")));
        EXPECT_EQ(errors(), QStringList{RevertFailed + "|" + explanation});
        // The pictures must be the same objects as before: the file has to be read successfully
        // before anything in the window is replaced.
        EXPECT_EQ(stateOf(*window.w), before);
    }
}

TEST_F(MaskWindowFiles, RevertToADocumentWithAPictureThatCannotBeReadSaysSoOnce)
{
    QuillaryFile file;
    file.setVersion("1.0");
    // The limit for the 16 pixel icon is 2 x 16 = 32, so 33 is just over it. The file is written
    // directly, as a window would not hold such a picture in its 16 pixel icon.
    file.setImage(framedPattern(33, 1), 16); // over twice the icon's side
    file.setImage(framedPattern(48, 2), 48);
    ASSERT_TRUE(file.writeFile(path("doc.qlr").toStdString()));
    Window window(path("doc.qlr"), host);
    // The icon has a picture before the revert, so finding it empty afterwards shows that the
    // revert cleared it instead of keeping the old one.
    put(*window, 6, framedPattern(16, 3));
    document(*window).markChanged(true);
    answers->clear();
    answers->answerMessage(Gui::MessageButton::Action);
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileRevertToSaved")));
    EXPECT_EQ(errors(), QStringList{"Some pictures of the document could not be read.|"
                                    "The 16 pixel icon is left empty."});
    EXPECT_TRUE(document(*window).icons()[3].hasData());
    EXPECT_FALSE(document(*window).icons()[6].hasData());
    // The window counts as unchanged although one picture was left out: it shows what could be
    // read from its file.
    EXPECT_FALSE(window->ContentsChanged());
}

// The window's save gives the file its thumbnails in the user's thumbnails folder, named as
// the desktop names them (the MD5 of the file's URI, as Qt computes it).
TEST_F(MaskWindowFiles, ASavedDocumentGetsThumbnailsInTheUsersFolder)
{
    Window window({}, host);
    put(*window, 0, framedPattern(512, 1));
    // The name holds characters that a URI must escape, and one outside ASCII. It is typed without
    // the suffix, which the save adds.
    saveAs(*window.w, "a;b[1] \u00E9");
    const QString file = path("a;b[1] \u00E9.qlr");
    // The folder goes into the expected URI unescaped, which is right only while its path has none
    // but these characters. A temporary folder elsewhere stops the test here rather than at a
    // thumbnail that seems to be missing.
    ASSERT_FALSE(dir.path().contains(QRegularExpression("[^-A-Za-z0-9_./]"))) << "a folder name to escape";
    // Written out by hand instead of through the code under test: the semicolon becomes %3B, the
    // brackets %5B and %5D, the space %20, and the accented letter the two bytes of its UTF-8
    // form, %C3%A9.
    const QByteArray uri = "file://" + QFile::encodeName(dir.path()) + "/a%3Bb%5B1%5D%20%C3%A9.qlr";
    const QString name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() + ".png";
    for (const auto& [folder, side] : {std::pair{"normal", 128}, {"large", 256}, {"x-large", 512}}) {
        SCOPED_TRACE(folder);
        const QImage image(cache.filePath(QStringLiteral("thumbnails/") + folder + "/" + name));
        EXPECT_EQ(image.size(), QSize(side, side));
        EXPECT_EQ(image.text("Thumb::URI"), QString::fromLatin1(uri));
        // The thumbnail carries the time of the finished file in whole seconds, so it has to be
        // made after the document is written.
        EXPECT_EQ(image.text("Thumb::MTime"), QString::number(QFileInfo(file).lastModified().toSecsSinceEpoch()));
    }

    // A thumbnail that cannot be written does not stop the save.
    qputenv("XDG_CACHE_HOME", file.toLocal8Bit()); // a file, not a folder
    // Set so that the cleared flag at the end can only come from a save that was carried through.
    document(*window).markChanged(true);
    answers->clear();
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("FileSave")));
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_FALSE(window->ContentsChanged());
}

// ---- Exports -----------------------------------------------------------------------------

TEST_F(MaskWindowFiles, ExportsAskForTheirFilesAndWriteThem)
{
    // No file of this name exists; the window is only given the path. It is there to show that the
    // names proposed below do not follow the document's name.
    Window window(path("Shop Icons.qlr"), host);
    for (std::size_t i = 0; i < 7; ++i)
        put(*window, i, framedPattern(IconSizes[i], static_cast<int>(i)));
    document(*window).markChanged(false);

    // The answers are used in the order in which they are given, so they must follow the order of
    // the commands below. The suffix in capitals counts as the file's own: the export is looked
    // for in out.ICO, with nothing added.
    answers->answerSaveFile(path("out.icns")).answerSaveFile(path("out.ICO"));
    // Row 3 is the 48 pixel icon. Only Export Image depends on the size on show; the other two
    // exports write the icons of the document together.
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(3);
    answers->answerSaveFile(path("icon48.png"));
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("ExportICNS")));
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("ExportICO")));
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("ExportImage")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();

    const auto asked = answers->questions(DialogKind::SaveFile);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].file.nameFilters, QStringList{"ICNS icon (*.icns)"});
    EXPECT_EQ(asked[0].file.defaultName, "untitled.icns");
    EXPECT_EQ(asked[0].file.defaultSuffix, "icns");
    EXPECT_EQ(asked[1].file.nameFilters, QStringList{"ICO icon (*.ico)"});
    EXPECT_EQ(asked[1].file.defaultName, "untitled.ico");
    EXPECT_EQ(asked[1].file.defaultSuffix, "ico");
    // The 48-pixel icon's name, whatever the document's name.
    EXPECT_EQ(asked[2].file.nameFilters, QStringList{"PNG picture (*.png)"});
    EXPECT_EQ(asked[2].file.defaultName, "untitled-image-48x48.png");
    EXPECT_EQ(asked[2].file.defaultSuffix, "png");

    // The files the document writes for those paths: the picture of the icon on show.
    for (const char* name : {"out.icns", "out.ICO"})
        EXPECT_FALSE(bytesOf(path(name)).isEmpty()) << name;
    const QByteArray pngBytes = bytesOf(path("icon48.png"));
    // A failed decode becomes a null pointer, which the assertion below catches before the picture
    // is used.
    const PicturePtr png48 = Png::decode({reinterpret_cast<const std::uint8_t*>(pngBytes.constData()),
                                          static_cast<std::size_t>(pngBytes.size())})
                                 .valueOr(nullptr);
    ASSERT_TRUE(png48);
    EXPECT_EQ(png48->width(), 48);
    // Exporting is no change of the document.
    EXPECT_FALSE(window->ContentsChanged());
}

TEST_F(MaskWindowFiles, AnExportGivesATypedNameItsSuffixAndAsksAboutTheFileItWrites)
{
    Window window({}, host);
    edit(*window.w);
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(1);
    // Bytes that no export produces, so that a file left alone can be told from one written anew.
    const QByteArray old("old bytes");
    struct Case {
        const char* how;
        const char* command;
        const char* there;      // a file there before, or none
        QStringList script;     // names typed into the save dialog in turn ("" cancels), and the
                                // answers "Replace" and "Cancel" to the question about replacing
        QStringList proposed;   // the names the save dialog proposed, in turn
        // These are the names after the suffix was added. With x.v2 typed, the file written is
        // x.v2.icns, so an existing x.v2 leads to no question.
        QStringList askedAbout; // the files the question was about, in turn
        const char* written;    // the file holding the export afterwards, or none
    };
    const Case cases[] = {
        {"ICO: the suffix added", "ExportICO", nullptr, {"foo.png"}, {"untitled.ico"}, {}, "foo.png.ico"},
        {"ICNS: the suffix added whatever dots the name holds",
         "ExportICNS",
         nullptr,
         {"x.v2"},
         {"untitled.icns"},
         {},
         "x.v2.icns"},
        {"Image: the same", "ExportImage", nullptr, {"x.v2"}, {"untitled-image-256x256.png"}, {}, "x.v2.png"},
        {"a file of the typed name is not the one written: not asked about",
         "ExportICNS",
         "x.v2",
         {"x.v2"},
         {"untitled.icns"},
         {},
         "x.v2.icns"},
        {"the file written is there: asked about, replaced",
         "ExportICO",
         "foo.png.ico",
         {"foo.png", "Replace"},
         {"untitled.ico"},
         {"foo.png.ico"},
         "foo.png.ico"},
        {"not replaced: the dialog again with that name, cancelled",
         "ExportICO",
         "foo.png.ico",
         {"foo.png", "Cancel", ""},
         {"untitled.ico", "foo.png.ico"},
         {"foo.png.ico"},
         nullptr},
        {"not replaced: another name chosen",
         "ExportICO",
         "foo.png.ico",
         {"foo.png", "Cancel", "bar"},
         {"untitled.ico", "foo.png.ico"},
         {"foo.png.ico"},
         "bar.ico"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // The window serves for the whole table, but each case starts with an empty folder, as the
        // listing at its end must hold nothing from the case before.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (c.there)
            writeBytes(path(c.there), old);
        answers->clear();
        // The words Replace and Cancel answer the message; other steps go to the file dialog. The
        // script "foo.png", "Cancel", "" thus types a name, declines to replace foo.png.ico, and
        // cancels the dialog that comes back.
        for (const QString& step : c.script) {
            if (step == "Replace" || step == "Cancel")
                answers->answerMessage(step == "Replace" ? Gui::MessageButton::Action : Gui::MessageButton::Cancel);
            else
                answers->answerSaveFile(step.isEmpty() ? QString() : path(step));
        }
        EXPECT_TRUE(window->handleMenuCommand(QString::fromLatin1(c.command)));
        // An answer left over would mean that an expected question was never asked.
        EXPECT_EQ(answers->pendingAnswers(), 0);

        QStringList proposed, askedAbout;
        for (const auto& q : answers->questions(DialogKind::SaveFile)) {
            proposed << q.file.defaultName;
            // A dialog that comes back after a declined replacement must open in the folder of the
            // declined file. Where the first one opens is not checked.
            if (proposed.size() > 1) {
                EXPECT_EQ(q.file.directory, dir.path());
            }
        }
        for (const auto& q : answers->questions(DialogKind::Message)) {
            // In this table a message without Cancel would be an error, and no case expects one.
            ASSERT_TRUE(q.message.cancelVisible) << q.message.message.toStdString();
            askedAbout << q.message.message;
        }
        EXPECT_EQ(proposed, c.proposed);
        QStringList expectedQuestions;
        for (const QString& name : c.askedAbout)
            expectedQuestions << "\u201C" + name + "\u201D already exists. Do you want to replace it?";
        EXPECT_EQ(askedAbout, expectedQuestions);
        if (c.written) {
            EXPECT_NE(bytesOf(path(c.written)), old);
            EXPECT_FALSE(bytesOf(path(c.written)).isEmpty());
        }
        QStringList expectedFiles;
        // The file there before and the file written may be the same, which then counts once; a
        // null pointer stands for no file. With foo.png.ico there and bar.ico written, both are
        // expected.
        for (const char* name : {c.there, c.written})
            if (name && !expectedFiles.contains(name))
                expectedFiles << name;
        expectedFiles.sort();
        // The whole folder is compared, hidden files included, so a temporary file left behind by
        // the export would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
        // Where the export went to another file or was cancelled, the one that was there must
        // still hold its old bytes.
        if (c.there && (!c.written || QString(c.written) != c.there)) {
            EXPECT_EQ(bytesOf(path(c.there)), old);
        }
    }
    // The question, as the user sees it.
    const auto question = answers->questions(DialogKind::Message).at(0).message;
    EXPECT_EQ(question.title, "Export ICO");
    EXPECT_EQ(question.explanation, "A file of that name is already in the folder \u201C" +
                                        QFileInfo(dir.path()).fileName() +
                                        "\u201D. Replacing it writes over what it holds.");
    EXPECT_EQ(question.actionCaption, "Replace");
}

// A failed export says why with the document's sentence; a read-only file is not asked about.
TEST_F(MaskWindowFiles, AFailedExportSaysWhy)
{
    Window window({}, host);
    edit(*window.w);
    // Row 1 is the 256 pixel icon, one of those that edit fills: Export Image needs a picture in
    // the icon on show.
    control<QComboBox>(*window, "SizePopup")->setCurrentIndex(1);
    const QByteArray old("old bytes");
    const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    for (const auto& [command, name] :
         {std::pair{"ExportICNS", "a.icns"}, {"ExportICO", "a.ico"}, {"ExportImage", "a.png"}}) {
        SCOPED_TRACE(command);
        const QString quoted = QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
        writeBytes(path(name), old);
        ASSERT_TRUE(QFile::setPermissions(path(name), readOnly));
        answers->clear();
        answers->answerSaveFile(path(name));
        EXPECT_TRUE(window->handleMenuCommand(QString::fromLatin1(command)));
        // Counts questions as well as errors. The list of errors alone would not show a question
        // about replacing the file.
        EXPECT_EQ(answers->questions(DialogKind::Message).size(), 1u);
        EXPECT_EQ(errors(), QStringList{WriteFailed + "|" + quoted + " is read-only."});
        EXPECT_EQ(bytesOf(path(name)), old);
    }
}

TEST_F(MaskWindowFiles, AnIconFileWithoutAPictureIsNotWrittenAndTheWindowSaysWhy)
{
    // The only picture of each window is of a size the file does not hold.
    struct Case {
        const char* command;
        std::size_t filled; // the index of the one icon with a picture
        const char* name;
        QString explanation;
    } const cases[] = {
        {"ExportICO", 0, "only512.ico",
         "An ICO file holds the 256, 128, 48, 32, 24 and 16 pixel icons; none of them has a picture."},
        {"ExportICNS", 5, "only24.icns",
         "An ICNS file holds the 512, 256, 128, 48, 32 and 16 pixel icons; none of them has a picture."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Window window({}, host);
        put(*window, c.filled, framedPattern(IconSizes[c.filled], 4));
        answers->clear();
        answers->answerSaveFile(path(c.name));
        EXPECT_TRUE(window->handleMenuCommand(QString::fromLatin1(c.command)));
        EXPECT_EQ(errors(), QStringList{WriteFailed + "|" + c.explanation});
    }
    // Checked after both cases: neither of them may leave even an empty file.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// Types the prefix into the real dialog and presses Export.
std::function<void(QDialog&)> typePrefix(const QString& prefix)
{
    // The prefix is captured by value because the handler runs later, when the dialog opens and
    // this function has long returned.
    return [prefix](QDialog& dialog) {
        // A cast to a reference throws if some other dialog opens, so a wrong dialog cannot pass
        // for this one.
        auto& exportDialog = dynamic_cast<ExportImagesWindow&>(dialog);
        QTest::keyClicks(exportDialog.PrefixField(), prefix);
        // A click on a disabled button does nothing, which would leave the dialog open; the
        // assertion gives the reason instead.
        ASSERT_TRUE(exportDialog.ExportButton()->isEnabled());
        QTest::mouseClick(exportDialog.ExportButton(), Qt::LeftButton);
    };
}

TEST_F(MaskWindowFiles, ExportAllImagesAsksForAPrefixAndAFolderAndAboutAnExistingFile)
{
    Window window({}, host);
    for (std::size_t i = 0; i < 7; ++i)
        if (IconSizes[i] != 128)
            put(*window, i, framedPattern(IconSizes[i], static_cast<int>(i)));
    // Files of two of the names are there already: the 32 one, and the 128 one, whose icon is
    // empty.
    const QByteArray old("old bytes");
    writeBytes(path("shop-image-32x32.png"), old);
    writeBytes(path("shop-image-128x128.png"), old);

    // The prefix is typed with spaces around it, and the names below show that they are dropped.
    // The empty file name cancels the one question about an existing file, which skips that file
    // and not the rest of the export.
    answers->answerModal(typePrefix(QStringLiteral("  shop  "))).answerFolder(dir.path()).answerSaveFile(QString());
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("ExportAllImages")));
    EXPECT_TRUE(errors().isEmpty()) << errors().join('\n').toStdString();
    EXPECT_EQ(answers->questions(DialogKind::Modal).at(0).dialogTitle, "Export Images");
    const auto replace = answers->questions(DialogKind::SaveFile);
    // One question for two existing files: the 128 pixel icon is empty, so its file would not be
    // written and is not asked about.
    ASSERT_EQ(replace.size(), 1u);
    EXPECT_EQ(replace[0].file.title, "Export Image");
    EXPECT_EQ(replace[0].file.directory, dir.path());
    EXPECT_EQ(replace[0].file.defaultName, "shop-image-32x32.png");
    EXPECT_EQ(replace[0].file.nameFilters, QStringList{"PNG picture (*.png)"});
    EXPECT_EQ(bytesOf(path("shop-image-32x32.png")), old);
    EXPECT_EQ(bytesOf(path("shop-image-128x128.png")), old);
    // Five new files, for 512, 256, 48, 24 and 16, and the two that were there before.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);

    // Replacing it when asked.
    answers->clear();
    answers->answerModal(typePrefix(QStringLiteral("shop"))).answerFolder(dir.path());
    // Asked for every file there, 128 aside: 512, 256, 48, then 32, which is replaced.
    for (const QString& answer :
         {QString(), QString(), QString(), path("shop-image-32x32.png"), QString(), QString()}) {
        // An empty answer skips the file. Choosing the existing name again leads to a second
        // question, whether to replace it, so only that answer has a message answer queued with
        // it.
        answers->answerSaveFile(answer);
        if (!answer.isEmpty())
            answers->answerMessage(Gui::MessageButton::Action); // replace it
    }
    window->handleMenuCommand(QStringLiteral("ExportAllImages"));
    EXPECT_EQ(answers->questions(DialogKind::SaveFile).size(), 6u);
    EXPECT_EQ(answers->pendingAnswers(), 0);
    EXPECT_NE(bytesOf(path("shop-image-32x32.png")), old);
    EXPECT_EQ(bytesOf(path("shop-image-128x128.png")), old);

    // Cancelling the prefix or the folder writes nothing.
    answers->clear();
    // Emptied first, so that an empty folder at the end shows that neither of the two cancelled
    // runs wrote a file.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    answers->answerModal([](QDialog& dialog) {
        QTest::keyClicks(dynamic_cast<ExportImagesWindow&>(dialog).PrefixField(), "shop");
        QTest::mouseClick(dynamic_cast<ExportImagesWindow&>(dialog).CancelButton(), Qt::LeftButton);
    });
    window->handleMenuCommand(QStringLiteral("ExportAllImages"));
    answers->answerModal(typePrefix(QStringLiteral("shop"))).answerFolder(QString());
    window->handleMenuCommand(QStringLiteral("ExportAllImages"));
    // Two runs but one folder question: cancelling the prefix ends the command before a folder is
    // asked for.
    EXPECT_EQ(answers->questions(DialogKind::Folder).size(), 1u);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

// The files Export All Images could not write are named once at the end: one in the message
// of any file that fails, several counted, each with its reason.
TEST_F(MaskWindowFiles, ExportAllImagesNamesTheFilesItCannotWriteOnce)
{
    Window window({}, host);
    for (std::size_t i = 0; i < 7; ++i)
        put(*window, i, framedPattern(IconSizes[i], static_cast<int>(i)));
    // One argument fills both places: 32 gives p-image-32x32.png.
    auto name = [](int side) { return QStringLiteral("p-image-%1x%1.png").arg(side); };

    // A read-only file of the 256 name: asked about as any file that is there, then kept.
    const QByteArray old("old bytes");
    writeBytes(path(name(256)), old);
    ASSERT_TRUE(QFile::setPermissions(path(name(256)), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The dialog is answered with the file's own name, which for a file that can be written would
    // bring the question about replacing. None is scripted, as the read-only file goes straight to
    // the error.
    answers->answerModal(typePrefix(QStringLiteral("p"))).answerFolder(dir.path()).answerSaveFile(path(name(256)));
    EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("ExportAllImages")));
    EXPECT_EQ(errors(), QStringList{WriteFailed + "|\u201Cp-image-256x256.png\u201D is read-only."});
    EXPECT_EQ(bytesOf(path(name(256))), old);
    // The six other icons were written and the old file is still there: one failure does not stop
    // the rest.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);

    // Nothing fits on the disk: one message names them all.
    answers->clear();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    answers->answerModal(typePrefix(QStringLiteral("p"))).answerFolder(dir.path());
    {
        // The limit covers only the command, so it ends before the checks that follow.
        const FileSizeLimit limit(64); // no PNG of an icon fits
        EXPECT_TRUE(window->handleMenuCommand(QStringLiteral("ExportAllImages")));
    }
    QStringList reasons;
    // The reasons are expected in the order of IconSizes, the largest icon first, one to a row.
    for (const int side : IconSizes)
        reasons << "\u201C" + name(side) + "\u201D could not be saved: the file is too large.";
    // With several failures the sentence carries their number, while the single failure above used
    // the same sentence as an ordinary save.
    EXPECT_EQ(errors(), QStringList{"Unable to write out 7 of the files.|" + reasons.join('\n')});
    // The writes that were cut short leave no partial files behind.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

} // namespace
