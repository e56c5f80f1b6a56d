/*
 * Checks the preference store: a dictionary of texts held in memory, loaded from a user defaults
 * object and written back to it as a whole. Typed add functions fill the caller's variable from
 * the stored text, or add the default where the name is missing. A dirty flag tells whether memory
 * holds changes that no completed save has written. The tests put entries into in-memory defaults,
 * work through the store, and then compare what the store returns with what reached the defaults,
 * since the two may differ until a save.
 */
#include "shell/MacPreferences.h"
#include "support/MemoryUserDefaults.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A store over in-memory defaults, with the protected cipher operations reachable.
class TestStore : public MacPreferences {
public:
    explicit TestStore(std::shared_ptr<UserDefaults> defaults)
        : MacPreferences(QStringLiteral("Quillary"), std::move(defaults))
    {
    }
    using AppPreferences::decryptData;
    using AppPreferences::encryptData;
};

struct StoreTest : ::testing::Test {
    // Shared with the store under test, so a test can plant entries, make writes fail and count
    // saves from outside.
    std::shared_ptr<MemoryUserDefaults> defaults = std::make_shared<MemoryUserDefaults>();
    // The subscript creates an empty dictionary if there is none yet, so the reference can also be
    // assigned to before any store exists.
    PreferenceDictionary& stored() { return defaults->stored[QStringLiteral("Quillary")]; }
};
} // namespace

TEST_F(StoreTest, TrimmedNamesAddressOneEntry)
{
    TestStore store(defaults);
    // The last argument says whether to save at once. With false the change stays in memory, where
    // the store's own reads already see it.
    store.setPreference(QStringLiteral("  Converter\t"), QStringLiteral("2"), false);
    EXPECT_EQ(store.getPreference(QStringLiteral("Converter")), "2");
    EXPECT_TRUE(store.preferenceExists(QStringLiteral("Converter\r\n")));

    store.setPreference(QStringLiteral("AutoScaleWarning\r"), QStringLiteral("true"), true);
    EXPECT_EQ(store.getPreference(QStringLiteral("AutoScaleWarning")), "true");
    // Saving the second name wrote the first one too, although that was set without a save. Both
    // are stored under their trimmed names.
    EXPECT_EQ(stored().keys(), (QStringList{"AutoScaleWarning", "Converter"}));
}

TEST_F(StoreTest, AMissingNameReadsEmptyAndCreatesNothing)
{
    TestStore store(defaults);
    // A missing name and one stored with an empty text read the same; only preferenceExists tells
    // them apart.
    EXPECT_EQ(store.getPreference(QStringLiteral("Nothing")), "");
    EXPECT_FALSE(store.preferenceExists(QStringLiteral("Nothing")));
    EXPECT_FALSE(store.isDirty());
}

TEST_F(StoreTest, AddFunctionsWriteOnlyMissingNamesAndLoadTheStoredValue)
{
    // Planted before the store is made, which picks them up without a call to loadPreferences.
    stored() = {{"Flag", "false"}, {"Number", "7"}, {"Colour", "1 2 3"}, {"Ratio", "0.25"}, {"Name", "kept"}};
    TestStore store(defaults);

    bool flag = true;
    std::int32_t number = 0;
    Color colour = 0;
    double ratio = 0;
    QString name;
    // In this group neither the variables' first values nor the defaults equal the stored values,
    // so a right result can only come from storage. The final true asks for a save, but only a
    // missing name causes one.
    store.addBooleanPreference(QStringLiteral("Flag"), flag, true, true);
    store.addIntegerPreference(QStringLiteral("Number"), number, 3, true);
    store.addColorPreference(QStringLiteral("Colour"), colour, 0xAF59E4, true);
    store.addDoublePreference(QStringLiteral("Ratio"), ratio, 0.5, true);
    store.addStringPreference(QStringLiteral("Name"), name, QStringLiteral("default"), true);
    EXPECT_FALSE(flag);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(colour, rgb(1, 2, 3));
    EXPECT_EQ(ratio, 0.25);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(defaults->saves, 0) << "nothing was missing, so nothing was written";
    EXPECT_FALSE(store.isDirty());

    // Now the names are missing: each default goes into the variable and into memory, and the
    // final false leaves it unsaved and the store dirty.
    bool newFlag = false;
    std::int32_t newNumber = 0;
    Color newColour = 0;
    double newRatio = 0;
    QString newName;
    store.addBooleanPreference(QStringLiteral("NewFlag"), newFlag, true, false);
    store.addIntegerPreference(QStringLiteral("NewNumber"), newNumber, -12, false);
    store.addColorPreference(QStringLiteral("NewColour"), newColour, 0xAF59E4, false);
    store.addDoublePreference(QStringLiteral("NewRatio"), newRatio, 0.1, false);
    store.addStringPreference(QStringLiteral("NewName"), newName, QStringLiteral("x y"), false);
    EXPECT_TRUE(newFlag);
    EXPECT_EQ(newNumber, -12);
    EXPECT_EQ(newColour, 0xAF59E4u);
    EXPECT_EQ(newRatio, 0.1);
    EXPECT_EQ(newName, "x y");
    EXPECT_EQ(store.getPreference(QStringLiteral("NewFlag")), "true");
    EXPECT_EQ(store.getPreference(QStringLiteral("NewNumber")), "-12");
    // Colours are stored as three decimal numbers: 0xAF59E4 is AF = 175, 59 = 89 and E4 = 228.
    EXPECT_EQ(store.getPreference(QStringLiteral("NewColour")), "175 89 228");
    EXPECT_EQ(store.getPreference(QStringLiteral("NewRatio")), "0.1");
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(defaults->saves, 0);
}

TEST_F(StoreTest, StoredTextsReadBackByType)
{
    stored() = {{"B1", "TRUE"}, {"B2", "yes"},   {"B3", ""},    {"B4", "true "},
                {"I1", "abc"},  {"I2", "12abc"}, {"I3", "2.5"}, {"C1", ""}};
    TestStore store(defaults);
    const struct {
        const char* name;
        // Values are compared as they stand, unlike names, which are trimmed: TRUE and a true with
        // a trailing space both read as false.
        bool value;
    } booleans[] = {{"B1", false}, {"B2", false}, {"B3", false}, {"B4", false}};
    for (const auto& c : booleans) {
        // The variable and the default both start as the opposite of the expected value, so
        // neither can pass for the stored one.
        bool value = !c.value;
        store.addBooleanPreference(QString::fromUtf8(c.name), value, !c.value, false);
        EXPECT_EQ(value, c.value) << c.name;
    }
    const struct {
        const char* name;
        std::int32_t value;
    } integers[] = {{"I1", 0}, {"I2", 12}, {"I3", 3}};
    for (const auto& c : integers) {
        std::int32_t value = -1;
        store.addIntegerPreference(QString::fromUtf8(c.name), value, -1, false);
        EXPECT_EQ(value, c.value) << c.name;
    }
    // An empty stored text is not a missing name: it reads as black, and the white default is not
    // used.
    Color colour = 0xFFFFFF;
    store.addColorPreference(QStringLiteral("C1"), colour, 0xFFFFFF, false);
    EXPECT_EQ(colour, Black);
    EXPECT_FALSE(store.isDirty()) << "every name was stored already";
}

TEST_F(StoreTest, DirtyUntilASaveCompletes)
{
    TestStore store(defaults);
    EXPECT_FALSE(store.isDirty());
    store.setPreference(QStringLiteral("A"), QStringLiteral("1"), false);
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(defaults->saves, 0);
    store.savePreferences();
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(stored().value(QStringLiteral("A")), "1");

    // The new value enters memory before the save is tried. The exception therefore leaves memory
    // at 2 and storage at 1, and the flag stays set so that a later save can bring them together.
    defaults->failWrites = true;
    EXPECT_THROW(store.setPreference(QStringLiteral("A"), QStringLiteral("2"), true), PreferenceStoreError);
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.getPreference(QStringLiteral("A")), "2") << "memory holds the new value";
    EXPECT_EQ(stored().value(QStringLiteral("A")), "1") << "storage keeps the old one";
    EXPECT_THROW(store.savePreferences(), PreferenceStoreError);
    EXPECT_TRUE(store.isDirty());

    defaults->failWrites = false;
    store.savePreferences();
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(stored().value(QStringLiteral("A")), "2");
}

TEST_F(StoreTest, LoadingReplacesTheDictionary)
{
    stored() = {{"Kept", "1"}};
    TestStore store(defaults);
    store.setPreference(QStringLiteral("OnlyInMemory"), QStringLiteral("x"), false);
    // Loading discards unsaved entries instead of merging them with the stored ones.
    store.loadPreferences();
    EXPECT_FALSE(store.preferenceExists(QStringLiteral("OnlyInMemory")));
    EXPECT_EQ(store.getPreference(QStringLiteral("Kept")), "1");
    EXPECT_TRUE(store.isDirty()) << "loading leaves the dirty flag alone";

    // With no dictionary in storage at all, loading gives an empty one and does not keep the
    // entries from before.
    defaults->stored.clear();
    store.loadPreferences();
    EXPECT_FALSE(store.preferenceExists(QStringLiteral("Kept")));
}

TEST_F(StoreTest, ASaveWritesTheWholeDictionaryIncludingUnknownNames)
{
    // No code asks for this name. It survives the save because it was loaded with the rest and the
    // dictionary is written as a whole.
    stored() = {{"SomethingElse", "keep me"}};
    TestStore store(defaults);
    store.setPreference(QStringLiteral("Converter"), QStringLiteral("2"), true);
    EXPECT_EQ(stored(), (PreferenceDictionary{{"SomethingElse", "keep me"}, {"Converter", "2"}}));
}

TEST_F(StoreTest, CipherRoundTripsAndRefusesAnEmptyKey)
{
    TestStore store(defaults);
    const QByteArray data("Attack at dawn");
    const QByteArray cipher = store.encryptData(data, "Secret");
    // A round trip alone would still pass if the algorithm changed, so the exact bytes are fixed
    // here. 14 bytes go in and 14 come out: nothing is padded or added.
    EXPECT_EQ(cipher.toHex().toUpper(), "45A01F645FC35B383552544B9BF5");
    EXPECT_EQ(store.decryptData(cipher, "Secret"), data);
    EXPECT_THROW(store.encryptData(data, QByteArray()), std::invalid_argument);
}

TEST(StoreWithoutStorage, ComesBackAndFailsAtTheFirstSave)
{
    // Storage that cannot even be read: the store still comes back, empty, and the failure
    // shows when it saves.
    class Unreadable : public MemoryUserDefaults {
        std::optional<PreferenceDictionary> dictionaryForKey(const QString&) override
        {
            throw PreferenceStoreError(QStringLiteral("cannot read"));
        }
    };
    auto defaults = std::make_shared<Unreadable>();
    // The override makes only reading fail, so writes are made to fail separately.
    defaults->failWrites = true;
    MacPreferences store(QStringLiteral("Quillary"), defaults);
    EXPECT_FALSE(store.preferenceExists(QStringLiteral("Converter")));
    EXPECT_THROW(store.savePreferences(), PreferenceStoreError);
}
