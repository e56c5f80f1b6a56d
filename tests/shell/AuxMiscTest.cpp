#include "shell/AuxMisc.h"
#include "shell/AuxString.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(AuxMisc, ColourTextReadsBack)
{
    const struct {
        const char* text;
        Color color;
    } cases[] = {
        {"175 89 228", 0xAF59E4},
        {"", 0x000000},
        {"12 34", rgb(12, 34, 0)},     // missing blue
        {"12  34", rgb(12, 0, 34)},    // two spaces: empty green field
        {" 12 34 56", rgb(0, 12, 34)}, // leading space: empty red field
        {"1 2 3 4 5", rgb(1, 2, 3)},   // extra fields ignored
        {"red green blue", 0x000000},
        {"12abc 7.6 x", rgb(12, 8, 0)},   // leading numbers, rounded
        {"300 -5 255", rgb(255, 0, 255)}, // clamped to 0..255
        {"99999999999 0 0", rgb(255, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuxMisc::stringToColor(QString::fromUtf8(c.text)), c.color) << c.text;

    for (Color color : {Color{0x000000}, Color{0xFFFFFF}, Color{0xAF59E4}})
        EXPECT_EQ(AuxMisc::stringToColor(AuxString::Str(color)), color);
}

TEST(AuxMisc, VersionTextByStage)
{
    EXPECT_EQ(AuxMisc::createVersionString(1, 2, 3, 0, 4), "1.2.3 Development 4");
    EXPECT_EQ(AuxMisc::createVersionString(1, 2, 3, 1, 4), "1.2.3 Alpha 4");
    EXPECT_EQ(AuxMisc::createVersionString(1, 2, 3, 2, 4), "1.2.3 Beta 4");
    EXPECT_EQ(AuxMisc::createVersionString(1, 2, 3, 3, 4), "1.2.3");
    EXPECT_EQ(AuxMisc::createVersionString(10, 0, 12, 7, 4), "10.0.12");
    // The build's own numbers give a text of the same form.
    EXPECT_TRUE(AuxMisc::createVersionString().contains(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+( (Development|Alpha|Beta) \\d+)?$"))))
        << AuxMisc::createVersionString().toStdString();
}
