#include "model/PictureInput.h"

#include "imaging/IconSizes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace PictureInput;

// A document of the seven icons that writes down what the road asks of it, and answers the
// question of how to fit as a test says.
class RecordingDocument : public Document {
public:
    RecordingDocument()
    {
        for (const std::int32_t size : IconSizes) {
            m_icons.push_back(std::make_unique<ImageItem>(size, size));
            m_icons.back()->setIndex(static_cast<std::int32_t>(m_icons.size() - 1));
        }
    }

    Icons& icons() override { return m_icons; }
    ImageItem* currentIcon() override { return current < 0 ? nullptr : m_icons[static_cast<std::size_t>(current)].get(); }
    PictureFitting::Preferences fittingPreferences() const override { return preferences; }
    std::optional<FitAnswer> askHowToFit(bool autoScale) override
    {
        calls.push_back(autoScale ? "ask (auto scale)" : "ask");
        return answer;
    }
    void saveUndo() override
    {
        // The snapshot comes before the picture is stored.
        calls.push_back(currentIcon()->hasData() ? "undo after the store" : "undo");
    }
    void autoScaleIcons() override
    {
        calls.push_back("auto scale");
        Document::autoScaleIcons();
    }
    void repaint() override { calls.push_back("repaint"); }
    void markChanged() override { calls.push_back("changed"); }

    int filled() const
    {
        int n = 0;
        for (const auto& icon : m_icons)
            n += icon->hasData();
        return n;
    }

    std::int32_t current = 2; // the 128 px icon
    PictureFitting::Preferences preferences{false, true, true, false};
    std::optional<FitAnswer> answer;
    std::vector<std::string> calls;

private:
    Icons m_icons;
};

using Calls = std::vector<std::string>;

// Each entry takes the same road and differs only in its snapshot, repaint and change mark;
// when the user cancels, nothing at all happens after the question.
TEST(PictureInput, EveryEntryTakesOneRoadWithItsOwnSnapshotRepaintAndChangeMark)
{
    struct Case {
        const char* what;
        Entry entry;
        std::int32_t side;                       // of the incoming picture
        PictureFitting::Preferences preferences; // ask, scale, centre, auto scale
        std::optional<FitAnswer> answer;
        Calls calls;
        int filled;
    };
    const Case cases[] = {
        {"drop of the right size", Drop, 128, {true, true, true, false}, {}, {"undo", "repaint", "changed"}, 1},
        {"paste of the right size, auto scale", Paste, 128, {true, true, true, true}, {},
         {"undo", "auto scale", "repaint", "changed"}, 5},
        {"import fitted without asking", Import, 100, {false, true, true, true}, {},
         {"auto scale", "repaint", "changed"}, 5},
        {"a file opened, asked, Import with auto scale", OpenDocument, 100, {true, true, true, false},
         FitAnswer{true, true, true}, {"ask", "auto scale", "repaint"}, 5},
        {"drop asked, cancelled", Drop, 100, {true, true, true, true}, std::nullopt, {"ask (auto scale)"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDocument document;
        document.preferences = c.preferences;
        document.answer = c.answer;
        auto picture = Picture::create(c.side, c.side, 0x3366CC);
        picture->ensureMask()->setPixel(0, 0, White); // one transparent pixel: flattened over white
        EXPECT_EQ(take(document, picture, c.entry), c.filled > 0);
        EXPECT_EQ(document.calls, c.calls);
        EXPECT_EQ(document.filled(), c.filled);
        const PicturePtr& stored = document.icons()[2]->image();
        if (c.filled > 0) {
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->width(), 128);
            EXPECT_EQ(stored->mask(), nullptr);
            EXPECT_EQ(stored->pixel(64, 64), 0x3366CCu);
            if (c.side == 128) {
                EXPECT_EQ(stored, picture); // taken as it is, not copied
                EXPECT_EQ(stored->pixel(0, 0), White);
            }
        }
        // The larger icons are never touched.
        EXPECT_FALSE(document.icons()[0]->hasData());
        EXPECT_FALSE(document.icons()[1]->hasData());
    }
}

TEST(PictureInput, NothingIsStoredWithoutAPictureOrACurrentIcon)
{
    RecordingDocument document;
    EXPECT_FALSE(take(document, nullptr, Drop));
    EXPECT_FALSE(take(document, Picture::create(0, 0), Drop));
    document.current = -1;
    EXPECT_FALSE(take(document, Picture::create(128, 128), Drop));
    EXPECT_TRUE(document.calls.empty());
    EXPECT_EQ(document.filled(), 0);

    // Auto scaling from an empty icon, or from the last one, fills nothing.
    scaleSmallerIcons(document.icons(), 2);
    scaleSmallerIcons(document.icons(), 7);
    EXPECT_EQ(document.filled(), 0);
}

} // namespace
