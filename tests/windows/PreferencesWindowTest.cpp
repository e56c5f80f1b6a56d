/*
 * Works the Preferences window as a user would and compares what it shows with what reaches
 * storage. The fixture joins an ApplicationPreferences to an in-memory store and answers modal
 * dialogs by script; run() opens a new window, lets the test's action work it and keeps its save
 * failure. Save carries the controls' values into the preferences and on into the store's
 * "Quillary" dictionary, where they are text. The preferences outlive each window, so a second
 * run() in a test opens with what the first one left.
 */
#include "support/GuiTestApp.h"
#include "support/MemoryUserDefaults.h"

#include "controls/SelectColorButton.h"
#include "platform/gui/AnsweringDialogs.h"
#include "shell/ApplicationPreferences.h"
#include "shell/IniUserDefaults.h"
#include "windows/PreferencesWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

// GoogleTest finds this by the namespace of its argument. QRect is in the global one, so the
// function must stay outside the unnamed namespace below; otherwise a failed comparison would not
// print in this form, such as "20, 14, 393 x 230".
inline void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}

namespace {

// In-memory defaults that keep the dictionary of every save that reached storage.
struct RecordingDefaults : MemoryUserDefaults {
    std::vector<PreferenceDictionary> writes;
    void synchronize() override
    {
        // The count is compared across the base call, so a save that did not raise it leaves no
        // entry in writes.
        const int before = saves;
        MemoryUserDefaults::synchronize();
        if (saves != before)
            writes.push_back(stored.value(QStringLiteral("Quillary")));
    }
};

// The keys in the order Save stores them, as the store keeps them.
const QStringList SaveOrder = {"Converter",         "EdgeDepth",           "FillInteriorPixels", "AutoScale",
                               "OversizeAlwaysAsk", "OversizeCenterImage", "OversizeScaleImage", "Tranparency",
                               "AutoScaleWarning",  "NearWhiteColor"};

struct Preferences : ::testing::Test {
    void SetUp() override { prefs.initPreferences(defaults); }

    // Makes a new Preferences window, as the Preferences command does, and works it with action
    // while it is shown modally.
    void run(const std::function<void(PreferencesWindow&)>& action)
    {
        // The window lives for this one call, so each run() reads the preferences afresh.
        PreferencesWindow window(prefs);
        // Queued before runModal(), which returns only after the window has closed. The cast holds
        // because the dialog being run is the PreferencesWindow made above. The action has to
        // close the window itself, by a button, a key or close().
        answers->answerModal([&](QDialog& dialog) { action(static_cast<PreferencesWindow&>(dialog)); });
        Gui::dialogs().runModal(window);
        EXPECT_FALSE(window.isVisible());
        // Shows that the action was really used; without this, a test whose action never ran would
        // pass with none of its checks made.
        EXPECT_EQ(answers->pendingAnswers(), 0);
        // Copied out here because the window is gone once run() returns.
        lastFailure = window.saveFailure();
    }

    QString stored(const QString& key) const { return defaults->stored.value("Quillary").value(key); }

    // The test keeps its own hold on the store it hands to prefs, so that it can look at the
    // stored text, count the saves or make them fail.
    std::shared_ptr<RecordingDefaults> defaults = std::make_shared<RecordingDefaults>();
    ApplicationPreferences prefs;
    std::shared_ptr<Gui::AnsweringDialogs> answers = std::make_shared<Gui::AnsweringDialogs>();
    // Has to be declared after answers, since members are initialised in the order of their
    // declaration and this one is built from it.
    Gui::ScopedDialogs scoped{answers};
    QString lastFailure;
};

// Changes every control away from the default preferences.
void changeEverything(PreferencesWindow& w)
{
    // Rows count from 0 but the stored numbers from 1: row 0 is stored as converter 1, and row 3
    // as edge depth 4.
    w.ConverterPopup()->setCurrentIndex(0);
    w.EdgeDepthPopup()->setCurrentIndex(3);
    w.FillCheckbox()->setChecked(false);
    w.AutoScaleCheckbox()->setChecked(true);
    w.UseRadioButton()->click();
    w.CenterImageCheckbox()->setChecked(false);
    w.ScaleImageCheckbox()->setChecked(false);
    w.TransparencySlider()->setValue(80);
    w.SkipAutoScaleWarningCheckbox()->setChecked(true);
    w.NearWhiteColorButton()->setColor(rgb(1, 2, 3));
}

TEST_F(Preferences, OpensWithTheDefaultsOnTheGeneralTabAndEveryControlInPlace)
{
    run([](PreferencesWindow& w) {
        EXPECT_EQ(w.windowTitle(), "Preferences");
        EXPECT_EQ(w.size(), QSize(433, 297));
        // Equal limits mean that the window cannot be resized.
        EXPECT_EQ(w.minimumSize(), w.maximumSize());
        EXPECT_EQ(w.preferencesPanel()->currentIndex(), 0);
        EXPECT_FALSE(w.AutoScaleCheckbox()->isChecked());
        EXPECT_FALSE(w.SkipAutoScaleWarningCheckbox()->isChecked());
        EXPECT_EQ(w.ConverterPopup()->currentText(), "Grayscale Edge Blend");
        EXPECT_EQ(w.EdgeDepthPopup()->currentText(), "1");
        EXPECT_TRUE(w.FillCheckbox()->isChecked());
        EXPECT_EQ(w.TransparencySlider()->value(), 50);
        EXPECT_EQ(w.TransparencyField()->text(), "50%");
        EXPECT_EQ(w.NearWhiteColorButton()->getColor(), rgb(175, 89, 228));
        EXPECT_TRUE(w.AlwaysAskRadioButton()->isChecked());
        EXPECT_FALSE(w.UseRadioButton()->isChecked());
        EXPECT_TRUE(w.ScaleImageCheckbox()->isChecked());
        EXPECT_TRUE(w.CenterImageCheckbox()->isChecked());
        // The two boxes belong to the other radio button, so they are ticked but disabled while
        // "Always ask" is selected.
        EXPECT_FALSE(w.ScaleImageCheckbox()->isEnabled());
        EXPECT_FALSE(w.CenterImageCheckbox()->isEnabled());
        EXPECT_TRUE(w.SaveButton()->isDefault());
        EXPECT_FALSE(w.CancelButton()->isDefault());

        struct Row {
            const char* name;
            int page;   // -1: on the window, else the tab
            QRect rect; // window coordinates
            QString text;
        };
        // The names are the widgets' object names, by which findChild() looks them up below. The
        // text stays empty for the kinds of control that the text check below does not read.
        const Row rows[] = {
            {"preferencesPanel", -1, {20, 14, 393, 230}, ""},
            {"FillCheckbox", 1, {250, 88, 127, 20}, "Fill interior pixels"},
            {"ConverterPopup", 1, {108, 56, 272, 20}, ""},
            {"ConverterLabel", 1, {40, 56, 65, 20}, "Converter:"},
            {"EdgeDepthPopup", 1, {117, 87, 80, 20}, ""},
            {"EdgeDepthLabel", 1, {40, 88, 76, 20}, "Edge depth:"},
            {"CenterImageCheckbox", 2, {98, 210, 107, 20}, "Center image"},
            {"AutoScaleCheckbox", 0, {38, 57, 362, 20}, "Automatically create smaller icons"},
            {"TransparencyGroupbox", 1, {32, 120, 369, 59}, "Edge Transparency"},
            {"TransparencyResetButton", 1, {314, 148, 60, 22}, "Reset"},
            {"TransparencyField", 1, {46, 148, 38, 20}, "50%"},
            {"TransparencySlider", 1, {96, 153, 202, 15}, ""},
            {"SkipAutoScaleWarningCheckbox", 0, {38, 89, 229, 20}, "Skip \"Auto Scale\" warning dialog"},
            {"AlwaysAskRadioButton", 2, {65, 114, 173, 20}, "Always ask for settings"},
            {"UseRadioButton", 2, {65, 146, 291, 20}, "Automatically convert using these settings"},
            {"ScaleImageCheckbox", 2, {98, 178, 94, 20}, "Scale image"},
            {"OversizeLabel",
             2,
             {65, 66, 304, 36},
             "When importing an image that is not the correct size, Quillary should..."},
            {"NearWhiteColorLabel", 1, {32, 198, 147, 20}, "Near white pixel color:"},
            {"NearWhiteColorButton", 1, {191, 198, 38, 20}, ""},
            {"CancelButton", -1, {263, 257, 69, 20}, "Cancel"},
            {"SaveButton", -1, {344, 257, 69, 20}, "Save"},
        };
        QTabWidget* panel = w.preferencesPanel();
        EXPECT_EQ(panel->count(), 3);
        EXPECT_EQ(panel->tabText(0), "General");
        EXPECT_EQ(panel->tabText(1), "Settings");
        EXPECT_EQ(panel->tabText(2), "Import");
        // Each tab is brought to the front in turn, because a control on a hidden tab would fail
        // the isVisible() check.
        for (int page = 0; page < 3; ++page) {
            panel->setCurrentIndex(page);
            for (const Row& row : rows) {
                // Controls that sit on the window itself are checked once, with the first tab:
                // page -1 passes when page is 0 and is skipped when it is 1 or 2.
                if (row.page != page && !(row.page == -1 && page == 0))
                    continue;
                SCOPED_TRACE(row.name);
                auto* control = w.findChild<QWidget*>(QString::fromLatin1(row.name));
                ASSERT_NE(control, nullptr);
                // A control's own position is relative to its parent, so it is mapped up to the
                // window before it is compared with the table.
                EXPECT_EQ(QRect(control->mapTo(&w, QPoint(0, 0)), control->size()), row.rect);
                EXPECT_TRUE(control->isVisible());
                // The position alone would not tell on which tab a control lies, as the pages
                // share the same area.
                if (row.page >= 0) {
                    EXPECT_TRUE(panel->widget(row.page)->isAncestorOf(control));
                }
                // QAbstractButton covers the push buttons, check boxes and radio buttons alike.
                // Popups, the slider and the tab panel match none of the three, so their text
                // stays empty as in the table.
                QString text;
                if (auto* box = qobject_cast<QGroupBox*>(control))
                    text = box->title();
                else if (auto* label = qobject_cast<QLabel*>(control))
                    text = label->text();
                else if (auto* button = qobject_cast<QAbstractButton*>(control))
                    text = button->text();
                EXPECT_EQ(text, row.text);
            }
        }
        // Ends the modal run that run() is waiting in.
        w.CancelButton()->click();
    });
}

TEST_F(Preferences, StoredValuesShowInTheirRowsAndChoicesAreStoredBack)
{
    struct Case {
        const char* what;
        std::function<void(ApplicationPreferences&)> store; // before the window opens
        std::function<QString(PreferencesWindow&)> shown;
        QString expectedShown;
        std::function<void(PreferencesWindow&)> choose; // then Save
        QString key;
        QString expectedStored;
    };
    // Readers and the empty choice that several rows share; the other rows bring their own.
    const auto converter = [](PreferencesWindow& w) { return w.ConverterPopup()->currentText(); };
    const auto depth = [](PreferencesWindow& w) { return w.EdgeDepthPopup()->currentText(); };
    const auto transparency = [](PreferencesWindow& w) { return w.TransparencyField()->text(); };
    const auto nothing = [](PreferencesWindow&) {};
    // Shown and stored forms differ. A check box is read as "0" or "1" but stored as "false" or
    // "true". The colour is read in hexadecimal, where rgb(1, 2, 3) is 010203 and loses its
    // leading zero, but is stored as three decimal numbers. For "converter 1", the value 1 shows
    // the first row, "Flat Mask"; choosing index 1 then stores "2".
    const Case cases[] = {
        {"converter 1", [](auto& p) { p.setConverterPref(1); }, converter, "Flat Mask",
         [](auto& w) { w.ConverterPopup()->setCurrentIndex(1); }, "Converter", "2"},
        {"converter 3", [](auto& p) { p.setConverterPref(3); }, converter, "Grayscale Edge Blend",
         [](auto& w) { w.ConverterPopup()->setCurrentIndex(0); }, "Converter", "1"},
        {"depth 4", [](auto& p) { p.setEdgeDepthPref(4); }, depth, "4",
         [](auto& w) { w.EdgeDepthPopup()->setCurrentIndex(2); }, "EdgeDepth", "3"},
        {"depth 2", [](auto& p) { p.setEdgeDepthPref(2); }, depth, "2", nothing, "EdgeDepth", "2"},
        {"transparency 0", [](auto& p) { p.setTransparencyPref(0); }, transparency, "0%",
         [](auto& w) { w.TransparencySlider()->setValue(100); }, "Tranparency", "100"},
        {"fill off", [](auto& p) { p.setFillInteriorPixelsPref(false); },
         [](auto& w) { return QString::number(w.FillCheckbox()->isChecked()); }, "0",
         [](auto& w) { w.FillCheckbox()->setChecked(true); }, "FillInteriorPixels", "true"},
        {"auto scale on", [](auto& p) { p.setAutoScalePref(true); },
         [](auto& w) { return QString::number(w.AutoScaleCheckbox()->isChecked()); }, "1",
         [](auto& w) { w.AutoScaleCheckbox()->setChecked(false); }, "AutoScale", "false"},
        {"skip warning on", [](auto& p) { p.setBypassAutoScalingPref(true); },
         [](auto& w) { return QString::number(w.SkipAutoScaleWarningCheckbox()->isChecked()); }, "1", nothing,
         "AutoScaleWarning", "true"},
        {"colour", [](auto& p) { p.setNearWhiteColorPref(rgb(1, 2, 3)); },
         [](auto& w) { return QString::number(w.NearWhiteColorButton()->getColor(), 16); }, "10203",
         [](auto& w) { w.NearWhiteColorButton()->setColor(rgb(10, 11, 12)); }, "NearWhiteColor", "10 11 12"},
        // Stored outside their ranges (edited by hand): the setting's default is shown, and
        // stored back by Save, never a row that does not exist.
        {"converter 7", [](auto& p) { p.setConverterPref(7); }, converter, "Grayscale Edge Blend", nothing, "Converter",
         "3"},
        {"converter 0", [](auto& p) { p.setConverterPref(0); }, converter, "Grayscale Edge Blend", nothing, "Converter",
         "3"},
        {"depth 0", [](auto& p) { p.setEdgeDepthPref(0); }, depth, "1", nothing, "EdgeDepth", "1"},
        {"depth 9", [](auto& p) { p.setEdgeDepthPref(9); }, depth, "1", nothing, "EdgeDepth", "1"},
        {"transparency 150", [](auto& p) { p.setTransparencyPref(150); }, transparency, "50%", nothing, "Tranparency",
         "50"},
        {"transparency -3", [](auto& p) { p.setTransparencyPref(-3); }, transparency, "50%", nothing, "Tranparency",
         "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new store for every case, so that no value from the case before can show up. The
        // preferences must be joined to it before c.store() sets the value, and stored() below
        // reads it through the same member.
        defaults = std::make_shared<RecordingDefaults>();
        prefs.initPreferences(defaults);
        c.store(prefs);
        run([&](PreferencesWindow& w) {
            // Read before the choice is made, so it tests the value that the window loaded.
            EXPECT_EQ(c.shown(w), c.expectedShown);
            c.choose(w);
            w.SaveButton()->click();
        });
        // Where nothing was chosen, this tests that Save stores the value on show: a depth of 9
        // opens as "1" and is stored as "1".
        EXPECT_EQ(stored(c.key), c.expectedStored);
    }
}

TEST_F(Preferences, ConvertingWithoutAskingOpensSelectedAndTheRadioButtonsDriveTheBoxes)
{
    // Only these two are set; scaling keeps its default of true, so the two boxes must open with
    // different ticks.
    prefs.setOversizeAlwaysAskPref(false);
    prefs.setOversizeCenterImagePref(false);
    run([](PreferencesWindow& w) {
        EXPECT_TRUE(w.UseRadioButton()->isChecked());
        EXPECT_FALSE(w.AlwaysAskRadioButton()->isChecked());
        EXPECT_TRUE(w.ScaleImageCheckbox()->isEnabled());
        EXPECT_TRUE(w.CenterImageCheckbox()->isEnabled());
        EXPECT_FALSE(w.CenterImageCheckbox()->isChecked());
        EXPECT_TRUE(w.ScaleImageCheckbox()->isChecked());
        w.SaveButton()->click();
    });
    // Saved unchanged, it stays what it was.
    EXPECT_EQ(stored("OversizeAlwaysAsk"), "false");

    // A second window, which opens with what the first one saved: centring off and scaling on.
    run([](PreferencesWindow& w) {
        // Brings the Import tab to the front, so that the mouse click below goes to a button that
        // is on show.
        w.preferencesPanel()->setCurrentIndex(2);
        // Both ticks are turned round from their stored values, so the stored results below can
        // come only from this window's boxes.
        w.CenterImageCheckbox()->setChecked(true);
        w.ScaleImageCheckbox()->setChecked(false);
        QTest::mouseClick(w.AlwaysAskRadioButton(), Qt::LeftButton);
        EXPECT_TRUE(w.AlwaysAskRadioButton()->isChecked());
        EXPECT_FALSE(w.UseRadioButton()->isChecked());
        // Disabled, their ticks kept, and stored as they are.
        EXPECT_FALSE(w.ScaleImageCheckbox()->isEnabled());
        EXPECT_FALSE(w.CenterImageCheckbox()->isEnabled());
        EXPECT_TRUE(w.CenterImageCheckbox()->isChecked());
        EXPECT_FALSE(w.ScaleImageCheckbox()->isChecked());
        w.SaveButton()->click();
    });
    // The boxes' values are stored even though "Always ask" is selected and they are disabled.
    EXPECT_EQ(stored("OversizeAlwaysAsk"), "true");
    EXPECT_EQ(stored("OversizeCenterImage"), "true");
    EXPECT_EQ(stored("OversizeScaleImage"), "false");
    EXPECT_TRUE(prefs.getOversizeAlwaysAskPref());
}

TEST_F(Preferences, TheLabelFollowsTheSliderAndResetStoresNothing)
{
    // Taken as a starting point, so that only saves made from here on count.
    const int savesBefore = defaults->saves;
    run([](PreferencesWindow& w) {
        w.preferencesPanel()->setCurrentIndex(1);
        QSlider* slider = w.TransparencySlider();
        // The two ends show that the slider's range does not cut them off; 37 leaves it away from
        // 50, so that Reset has something to change.
        for (int value : {0, 100, 37}) {
            slider->setValue(value);
            EXPECT_EQ(w.TransparencyField()->text(), QString::number(value) + "%");
        }
        QTest::mouseClick(w.TransparencyResetButton(), Qt::LeftButton);
        EXPECT_EQ(slider->value(), 50);
        EXPECT_EQ(w.TransparencyField()->text(), "50%");
        w.CancelButton()->click();
    });
    // Neither moving the slider nor pressing Reset has saved anything by itself.
    EXPECT_EQ(defaults->saves, savesBefore);
}

TEST_F(Preferences, CancelEscapeAndTheCloseBoxLeaveThePreferencesFileAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Quillary.conf");
    // From here on the preferences use a real file in place of the fixture's in-memory store, so
    // the test can compare its bytes.
    prefs.initPreferences(std::make_shared<IniUserDefaults>(path));
    // Creates the file. The value 30 is neither the default of 50 nor the 80 that
    // changeEverything() sets, so a return to the default and a leaked edit would both be noticed.
    prefs.setTransparencyPref(30);
    // Opens the file again on each call, so it returns what is on disk at that moment.
    const auto bytes = [&] {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray before = bytes();
    // With an empty file, the comparisons below could pass without proving anything.
    ASSERT_FALSE(before.isEmpty());

    const std::pair<const char*, std::function<void(PreferencesWindow&)>> ways[] = {
        {"Cancel", [](PreferencesWindow& w) { QTest::mouseClick(w.CancelButton(), Qt::LeftButton); }},
        {"Escape", [](PreferencesWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"close box", [](PreferencesWindow& w) { w.close(); }},
    };
    for (const auto& [how, dismiss] : ways) {
        SCOPED_TRACE(how);
        // The copy is needed because C++17 does not let a lambda capture a structured binding
        // directly; how and dismiss are such bindings.
        run([&, dismiss = dismiss](PreferencesWindow& w) {
            changeEverything(w);
            dismiss(w);
            // Checked inside the action, so it is the dismissal itself that must have hidden the
            // window.
            EXPECT_FALSE(w.isVisible());
        });
        EXPECT_EQ(bytes(), before);
        // The preferences in memory must be untouched as well, not just the file. Apart from the
        // transparency, these are the defaults.
        EXPECT_EQ(prefs.getTransparencyPref(), 30);
        EXPECT_EQ(prefs.getConverterPref(), 3);
        EXPECT_TRUE(prefs.getOversizeAlwaysAskPref());
        EXPECT_EQ(prefs.getNearWhiteColorPref(), ApplicationPreferences::DefaultNearWhiteColor);
        EXPECT_TRUE(lastFailure.isEmpty());
    }
    // The next opening shows the stored values, not the edits.
    run([](PreferencesWindow& w) {
        EXPECT_EQ(w.TransparencySlider()->value(), 30);
        EXPECT_TRUE(w.AlwaysAskRadioButton()->isChecked());
        // Converter 3, the default, is the row with index 2.
        EXPECT_EQ(w.ConverterPopup()->currentIndex(), 2);
        w.close();
    });
}

TEST_F(Preferences, SaveStoresAndSavesEachOfTheTenInOrder)
{
    // Every value changed: each of the ten saves adds one changed key to the one before.
    defaults->writes.clear();
    run([](PreferencesWindow& w) {
        changeEverything(w);
        w.SaveButton()->click();
    });
    // Stops the test here if the count is wrong; front() on an empty list would be undefined.
    ASSERT_EQ(defaults->writes.size(), 10u);
    // The first save has no earlier one to be compared with, so its key is taken to be the first
    // of SaveOrder. A wrong guess would still be noticed: if EdgeDepth were saved first, Converter
    // would turn up in a later save and the lists would differ.
    PreferenceDictionary previous = defaults->writes.front();
    QStringList order = {SaveOrder[0]};
    for (std::size_t i = 1; i < defaults->writes.size(); ++i) {
        const PreferenceDictionary& now = defaults->writes[i];
        // Finds what this save changed by comparing it with the one before. If a save changed two
        // keys, both would be added, and if it changed none, nothing would be, so the order also
        // shows that each save brings one key.
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            if (previous.value(it.key()) != it.value())
                order << it.key();
        previous = now;
    }
    EXPECT_EQ(order, SaveOrder);
    // The values of changeEverything() as text: rows plus one, check boxes as words, the colour as
    // three decimal numbers.
    const PreferenceDictionary expected = {
        {"Converter", "1"},
        {"EdgeDepth", "4"},
        {"FillInteriorPixels", "false"},
        {"AutoScale", "true"},
        {"OversizeAlwaysAsk", "false"},
        {"OversizeCenterImage", "false"},
        {"OversizeScaleImage", "false"},
        {"Tranparency", "80"},
        {"AutoScaleWarning", "true"},
        {"NearWhiteColor", "1 2 3"},
    };
    EXPECT_EQ(defaults->stored.value("Quillary"), expected);
    EXPECT_EQ(prefs.getEdgeDepthPref(), 4);
    EXPECT_EQ(prefs.getNearWhiteColorPref(), rgb(1, 2, 3));

    // With nothing changed, the Return key presses Save, which still saves ten times.
    defaults->writes.clear();
    // The key goes to the window and reaches Save because that is the default button.
    run([](PreferencesWindow& w) { QTest::keyClick(&w, Qt::Key_Return); });
    EXPECT_EQ(defaults->writes.size(), 10u);
    EXPECT_EQ(defaults->stored.value("Quillary"), expected);

    // Opened again after a Save: the saved values, on the General tab.
    run([](PreferencesWindow& w) {
        // The window before was closed by Save, which must not have left its tab or its old values
        // behind for this new one.
        EXPECT_EQ(w.preferencesPanel()->currentIndex(), 0);
        EXPECT_EQ(w.EdgeDepthPopup()->currentText(), "4");
        EXPECT_TRUE(w.UseRadioButton()->isChecked());
        w.close();
    });
}

TEST_F(Preferences, AFailedSaveKeepsTheChoicesForThisRunAndTellsWhy)
{
    // The dictionary as it stands before the failure, to show later that the failed save changed
    // nothing in it.
    const PreferenceDictionary before = defaults->stored.value("Quillary");
    defaults->failWrites = true;
    run([](PreferencesWindow& w) {
        // Index 1 stands for converter 2, the number expected in the preferences below.
        w.ConverterPopup()->setCurrentIndex(1);
        w.TransparencySlider()->setValue(10);
        w.SaveButton()->click();
    });
    EXPECT_EQ(lastFailure, "The disk is full.");
    // The store keeps its old contents while the preferences in memory take the new values, so the
    // two differ until a save succeeds.
    EXPECT_EQ(defaults->stored.value("Quillary"), before);
    EXPECT_EQ(prefs.getConverterPref(), 2);
    EXPECT_EQ(prefs.getTransparencyPref(), 10);

    // Once the store can be written again, the next save writes them.
    defaults->failWrites = false;
    // Nothing is edited here: the new window opens with the 2 and the 10 kept in memory, and Save
    // writes them out.
    run([](PreferencesWindow& w) { w.SaveButton()->click(); });
    // This is the new window's own result; run() has replaced the earlier failure with it.
    EXPECT_TRUE(lastFailure.isEmpty());
    EXPECT_EQ(stored("Converter"), "2");
    EXPECT_EQ(stored("Tranparency"), "10");
}

} // namespace
