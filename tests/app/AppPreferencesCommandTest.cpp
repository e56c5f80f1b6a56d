/*
 * Drives the preferences dialog through its menu command and checks both ends of the Save button:
 * the values reach the application and the defaults store, or a failed write is reported and the
 * program goes on. The answers are queued before the command is dispatched, because the dialog is
 * asked and answered within that call. The recorded questions, the store and the windows are read
 * afterwards.
 */
#include "ShellFixture.h"

#include "windows/PreferencesWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>

namespace {

using PreferencesCommand = ShellTest;

TEST_F(PreferencesCommand, ShowsThePreferencesModallyAndANewWindowTakesWhatWasSaved)
{
    TestWindow* before = openWindow();
    answers->answerModal([](QDialog& dialog) {
        auto& w = static_cast<PreferencesWindow&>(dialog);
        w.ConverterPopup()->setCurrentIndex(0);
        w.TransparencySlider()->setValue(20);
        w.SaveButton()->click();
    });
    app->menuBar()->dispatch(QStringLiteral("FilePreferences"));
    const auto asked = answers->questions(Gui::DialogKind::Modal);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].dialogTitle, "Preferences");
    // Row 0 of the popup is saved as converter preference 1: the preference is not the row index.
    EXPECT_EQ(app->getConverterPref(), 1);
    EXPECT_EQ(defaults->stored.value("Quillary").value("Tranparency"), "20");

    // An open window keeps its settings; a new one starts from the saved ones.
    EXPECT_EQ(DocumentTests::control<QComboBox>(*before, "ConverterPopup")->currentIndex(), 2);
    TestWindow* after = openWindow();
    EXPECT_EQ(DocumentTests::control<QComboBox>(*after, "ConverterPopup")->currentIndex(), 0);
    EXPECT_EQ(DocumentTests::control<QSlider>(*after, "TransparencySlider")->value(), 20);
    EXPECT_TRUE(answers->questions(Gui::DialogKind::Message).empty());
}

TEST_F(PreferencesCommand, AFailedSaveIsReportedAndTheProgramCarriesOn)
{
    TestWindow* window = openWindow();
    window->markChanged();
    // Makes Save take its error path, which asks a message after the modal dialog, so an answer is
    // queued for each.
    defaults->failWrites = true;
    answers->answerModal([](QDialog& dialog) { static_cast<PreferencesWindow&>(dialog).SaveButton()->click(); });
    answers->answerMessage(Gui::MessageButton::Action);
    app->menuBar()->dispatch(QStringLiteral("FilePreferences"));

    const auto messages = answers->questions(Gui::DialogKind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message.message, "Unable to save the preferences.");
    EXPECT_EQ(messages[0].message.explanation, "The disk is full.");
    EXPECT_EQ(messages[0].message.title, "Error");
    settle();
    EXPECT_FALSE(app->isQuitting());
    EXPECT_EQ(app->exitStatus(), 0);
    EXPECT_EQ(documentWindowCount(), 1);
    // The change marked before the dialog opened must outlive the failed save.
    EXPECT_TRUE(window->ContentsChanged());
}

} // namespace
