// The Export Images dialog, driven through its real controls.
#include "DocumentTestHost.h"

#include "document/ExportImagesWindow.h"
#include "platform/gui/AnsweringDialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(ExportImagesWindow, ControlsAtTheirPlacesAndExportOffUntilAPrefixIsTyped)
{
    ExportImagesWindow dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Export Images");
    EXPECT_EQ(dialog.size(), QSize(382, 88));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.isModal());
    struct Row {
        QWidget* control;
        const char* name;
        QRect rect;
        QString text;
    };
    const Row rows[] = {
        {dialog.CancelButton(), "CancelButton", {212, 53, 69, 20}, "Cancel"},
        {dialog.ExportButton(), "ExportButton", {293, 53, 69, 20}, "Export"},
        {dialog.PrefixLabel(), "PrefixLabel", {20, 13, 107, 20}, "Image File Prefix:"},
        {dialog.PrefixField(), "PrefixField", {128, 13, 234, 22}, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.control->objectName(), r.name);
        EXPECT_EQ(r.control->geometry(), r.rect) << r.name;
        EXPECT_EQ(r.control->property("text").toString(), r.text) << r.name;
        EXPECT_EQ(r.control->font().pixelSize(), 12) << r.name;
    }
    EXPECT_TRUE(dialog.ExportButton()->isDefault());
    EXPECT_FALSE(dialog.ExportButton()->isEnabled());
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());

    // Export is on exactly while the prefix keeps the files in the chosen folder.
    const std::pair<const char*, bool> typed[] = {
        {"   ", false},  {"s", true},     {"  my shop  ", true}, {".", false},      {" .. ", false},
        {"../x", false}, {"/abs", false}, {"a/b", false},        {".hidden", true}, {"", false},
    };
    for (const auto& [text, enabled] : typed) {
        dialog.PrefixField()->clear();
        QTest::keyClicks(dialog.PrefixField(), QString::fromLatin1(text));
        EXPECT_EQ(dialog.ExportButton()->isEnabled(), enabled) << '"' << text << '"';
    }
    // Off while "<prefix>-image-512x512.png" would be longer than a file name may be.
    for (const auto& [length, enabled] : {std::pair{237, true}, {238, false}, {300, false}}) {
        dialog.PrefixField()->setText(QString(length, QLatin1Char('x')));
        EXPECT_EQ(dialog.ExportButton()->isEnabled(), enabled) << length;
    }
}

TEST(ExportImagesWindow, TheResultIsTheButtonPressedAndTheTrimmedPrefix)
{
    struct Case {
        const char* what;
        const char* typed;
        std::function<void(ExportImagesWindow&)> end;
        bool result;
    };
    const Case cases[] = {
        {"Export", "  my shop  ", [](ExportImagesWindow& d) { QTest::mouseClick(d.ExportButton(), Qt::LeftButton); },
         true},
        {"Return", "shop", [](ExportImagesWindow& d) { QTest::keyClick(d.PrefixField(), Qt::Key_Return); }, true},
        {"Cancel", " shop ", [](ExportImagesWindow& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }, false},
        {"Escape", "shop", [](ExportImagesWindow& d) { QTest::keyClick(d.PrefixField(), Qt::Key_Escape); }, false},
        {"the close box", "shop", [](ExportImagesWindow& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto answers = std::make_shared<Gui::AnsweringDialogs>();
        Gui::ScopedDialogs scoped(answers);
        answers->answerModal([&](QDialog& dialog) {
            auto& exportDialog = dynamic_cast<ExportImagesWindow&>(dialog);
            QTest::keyClicks(exportDialog.PrefixField(), QString::fromLatin1(c.typed));
            c.end(exportDialog);
            EXPECT_FALSE(dialog.isVisible());
        });
        ExportImagesWindow dialog;
        Gui::dialogs().runModal(dialog);
        QString prefix;
        EXPECT_EQ(dialog.getResult(prefix), c.result);
        EXPECT_EQ(prefix, QString::fromLatin1(c.typed).trimmed());
    }

    // Return while Export is off leaves the dialog open.
    ExportImagesWindow dialog;
    dialog.show();
    QTest::keyClicks(dialog.PrefixField(), "  ");
    QTest::keyClick(dialog.PrefixField(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    QString prefix = "x";
    EXPECT_FALSE(dialog.getResult(prefix));
    EXPECT_EQ(prefix, "");
}

} // namespace
