/*
 * Checks the application's ten preferences from the typed getters and setters down to the file.
 * Opening loads what is stored, adds the missing defaults and saves; after that each setter
 * changes the value in memory and saves at once, so a storage error reaches the caller of the
 * setter. The first tests use in-memory defaults and count saves, while the UserDefaultsFile tests
 * use a real file below a temporary XDG_CONFIG_HOME. Getters return what is stored without
 * checking its range; defaultMaskSettings is where values are brought into the range of the
 * controls.
 */
#include "shell/ApplicationPreferences.h"
#include "imaging/MaskSettings.h"
#include "shell/IniUserDefaults.h"
#include "support/BoundedRun.h"
#include "support/MemoryUserDefaults.h"
#include "support/QtTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {
// The key of the dictionary in the defaults, which is also the group heading in the preferences
// file.
const QString Tag = QStringLiteral("Quillary");

// The names and texts exactly as they are stored, the spelling Tranparency included: under another
// key, values that users have already saved would no longer be found.
const PreferenceDictionary Defaults = {
    {"Converter", "3"},
    {"EdgeDepth", "1"},
    {"FillInteriorPixels", "true"},
    {"AutoScale", "false"},
    {"OversizeAlwaysAsk", "true"},
    {"OversizeScaleImage", "true"},
    {"OversizeCenterImage", "true"},
    {"Tranparency", "50"},
    {"AutoScaleWarning", "false"},
    {"NearWhiteColor", "175 89 228"},
};

// The typed counterpart of the Defaults table above; a changed default has to be changed in both.
void expectDefaults(const ApplicationPreferences& p)
{
    EXPECT_EQ(p.getConverterPref(), 3);
    EXPECT_EQ(p.getEdgeDepthPref(), 1);
    EXPECT_TRUE(p.getFillInteriorPixelsPref());
    EXPECT_FALSE(p.getAutoScalePref());
    EXPECT_TRUE(p.getOversizeAlwaysAskPref());
    EXPECT_TRUE(p.getOversizeScaleImagePref());
    EXPECT_TRUE(p.getOversizeCenterImagePref());
    EXPECT_EQ(p.getTransparencyPref(), 50);
    EXPECT_FALSE(p.getSkipAutoScalingPref());
    EXPECT_EQ(p.getNearWhiteColorPref(), rgb(175, 89, 228));
}

// XDG_CONFIG_HOME pointed at a fresh folder for the test's length.
class ConfigHome {
public:
    ConfigHome()
    {
        // Kept as an optional so that the destructor can tell a variable that was empty from one
        // that was not set.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            m_old = old;
        set(m_dir.path());
    }
    // The body runs before the members are destroyed, so the variable stops pointing at the
    // temporary folder before that folder is removed.
    ~ConfigHome()
    {
        if (m_old)
            qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(*m_old));
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    // Changes the variable only: path, file, contents and write go on using the temporary folder.
    void set(const QString& path) { qputenv("XDG_CONFIG_HOME", path.toLocal8Bit()); }
    QString path() const { return m_dir.path(); }
    QString file() const { return m_dir.path() + QStringLiteral("/Quillary/Quillary.conf"); }
    // A file that is missing or cannot be opened reads the same as an empty one.
    QByteArray contents() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QByteArray& text) const
    {
        // Nothing has made the folder yet when a test plants a file before the first start. A
        // failed assertion below leaves only this function, not the calling test.
        QDir().mkpath(QFileInfo(file()).path());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private:
    QTemporaryDir m_dir;
    std::optional<std::string> m_old;
};
} // namespace

TEST(ApplicationPreferences, FirstStartWritesTheTenDefaultsInOneSave)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    ApplicationPreferences prefs;
    // There is no store until initPreferences makes one, so its users must allow for null before
    // that.
    EXPECT_EQ(prefs.getPreferences(), nullptr);
    EXPECT_EQ(prefs.getConverterPref(), 0) << "zero until opened";
    prefs.initPreferences(defaults);
    // The defaults are collected in memory and written together, so storage never holds only some
    // of them.
    EXPECT_EQ(defaults->saves, 1);
    EXPECT_EQ(defaults->stored.value(Tag), Defaults);
    EXPECT_FALSE(prefs.getPreferences()->isDirty());
    expectDefaults(prefs);
}

TEST(ApplicationPreferences, StoredValuesComeBackRawAndUnknownKeysStay)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    defaults->stored[Tag] = {{"Converter", "7"},           {"FillInteriorPixels", "no"}, {"Tranparency", "abc"},
                             {"AutoScaleWarning", "true"}, {"NearWhiteColor", "1 2"},    {"FromAnotherVersion", "x"}};
    ApplicationPreferences prefs;
    prefs.initPreferences(defaults);
    // 7 lies outside what the controls offer, yet the getter returns it as stored.
    EXPECT_EQ(prefs.getConverterPref(), 7);
    EXPECT_FALSE(prefs.getFillInteriorPixelsPref());
    EXPECT_EQ(prefs.getTransparencyPref(), 0);
    EXPECT_TRUE(prefs.getSkipAutoScalingPref());
    // The missing third number of the colour counts as 0.
    EXPECT_EQ(prefs.getNearWhiteColorPref(), rgb(1, 2, 0));
    EXPECT_EQ(prefs.getEdgeDepthPref(), 1) << "a missing key gets its default";
    const PreferenceDictionary& stored = defaults->stored[Tag];
    EXPECT_EQ(stored.value(QStringLiteral("Converter")), "7") << "nothing is overwritten";
    EXPECT_EQ(stored.value(QStringLiteral("FromAnotherVersion")), "x");
    // Six entries were planted, five of them known, so the five missing defaults are added: 6 + 5
    // = 11.
    EXPECT_EQ(stored.size(), 11);
}

TEST(ApplicationPreferences, EverySetterSavesAtOnce)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    ApplicationPreferences prefs;
    prefs.initPreferences(defaults);
    // A reference and not a copy, so the checks below see what each setter has just saved.
    const PreferenceDictionary& stored = defaults->stored[Tag];
    int saves = defaults->saves;
    // Raises the expected count by one on each call, so it has to follow every setter exactly
    // once; two setters in a row would break the count.
    const auto savedOnce = [&](const char* key, const char* text) {
        EXPECT_EQ(defaults->saves, ++saves) << key;
        EXPECT_EQ(stored.value(QString::fromUtf8(key)), text) << key;
    };
    prefs.setConverterPref(2);
    savedOnce("Converter", "2");
    prefs.setConverterPref(2); // the same value still writes and saves
    savedOnce("Converter", "2");
    prefs.setEdgeDepthPref(4);
    savedOnce("EdgeDepth", "4");
    prefs.setFillInteriorPixelsPref(false);
    savedOnce("FillInteriorPixels", "false");
    prefs.setAutoScalePref(true);
    savedOnce("AutoScale", "true");
    prefs.setOversizeAlwaysAskPref(false);
    savedOnce("OversizeAlwaysAsk", "false");
    prefs.setOversizeScaleImagePref(false);
    savedOnce("OversizeScaleImage", "false");
    prefs.setOversizeCenterImagePref(false);
    savedOnce("OversizeCenterImage", "false");
    prefs.setTransparencyPref(150); // setters do not check ranges
    savedOnce("Tranparency", "150");
    // One value under three names: this setter writes the key AutoScaleWarning, and
    // getSkipAutoScalingPref reads it back.
    prefs.setBypassAutoScalingPref(true);
    savedOnce("AutoScaleWarning", "true");
    prefs.setNearWhiteColorPref(rgb(1, 2, 3));
    savedOnce("NearWhiteColor", "1 2 3");
    EXPECT_EQ(stored.size(), 10);

    EXPECT_EQ(prefs.getConverterPref(), 2);
    EXPECT_EQ(prefs.getTransparencyPref(), 150);
    EXPECT_EQ(prefs.getNearWhiteColorPref(), rgb(1, 2, 3));
}

TEST(ApplicationPreferences, AFailedSaveReachesTheCallerAndLeavesTheStoreDirty)
{
    auto defaults = std::make_shared<MemoryUserDefaults>();
    ApplicationPreferences prefs;
    prefs.initPreferences(defaults);
    defaults->failWrites = true;
    // The value is changed in memory before the save, so after the exception the getter and the
    // store say 20 while storage still says 50.
    EXPECT_THROW(prefs.setTransparencyPref(20), PreferenceStoreError);
    EXPECT_EQ(prefs.getTransparencyPref(), 20);
    EXPECT_EQ(prefs.getPreferences()->getPreference(QStringLiteral("Tranparency")), "20");
    EXPECT_TRUE(prefs.getPreferences()->isDirty());
    EXPECT_EQ(defaults->stored[Tag].value(QStringLiteral("Tranparency")), "50");

    // Storage already holds all ten names here, yet opening throws, so initPreferences saves even
    // if nothing was missing.
    ApplicationPreferences firstStart;
    EXPECT_THROW(firstStart.initPreferences(defaults), PreferenceStoreError);
}

TEST(UserDefaultsFile, LivesUnderTheConfigHome)
{
    ConfigHome home;
    EXPECT_EQ(IniUserDefaults::defaultFilePath(), home.file());
    // This leaves the variable set but empty. Like the relative path below, it is ignored in
    // favour of .config in the home folder.
    home.set(QString());
    EXPECT_EQ(IniUserDefaults::defaultFilePath(), QDir::homePath() + QStringLiteral("/.config/Quillary/Quillary.conf"));
    home.set(QStringLiteral("relative/path"));
    EXPECT_EQ(IniUserDefaults::defaultFilePath(), QDir::homePath() + QStringLiteral("/.config/Quillary/Quillary.conf"));
}

TEST(UserDefaultsFile, FirstStartWritesReadableLinesAndSettersSurviveARestart)
{
    ConfigHome home;
    {
        // The preferences object ends with its block, so the next one can know only what reached
        // the file, as after a restart.
        ApplicationPreferences prefs;
        prefs.initPreferences();
        expectDefaults(prefs);
    }
    // The keys are written in sorted order, not in the order in which they were added, which makes
    // an exact comparison possible.
    EXPECT_EQ(home.contents(), "[Quillary]\n"
                               "AutoScale=false\n"
                               "AutoScaleWarning=false\n"
                               "Converter=3\n"
                               "EdgeDepth=1\n"
                               "FillInteriorPixels=true\n"
                               "NearWhiteColor=175 89 228\n"
                               "OversizeAlwaysAsk=true\n"
                               "OversizeCenterImage=true\n"
                               "OversizeScaleImage=true\n"
                               "Tranparency=50\n");
    {
        ApplicationPreferences prefs;
        prefs.initPreferences();
        expectDefaults(prefs);
        // Every value set here differs from its default, so the third start cannot pass by falling
        // back on defaults.
        prefs.setConverterPref(1);
        prefs.setEdgeDepthPref(3);
        prefs.setFillInteriorPixelsPref(false);
        prefs.setAutoScalePref(true);
        prefs.setOversizeAlwaysAskPref(false);
        prefs.setOversizeScaleImagePref(false);
        prefs.setOversizeCenterImagePref(false);
        prefs.setTransparencyPref(75);
        prefs.setBypassAutoScalingPref(true);
        prefs.setNearWhiteColorPref(rgb(1, 2, 3));
        EXPECT_TRUE(home.contents().contains("NearWhiteColor=1 2 3\n"))
            << "the last setter has saved before the restart";
    }
    ApplicationPreferences prefs;
    prefs.initPreferences();
    EXPECT_EQ(prefs.getConverterPref(), 1);
    EXPECT_EQ(prefs.getEdgeDepthPref(), 3);
    EXPECT_FALSE(prefs.getFillInteriorPixelsPref());
    EXPECT_TRUE(prefs.getAutoScalePref());
    EXPECT_FALSE(prefs.getOversizeAlwaysAskPref());
    EXPECT_FALSE(prefs.getOversizeScaleImagePref());
    EXPECT_FALSE(prefs.getOversizeCenterImagePref());
    EXPECT_EQ(prefs.getTransparencyPref(), 75);
    EXPECT_TRUE(prefs.getSkipAutoScalingPref());
    EXPECT_EQ(prefs.getNearWhiteColorPref(), rgb(1, 2, 3));
}

TEST(UserDefaultsFile, UnknownKeysAndOtherGroupsSurviveEverySave)
{
    ConfigHome home;
    home.write("[Elsewhere]\nkeep=1\n\n[Quillary]\nConverter=2\nFutureOption=a, b\n");
    ApplicationPreferences prefs;
    prefs.initPreferences();
    EXPECT_EQ(prefs.getConverterPref(), 2);
    prefs.setAutoScalePref(true);
    const QByteArray text = home.contents();
    EXPECT_TRUE(text.contains("[Elsewhere]\nkeep=1\n")) << text.toStdString();
    // The text was planted without quotes and comes back with them: the value is preserved, though
    // not its exact spelling in the file.
    EXPECT_TRUE(text.contains("FutureOption=\"a, b\"\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Converter=2\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("AutoScale=true\n")) << text.toStdString();
}

TEST(UserDefaultsFile, AnUnwritableFolderIsAnError)
{
    ConfigHome home;
    // A config home that is a regular file: the folder for the preferences cannot be made.
    const QString blocker = home.path() + QStringLiteral("/not-a-folder");
    {
        // Opening for writing creates the empty file, and the end of the block closes it before
        // the path is used as the config home.
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    home.set(blocker);
    ApplicationPreferences prefs;
    EXPECT_THROW(prefs.initPreferences(), PreferenceStoreError);
    // The store exists although opening threw, and it is dirty because the defaults are in memory
    // but were never written.
    ASSERT_NE(prefs.getPreferences(), nullptr);
    EXPECT_TRUE(prefs.getPreferences()->isDirty());
}

// A preferences file that cannot be read is an error that says why and where the file is, so
// that the user can mend it; the file is left as it is. A named pipe is never opened.
TEST(UserDefaultsFile, AFileThatCannotBeReadIsLeftAsItIsAndTheErrorSaysWhyAndWhere)
{
    // The heading lacks its closing bracket and a control byte follows. The escape \x01 ends by
    // itself, since g is not a hex digit.
    const QByteArray damaged = "[Quillary\nConverter=2\n\x01garbage that matters to the user\n";
    const struct {
        const char* what;
        // Puts the obstacle where the preferences file belongs; reason is then the first sentence
        // of the error expected for it.
        std::function<void(const ConfigHome&)> make;
        QString reason;
    } cases[] = {
        {"damaged", [&](const ConfigHome& home) { home.write(damaged); },
         "\u201CQuillary.conf\u201D is damaged or is not a preferences file."},
        {"a folder", [](const ConfigHome& home) { ASSERT_TRUE(QDir().mkpath(home.file())); },
         "\u201CQuillary.conf\u201D is a folder, not a regular file."},
        {"a named pipe",
         [](const ConfigHome& home) {
             // Only the parent folder is made, as the pipe itself has to take the name of the
             // file.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(home.file()).path()));
             ASSERT_EQ(::mkfifo(QFile::encodeName(home.file()).constData(), 0600), 0);
         },
         "\u201CQuillary.conf\u201D is a named pipe, not a regular file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConfigHome home;
        c.make(home);
        const QFileInfo before(home.file());
        // Runs under a time limit because opening a pipe without a writer would block. If opening
        // succeeds, the text returned equals none of the expected errors, so the case fails.
        const Bounded::Run run = Bounded::run(
            [] {
                ApplicationPreferences prefs;
                try {
                    prefs.initPreferences();
                } catch (const PreferenceStoreError& e) {
                    return std::string(e.what());
                }
                return std::string("written over");
            },
            std::chrono::seconds(10));
        ASSERT_TRUE(run.finished) << "blocked";
        EXPECT_EQ(QString::fromStdString(run.result),
                  c.reason + " Quillary reads its preferences from this file and leaves it as it is:\n" + home.file());
        const QFileInfo after(home.file());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.lastModified(), before.lastModified());
        // Only the damaged file is read back: contents opens the path, which would block on the
        // pipe.
        if (before.isFile()) {
            EXPECT_EQ(home.contents(), damaged);
        }
    }
}

TEST(ApplicationPreferences, MaskSettingsForTheControlsAreListIndexesInRangeOrTheDefault)
{
    struct Case {
        const char* converter;
        const char* depth;
        const char* transparency;
        const char* fill;
        // Holds the fill flag, the converter index, the depth index and the transparency, in that
        // order.
        SettingsState expected;
    };
    // Stored converters run from 1 to 3 and depths from 1 to 4, while list indexes start at 0: 1
    // and 4 become 0 and 3. Values outside fall back to the defaults, indexes 2 and 0 and a
    // transparency of 50. The text abc reads as 0, which is in range and stays. The smallest
    // integer has no predecessor, so the range must be checked before 1 is subtracted.
    const Case cases[] = {
        {"1", "4", "0", "false", {false, 0, 3, 0}},
        {"3", "1", "100", "true", {true, 2, 0, 100}},
        {"0", "0", "-1", "true", {true, 2, 0, 50}},
        {"4", "5", "101", "false", {false, 2, 0, 50}},
        {"-2147483648", "2147483647", "abc", "true", {true, 2, 0, 0}},
    };
    // Evaluated by the compiler, where an overflow is an error in every build.
    static_assert(MaskSettings::fromPreferences(std::numeric_limits<std::int32_t>::min(), true,
                                                std::numeric_limits<std::int32_t>::min(),
                                                0) == SettingsState{true, 2, 0, 0});
    for (const Case& c : cases) {
        auto defaults = std::make_shared<MemoryUserDefaults>();
        // Only the four preferences that feed the mask settings are planted; opening fills in the
        // other six.
        defaults->stored[Tag] = {{"Converter", c.converter},
                                 {"EdgeDepth", c.depth},
                                 {"Tranparency", c.transparency},
                                 {"FillInteriorPixels", c.fill}};
        ApplicationPreferences prefs;
        prefs.initPreferences(defaults);
        EXPECT_EQ(prefs.defaultMaskSettings(), c.expected) << c.converter << " " << c.depth << " " << c.transparency;
    }
}
