#include "support/GuiTestApp.h"

#include "controls/SelectColorButton.h"
#include "platform/gui/AnsweringDialogs.h"

#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct SwatchFixture : ::testing::Test {
    std::shared_ptr<Gui::AnsweringDialogs> answers = std::make_shared<Gui::AnsweringDialogs>();
    Gui::ScopedDialogs scoped{answers};
    SelectColorButton swatch;
    std::vector<Color> changed;
    int mouseUps = 0;

    void SetUp() override
    {
        swatch.resize(38, 20);
        QObject::connect(&swatch, &SelectColorButton::ColorChanged, [this](Color c) { changed.push_back(c); });
        QObject::connect(&swatch, &SelectColorButton::MouseUp, [this](int, int) { ++mouseUps; });
    }

    // The colours of the four frame lines and the swatch, read along the diagonal.
    std::vector<QRgb> look()
    {
        const QImage image = swatch.grab().toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<QRgb> colours;
        for (int i = 0; i <= 4; ++i)
            colours.push_back(image.pixel(i, i) & 0xFFFFFF);
        return colours;
    }

    void move(QPoint at)
    {
        QMouseEvent event(QEvent::MouseMove, at, swatch.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&swatch, &event);
    }
};

TEST_F(SwatchFixture, SetColorShowsItAtOnceWithoutAnEvent)
{
    swatch.setColor(0x123456);
    EXPECT_EQ(swatch.getColor(), 0x123456u);
    EXPECT_EQ(look(), (std::vector<QRgb>{0x000000, 0xB4B4B4, 0xF0F0F0, 0x000000, 0x123456}));
    EXPECT_TRUE(changed.empty());

    swatch.setEnabled(false);
    EXPECT_EQ(look(), (std::vector<QRgb>{0x787878, 0xC8C8C8, 0xFAFAFA, 0x787878, 0x123456}));
    swatch.setEnabled(true);
    EXPECT_EQ(look()[0], 0x000000u);
}

TEST_F(SwatchFixture, ReleaseInsideOpensThePickerAndAConfirmedColourIsReported)
{
    swatch.setColor(0x112233);
    answers->answerColor(Color{0xAABBCC}).answerColor(Color{0xAABBCC}).answerColor(std::nullopt);

    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(look()[1], 0x969696u);
    EXPECT_EQ(look()[2], 0x787878u);
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(look()[1], 0xB4B4B4u);
    ASSERT_EQ(answers->questions(Gui::DialogKind::Color).size(), 1u);
    EXPECT_EQ(answers->questions(Gui::DialogKind::Color)[0].color.initial, 0x112233u);
    EXPECT_EQ(answers->questions(Gui::DialogKind::Color)[0].color.title, "Select a color...");
    EXPECT_EQ(changed, std::vector<Color>{0xAABBCC});
    EXPECT_EQ(swatch.getColor(), 0xAABBCCu);

    // The same colour confirmed again is reported again; a cancel changes nothing.
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(&swatch, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(changed, (std::vector<Color>{0xAABBCC, 0xAABBCC}));
    EXPECT_EQ(swatch.getColor(), 0xAABBCCu);
    EXPECT_EQ(mouseUps, 3);
}

TEST_F(SwatchFixture, ReleaseOnTheEdgeOrOutsideOpensNoPicker)
{
    for (const QPoint at : {QPoint(0, 10), QPoint(10, 0), QPoint(38, 10), QPoint(10, 20), QPoint(50, 50)}) {
        QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(&swatch, Qt::LeftButton, {}, at);
    }
    EXPECT_TRUE(answers->questions().empty());
    EXPECT_EQ(mouseUps, 5);
}

TEST_F(SwatchFixture, DraggingOutAndInTogglesThePressedLook)
{
    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(swatch.isPressedLook());
    move(QPoint(60, 10));
    EXPECT_FALSE(swatch.isPressedLook());
    move(QPoint(38, 20)); // the far edges still count as inside while dragging
    EXPECT_TRUE(swatch.isPressedLook());
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_FALSE(swatch.isPressedLook());
    EXPECT_TRUE(answers->questions().empty());
}

TEST_F(SwatchFixture, DisplayOnlyRefusesPresses)
{
    swatch.setDisplayOnly(true);
    QTest::mousePress(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(swatch.isPressedLook());
    QTest::mouseRelease(&swatch, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(answers->questions().empty());
    EXPECT_EQ(mouseUps, 0);
}

} // namespace
