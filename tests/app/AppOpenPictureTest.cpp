#include "ShellFixture.h"

#include "canvas/IconCanvas.h"
#include "document/ImportWindow.h"
#include "platform/gui/PictureFile.h"
#include "support/WatchedPipe.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

namespace {

MaskWindow* frontDocument()
{
    for (QWidget* window : Gui::WindowList::instance().windows())
        if (auto* document = dynamic_cast<MaskWindow*>(window))
            return document;
    return nullptr;
}

// A picture file named on the command line: a window shows it at once, unchanged; one larger
// than Qt's own reading limit, but within the program's 8192 pixels a side, opens too.
TEST_F(ShellTest, APictureHandedOverShowsAtOnceUnchangedAlsoWhenLarge)
{
    QTemporaryDir dir;
    for (const int side : {512, 6000}) {
        SCOPED_TRACE(side);
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(0xFFFF0000);
        const QString path = dir.filePath(QStringLiteral("picture-%1.png").arg(side));
        ASSERT_TRUE(image.save(path, "PNG"));
        answers->answerModal([](QDialog& dialog) { static_cast<ImportWindow&>(dialog).ImportButton()->click(); });

        app->Event_OpenDocument(path);
        MaskWindow* window = frontDocument();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(DocumentTests::document(*window).icons()[0].hasData());
        EXPECT_FALSE(window->ContentsChanged());
        EXPECT_FALSE(DocumentTests::document(*window).undoStack().isUndoAvailable());
        // The canvas shows the picture, not its empty placeholder.
        const QImage& shown = DocumentTests::canvas(*window)->display();
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(answers->questions(Gui::DialogKind::Modal).size(), side == 512 ? 0u : 1u);
        EXPECT_TRUE(answers->questions(Gui::DialogKind::Message).empty());
        delete window;
        answers->clear();
    }
}

TEST_F(ShellTest, APictureThatCannotBeReadIsAnError)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("damaged.png");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    file.close();
    app->Event_OpenDocument(path);
    EXPECT_EQ(documentWindowCount(), 0);
    const auto messages = answers->questions(Gui::DialogKind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message.message, "Unable to open the file.");
    EXPECT_EQ(messages[0].message.explanation, "\u201Cdamaged.png\u201D is damaged or incomplete.");
}

// Files handed over that give no picture say why, one sentence naming the file: no regular
// file or a missing one at once (a named pipe is never opened, so it cannot block the
// program), an empty file, a file that is no picture whatever its name, a kind of picture
// file the program cannot read.
TEST_F(ShellTest, FilesHandedOverThatCannotBeReadSayWhyWithoutBlocking)
{
    QTemporaryDir dir;
    const WatchedPipe document(dir.filePath("Icons.qlr").toStdString());
    const WatchedPipe picture(dir.filePath("picture.png").toStdString());
    const WatchedPipe icon(dir.filePath("icon.ico").toStdString());
    ASSERT_TRUE(document.made() && picture.made() && icon.made());
    ASSERT_TRUE(QDir(dir.path()).mkdir("Pictures.png"));
    for (const auto& [name, bytes] :
         {std::pair{"notes.txt", QByteArray("plain words")},
          {"text.png", QByteArray("Sixty bytes of text that only call themselves a picture.\n\n\n")},
          {"empty.png", QByteArray()},
          {"Icons.icns", QByteArray("icns\0\0\0\x08", 8)},
          {"photo.webp", QByteArray("RIFF\x1A\0\0\0WEBPVP8L", 16)}}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A kind of picture without a reader here is named; with one (an image format plug-in that
    // reads it), these files are damaged pictures of that kind.
    const auto unreadable = [](const QString& name, const QString& kind, const QByteArray& format) {
        return QImageReader::supportedImageFormats().contains(format)
                   ? "\u201C" + name + "\u201D is damaged or incomplete."
                   : "\u201C" + name + "\u201D is " + kind + ", which Quillary cannot open.";
    };
    const std::pair<QString, QString> cases[] = {
        {"Icons.qlr", "\u201CIcons.qlr\u201D is a named pipe, not a regular file."},
        {"picture.png", "\u201Cpicture.png\u201D is a named pipe, not a regular file."},
        {"icon.ico", "\u201Cicon.ico\u201D is a named pipe, not a regular file."},
        {"Pictures.png", "\u201CPictures.png\u201D is a folder, not a regular file."},
        {"gone.png", "\u201Cgone.png\u201D could not be found."},
        {"gone.qlr", "\u201Cgone.qlr\u201D could not be found."},
        {"notes.txt", "\u201Cnotes.txt\u201D is not a picture."},
        {"text.png", "\u201Ctext.png\u201D is not a picture."},
        {"empty.png", "\u201Cempty.png\u201D is empty."},
        {"Icons.icns", unreadable("Icons.icns", "an ICNS icon file", "icns")},
        {"photo.webp", unreadable("photo.webp", "a WebP picture", "webp")},
    };
    for (const auto& [name, explanation] : cases) {
        SCOPED_TRACE(name.toStdString());
        answers->clear();
        app->Event_OpenDocument(dir.filePath(name));
        EXPECT_EQ(documentWindowCount(), 0);
        const auto messages = answers->questions(Gui::DialogKind::Message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message.message, "Unable to open the file.");
        EXPECT_EQ(messages[0].message.explanation, explanation);
    }
    EXPECT_FALSE(document.blockedAReader());
    EXPECT_FALSE(picture.blockedAReader());
    EXPECT_FALSE(icon.blockedAReader());
}

// A file whose name is not UTF-8 text reaches the program by a name that lost those bytes (Qt
// reads names as text): named on the command line or handed over, and dropped as a file URL.
// What the user hears is that the name is the trouble, not that the file is missing.
TEST_F(ShellTest, AFileWhoseNameIsNotUtf8TextIsSaidToBeSo)
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const char* name : {"doc\xE9.qlr", "caf\xE9.png"}) {
        const std::string path = (folder + "/" + name).toStdString();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fclose(out);
    }
    const QString because = QStringLiteral(
        " has a name that is not UTF-8 text, which Quillary cannot open. Renaming the "
        "file lets Quillary open it.");
    for (const char* name : {"doc\xE9.qlr", "caf\xE9.png"}) {
        SCOPED_TRACE(name);
        answers->clear();
        const QString asText = QFile::decodeName(folder + "/" + name);
        app->Event_OpenDocument(asText);
        EXPECT_EQ(documentWindowCount(), 0);
        const auto messages = answers->questions(Gui::DialogKind::Message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message.explanation, "\u201C" + QFileInfo(asText).fileName() + "\u201D" + because);
    }
    // Dropped: a file URL escapes the bytes, and Qt reads them back as text too.
    const QUrl dropped = QUrl::fromEncoded("file://" + folder.toPercentEncoding("/") + "/caf%E9.png");
    const auto picture = openPictureFile(dropped.toLocalFile());
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.why().reason, "\u201Ccaf\uFFFD.png\u201D" + because);
}

} // namespace
