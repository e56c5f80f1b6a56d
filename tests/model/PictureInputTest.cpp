#include "model/PictureInput.h"
#include "model/Document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace PictureInput;

// The view a picture comes in through: it writes down what the road asks of it, and answers
// the question of how to fit as a test says. As a view of the document, it writes down the
// icons whose pictures each announcement names.
class RecordingView : public View, public DocumentObserver {
public:
    PictureFitting::Preferences fittingPreferences() const override { return preferences; }
    std::optional<FitAnswer> askHowToFit(bool autoScale) override
    {
        calls.push_back(autoScale ? "ask (auto scale)" : "ask");
        return answer;
    }
    void documentChanged(const DocumentChange& change) override { announced.push_back(change.pictures); }

    PictureFitting::Preferences preferences{false, true, true, false};
    std::optional<FitAnswer> answer;
    std::vector<std::string> calls;
    std::vector<IconSet> announced;
};

int filled(const Document& document)
{
    int n = 0;
    for (const ImageItem& icon : document.icons())
        n += icon.hasData();
    return n;
}

using Calls = std::vector<std::string>;

const IconSet Icon128{0b0000100};
const IconSet From128Down{0b1111100};

// Each entry takes the same road and differs only in its snapshot and change mark; the
// document announces the icons it filled, once. When the user cancels, nothing at all happens
// after the question.
TEST(PictureInput, EveryEntryTakesOneRoadWithItsOwnSnapshotAndChangeMark)
{
    struct Case {
        const char* what;
        Entry entry;
        std::int32_t side;                       // of the incoming picture
        PictureFitting::Preferences preferences; // ask, scale, centre, auto scale
        std::optional<FitAnswer> answer;
        Calls calls;                    // the questions the view was asked
        std::vector<IconSet> announced; // the pictures each announcement names
        bool snapshot;
        bool changed;
        int filled;
    };
    const Case cases[] = {
        {"drop of the right size", Drop, 128, {true, true, true, false}, {}, {}, {Icon128}, true, true, 1},
        {"paste of the right size, auto scale",
         Paste,
         128,
         {true, true, true, true},
         {},
         {},
         {From128Down},
         true,
         true,
         5},
        {"import fitted without asking", Import, 100, {false, true, true, true}, {}, {}, {From128Down}, false, true, 5},
        {"a file opened, asked, Import with auto scale",
         OpenDocument,
         100,
         {true, true, true, false},
         FitAnswer{true, true, true},
         {"ask"},
         {From128Down},
         false,
         false,
         5},
        {"drop asked, cancelled",
         Drop,
         100,
         {true, true, true, true},
         std::nullopt,
         {"ask (auto scale)"},
         {},
         false,
         false,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document document;
        RecordingView view;
        document.addObserver(view);
        view.preferences = c.preferences;
        view.answer = c.answer;
        auto picture = Picture::create(c.side, c.side, 0x3366CC);
        picture->ensureMask()->setPixel(0, 0, White); // one transparent pixel: flattened over white
        EXPECT_EQ(document.takePicture(2, picture, c.entry, view), c.filled > 0);
        EXPECT_EQ(view.calls, c.calls);
        EXPECT_EQ(view.announced, c.announced);
        EXPECT_EQ(document.undoStack().count(), c.snapshot ? 1 : 0);
        EXPECT_EQ(document.isChanged(), c.changed);
        EXPECT_EQ(filled(document), c.filled);
        const PicturePtr stored = document.icons()[2].image();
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
        EXPECT_FALSE(document.icons()[0].hasData());
        EXPECT_FALSE(document.icons()[1].hasData());
        // The snapshot was taken before the store: undoing it empties the icon again.
        if (c.snapshot) {
            document.undo();
            EXPECT_FALSE(document.icons()[2].hasData());
        }
    }
}

TEST(PictureInput, NothingIsStoredWithoutAPictureOrAnIcon)
{
    Document document;
    RecordingView view;
    document.addObserver(view);
    EXPECT_FALSE(document.takePicture(2, nullptr, Drop, view));
    EXPECT_FALSE(document.takePicture(2, Picture::create(0, 0), Drop, view));
    EXPECT_FALSE(document.takePicture(7, Picture::create(128, 128), Drop, view));
    EXPECT_TRUE(view.calls.empty());
    EXPECT_TRUE(view.announced.empty());
    EXPECT_EQ(filled(document), 0);
    EXPECT_FALSE(document.undoStack().isUndoAvailable());
    EXPECT_FALSE(document.isChanged());

    // Auto scaling from an empty icon, or from the last one, fills nothing.
    document.scaleSmallerIcons(2);
    document.scaleSmallerIcons(7);
    EXPECT_EQ(filled(document), 0);
    EXPECT_TRUE(view.announced.empty());
}

} // namespace
