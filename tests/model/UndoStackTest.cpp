#include "model/UndoStack.h"
#include "model/DocumentSnapshot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A document of one value; its snapshot puts the value back and logs that it ran.
struct Document {
    std::string value;
    std::vector<std::string> undone;
};

class Snapshot : public UndoObject {
public:
    explicit Snapshot(Document& document) : doc(document), value(document.value) {}
    void undo() override
    {
        doc.undone.push_back(value);
        doc.value = value;
    }

private:
    Document& doc;
    std::string value;
};

// A change that can be undone: a snapshot first, then the new value.
void change(UndoStack& stack, Document& doc, const std::string& value)
{
    stack.push(std::make_unique<Snapshot>(doc));
    doc.value = value;
}

// The Undo command: the state shown becomes the next undo step.
void undoCommand(UndoStack& stack, Document& doc)
{
    stack.undoWith(std::make_unique<Snapshot>(doc));
}

TEST(UndoStack, PushBeyondTheDepthDropsTheOldestAndUndoRunsTheNewest)
{
    Document doc;
    UndoStack stack(2);
    EXPECT_FALSE(stack.isUndoAvailable());
    for (const char* v : {"a", "b", "c"})
        change(stack, doc, v); // snapshots of "", "a", "b"
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    stack.undo();
    EXPECT_EQ(doc.undone, (std::vector<std::string>{"b", "a"}));
    EXPECT_FALSE(stack.isUndoAvailable());
    EXPECT_THROW(stack.undo(), std::out_of_range);
    EXPECT_THROW(stack.undoWith(std::make_unique<Snapshot>(doc)), std::out_of_range);
    EXPECT_EQ(stack.count(), 0);

    change(stack, doc, "d");
    stack.clear();
    EXPECT_FALSE(stack.isUndoAvailable());
}

TEST(UndoStack, OneLevelUndoTogglesBetweenBeforeAndAfterTheLastChange)
{
    struct Case {
        std::vector<std::string> changes;
        std::vector<std::string> afterEachUndo;
    };
    const Case cases[] = {
        // A, then Undo, Undo, Undo: before and after A alternate.
        {{"A"}, {"", "A", "", "A"}},
        // A, B, then Undo, Undo: back to A, then to B; never to before A.
        {{"A", "B"}, {"A", "B", "A", "B"}},
    };
    for (const Case& c : cases) {
        Document doc;
        UndoStack stack(1);
        for (const std::string& v : c.changes)
            change(stack, doc, v);
        for (const std::string& expected : c.afterEachUndo) {
            undoCommand(stack, doc);
            EXPECT_EQ(doc.value, expected);
            EXPECT_EQ(stack.count(), 1);
        }
    }
}

TEST(DocumentSnapshot, HoldsItsOwnCopiesOfThePicturesAndTheSettings)
{
    const PicturePtr a = Picture::create(4, 3, 0x123456);
    a->ensureMask()->setPixel(1, 1, White);
    const SettingsState settings{true, 1, 3, 77};
    const DocumentSnapshot snapshot = DocumentSnapshot::take(std::vector<PicturePtr>{a, nullptr}, settings);

    ASSERT_EQ(snapshot.images.size(), 2u);
    ASSERT_NE(snapshot.images[0], nullptr);
    EXPECT_NE(snapshot.images[0], a);
    EXPECT_EQ(*snapshot.images[0], *a);
    EXPECT_NE(snapshot.images[0]->mask(), a->mask());
    EXPECT_EQ(snapshot.images[1], nullptr);
    EXPECT_EQ(snapshot.settings, settings);

    // Nothing is copied until one side writes ...
    EXPECT_TRUE(snapshot.images[0]->sharesPixelsWith(*a));
    // ... and later changes to the document's picture leave the snapshot as it was.
    a->fill(Black);
    a->mask()->fill(Black);
    EXPECT_EQ(snapshot.images[0]->pixel(0, 0), 0x123456u);
    EXPECT_EQ(snapshot.images[0]->mask()->pixel(1, 1), White);

    // Nor does writing into the snapshot's picture (undo hands it to an icon) reach the document.
    const PicturePtr b = Picture::create(2, 1, 0x123456);
    const DocumentSnapshot second = DocumentSnapshot::take(std::vector<PicturePtr>{b}, settings);
    second.images[0]->row(0)[1] = White;
    EXPECT_EQ(b->pixel(1, 0), 0x123456u);
}

} // namespace
