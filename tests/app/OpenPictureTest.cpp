/*
 * Drives the started application through Event_OpenDocument with picture files written to a
 * temporary folder, then checks the resulting window or the error message. Dialogs are answered by
 * the fixture's answers object, which also records the questions the tests count.
 */
#include "ShellFixture.h"

#include "document/ImportWindow.h"
#include "imaging/IconCanvas.h"

#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Relies on the window list running front to back, so the first match is the frontmost document;
// null when no document window is open.
MaskWindow* frontDocument()
{
    for (QWidget* window : gui::WindowList::instance().windows())
        if (auto* document = dynamic_cast<MaskWindow*>(window))
            return document;
    return nullptr;
}

// A picture file named on the command line: a window shows it at once, unchanged; one larger
// than Qt's own reading limit, but within the program's 8192 pixels a side, opens too.
TEST_F(ShellTest, APictureHandedOverShowsAtOnceUnchangedAlsoWhenLarge)
{
    QTemporaryDir dir;
    // At 4 bytes a pixel, 6000 x 6000 needs 144,000,000 bytes, above Qt 6's default limit of 128
    // MiB (134,217,728); 512 x 512 needs only 1 MiB.
    for (const int side : {512, 6000}) {
        SCOPED_TRACE(side);
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(0xFFFF0000);
        const QString path = dir.filePath(QStringLiteral("picture-%1.png").arg(side));
        ASSERT_TRUE(image.save(path, "PNG"));
        // Set up before the open call, because a modal dialog would be answered inside it; the
        // cast requires that dialog to be an ImportWindow.
        answers->answerModal([](QDialog& dialog) { static_cast<ImportWindow&>(dialog).ImportButton()->click(); });

        app->Event_OpenDocument(path);
        MaskWindow* window = frontDocument();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->images[0]->hasData());
        EXPECT_FALSE(window->ContentsChanged());
        EXPECT_FALSE(window->getUndoList().isUndoAvailable());
        // The canvas shows the picture, not its empty placeholder.
        const QImage& shown = window->ImageCanvas()->display();
        // The mask drops the alpha byte: 0xFFFF0000 becomes 0xFF0000.
        EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, 0xFF0000u);
        EXPECT_EQ(answers->questions(gui::DialogKind::Modal).size(), side == 512 ? 0u : 1u);
        EXPECT_TRUE(answers->questions(gui::DialogKind::Message).empty());
        // Gone before the next size, so frontDocument() cannot return this round's window.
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
    // A valid eight-byte PNG signature followed by junk where the header chunk belongs: recognised
    // as PNG, yet impossible to decode.
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x'));
    file.close();
    app->Event_OpenDocument(path);
    EXPECT_EQ(documentWindowCount(), 0);
    const auto messages = answers->questions(gui::DialogKind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message.message, "Unable to open the file.");
    EXPECT_EQ(messages[0].message.explanation, "The picture's data is damaged or incomplete.");
}

} // namespace
