// The StringArray plug-in's methods, each called through its bound slot, with the references
// of every string checked after each step.
#include "PluginTestSupport.h"

#include "platform/pluginhost/CaseFold.h"
#include "platform/pluginhost/HostString.h"
#include "platform/pluginhost/PluginEntryTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using E = StringArrayEntry;
using Texts = std::vector<std::string>;

// Gives each test a loaded host, a fully bound entry table and a pool of strings whose reference
// counts can be predicted. Tests create lists with newList or listOf, call methods through call,
// and compare counts with checkReferences. Lists and strings made this way are released in
// TearDown, so tests do not free them.
class StringArrayPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the host and any string exist, since TearDown expects the count to
        // return to this value.
        liveAtStart_ = liveHostStrings();
        host_ = loadedHost();
        table_ = std::make_unique<PluginEntryTable>(*host_);
        table_->requireAll();
    }

    void TearDown() override
    {
        // Order matters here: releasing the objects runs their finalizers, which give back the
        // strings the lists hold. Only then can each pooled string be down to one reference, and
        // only after the pool is cleared can the live count match the start.
        for (VellObject* o : objects_)
            PluginHost::releaseObject(o);
        objects_.clear();
        // After the finalizers only our own references are left.
        for (const auto& [text, s] : pool_)
            EXPECT_EQ(s.references(), 1) << text;
        pool_.clear();
        EXPECT_EQ(liveHostStrings(), liveAtStart_);
        EXPECT_EQ(host_->liveObjects(), 0u);
    }

    // The entry is a template argument, so the table returns a function of that entry's own type
    // and the compiler checks the arguments.
    template <E entry, typename... Args>
    auto call(Args... args) const
    {
        return table_->entry<entry>()(args...);
    }

    VellObject* newList()
    {
        VellObject* o = host_->createObject("StringArray", table_->entry<E::Init>(), table_->entry<E::Exit>());
        // The object is recorded before the constructor runs, so TearDown releases it whatever
        // happens next.
        objects_.push_back(o);
        call<E::Constructor>(o);
        return o;
    }

    VellObject* newList(std::int32_t growRate)
    {
        VellObject* o = host_->createObject("StringArray", table_->entry<E::Init>(), table_->entry<E::Exit>());
        objects_.push_back(o);
        call<E::ConstructorWithGrowRate>(o, growRate);
        return o;
    }

    VellObject* listOf(const Texts& texts)
    {
        VellObject* o = newList();
        for (const auto& t : texts)
            call<E::Append>(o, s(t));
        // Checks the counts once after filling, so a later mismatch points to the step under test
        // and not to Append.
        checkReferences();
        return o;
    }

    // The test keeps one reference to every string it hands the plug-in.
    VellString* s(const std::string& text)
    {
        // Equal texts share one pooled string. A list of "a", "b", "a" therefore holds the same
        // string twice, and its count is 3: one for the pool and two for the slots.
        auto it = pool_.find(text);
        if (it == pool_.end())
            it = pool_.emplace(text, HostString(text)).first;
        return it->second.get();
    }

    // Gives direct access to the plug-in's own struct, so tests can check fields such as capacity
    // and cursor that no method returns.
    static StringArrayStruct& data(VellObject* o)
    {
        return *static_cast<StringArrayStruct*>(PluginHost::instanceData(o));
    }

    // Reads a returned string and gives its reference back.
    static std::string take(VellString* returned) { return std::string(HostString::adopt(returned).text()); }

    // Reads the list through Count and Item as a caller would. Each returned reference is given
    // back at once, so the reference counts are the same afterwards. A null slot reads as "".
    Texts items(VellObject* o) const
    {
        Texts out;
        const std::int32_t n = call<E::Count>(o);
        for (std::int32_t k = 0; k < n; ++k)
            out.push_back(take(call<E::Item>(o, k)));
        return out;
    }

    // Every string's count equals our reference plus one per slot of a live list holding it.
    void checkReferences() const
    {
        // Counts occurrences over all lists of the test, since one pooled string can sit in
        // several of them. Null slots hold no reference and are skipped.
        std::map<const VellString*, std::int64_t> held;
        for (VellObject* o : objects_) {
            const auto& d = data(o);
            for (std::int32_t k = 0; k < d.itemCount; ++k)
                if (d.items[k])
                    ++held[d.items[k]];
        }
        for (const auto& [text, str] : pool_)
            EXPECT_EQ(str.references(), 1 + held[str.get()]) << "\"" << text << "\"";
    }

    // Members are destroyed in reverse order, so the table goes before the host it was built from.
    std::unique_ptr<PluginHost> host_;
    std::unique_ptr<PluginEntryTable> table_;
    std::vector<VellObject*> objects_;
    std::map<std::string, HostString> pool_;
    std::int64_t liveAtStart_ = 0;
};

TEST_F(StringArrayPlugin, NewListIsEmpty)
{
    VellObject* o = newList();
    const auto& d = data(o);
    EXPECT_EQ(d.itemCount, 0);
    EXPECT_EQ(d.capacity, 0);
    EXPECT_EQ(d.growRate, 40);
    EXPECT_EQ(d.cursor, 0);
    // Even with capacity 0 there is a block with one readable slot, holding null.
    ASSERT_NE(d.items, nullptr);
    EXPECT_EQ(d.items[0], nullptr);
    EXPECT_EQ(call<E::Count>(o), 0);
    EXPECT_FALSE(call<E::HasNext>(o));
    EXPECT_EQ(call<E::GetNext>(o), nullptr);
    EXPECT_EQ(call<E::PeekNext>(o), nullptr);
    EXPECT_EQ(call<E::IndexOf>(o, s("a")), -1);
    // Sorting an empty list must do nothing and not fail.
    call<E::Sort>(o, true);
    EXPECT_EQ(call<E::Count>(o), 0);
}

TEST_F(StringArrayPlugin, GrowsByItsStep)
{
    VellObject* o = newList();
    call<E::Append>(o, s("first"));
    EXPECT_EQ(data(o).capacity, 40);
    // With "first" this makes 40 items, which fills the block exactly without growing it. The next
    // append adds another step of 40.
    for (int k = 1; k < 40; ++k)
        call<E::Append>(o, s(std::string("x").append(std::to_string(k))));
    EXPECT_EQ(data(o).capacity, 40);
    call<E::Append>(o, s("41st"));
    EXPECT_EQ(data(o).capacity, 80);
    EXPECT_EQ(call<E::Count>(o), 41);
    EXPECT_EQ(take(call<E::Item>(o, 40)), "41st");
    checkReferences();

    VellObject* three = newList(3);
    for (const char* t : {"a", "b", "c", "d"})
        call<E::Append>(three, s(t));
    // The fourth item does not fit into 3, so the block grows by one step to 6.
    EXPECT_EQ(data(three).capacity, 6);

    // A step below 1 is taken as 1.
    for (std::int32_t step : {0, -5, INT_MIN}) {
        // Without the lower limit of 1 the block would not grow, or would shrink, and the append
        // would have no slot to write to.
        VellObject* one = newList(step);
        call<E::Append>(one, s("a"));
        EXPECT_EQ(data(one).capacity, 1);
        call<E::Append>(one, s("b"));
        EXPECT_EQ(data(one).capacity, 2);
    }
    checkReferences();
}

TEST_F(StringArrayPlugin, ResizeAndRedimSetCountAndBlock)
{
    // Both entries must behave alike, so the same steps run once through each.
    for (E resize : {E::Resize, E::Redim}) {
        const auto doResize = [&](VellObject* o, std::int32_t n) {
            if (resize == E::Resize)
                call<E::Resize>(o, n);
            else
                call<E::Redim>(o, n);
            checkReferences();
        };
        VellObject* o = listOf({"a", "b", "c", "d", "e"});
        doResize(o, 3);
        EXPECT_EQ(items(o), (Texts{"a", "b", "c"}));
        // Resize sets the capacity to the new count exactly, dropping the 40 that the first append
        // had allocated.
        EXPECT_EQ(data(o).capacity, 3);
        data(o).items[3] = nullptr; // the block has room for one more (the sanitizer looks)
        call<E::Append>(o, s("f"));
        // The list is full at 3, so the append adds the default step: 3 + 40 = 43.
        EXPECT_EQ(data(o).capacity, 43);

        VellObject* p = listOf({"a", "b", "c"});
        doResize(p, 5);
        // The added slots are null, which reads as the empty string.
        EXPECT_EQ(items(p), (Texts{"a", "b", "c", "", ""}));
        EXPECT_EQ(data(p).capacity, 5);
        // The block must hold one slot more than the capacity, here index 5 of a capacity of 5.
        data(p).items[5] = nullptr;
        doResize(p, 5); // equal counts: nothing changes
        EXPECT_EQ(call<E::Count>(p), 5);
        doResize(p, -1); // a negative count empties the list
        EXPECT_EQ(call<E::Count>(p), 0);
        EXPECT_EQ(data(p).capacity, 0);
        // A list emptied down to capacity 0 must still be able to grow again.
        call<E::Append>(p, s("g"));
        EXPECT_EQ(items(p), (Texts{"g"}));
    }
}

TEST_F(StringArrayPlugin, InsertAndRemove)
{
    VellObject* o = listOf({"a", "b", "c"});
    call<E::Insert>(o, 0, s("z"));
    EXPECT_EQ(items(o), (Texts{"z", "a", "b", "c"}));
    // An index past the end, here 7 in a list of 4, appends the item and leaves no gap.
    call<E::Insert>(o, 7, s("end"));
    EXPECT_EQ(items(o), (Texts{"z", "a", "b", "c", "end"}));
    call<E::Insert>(o, 2, s("mid"));
    EXPECT_EQ(items(o), (Texts{"z", "a", "mid", "b", "c", "end"}));
    // A negative index is ignored, and the string must not gain a reference from the attempt.
    call<E::Insert>(o, -1, s("never"));
    EXPECT_EQ(call<E::Count>(o), 6);
    checkReferences();

    // A full list grows on insert.
    VellObject* full = newList(2);
    call<E::Append>(full, s("a"));
    call<E::Append>(full, s("b"));
    call<E::Insert>(full, 0, s("c"));
    EXPECT_EQ(items(full), (Texts{"c", "a", "b"}));
    // The list was full at 2 and grows by its own step of 2.
    EXPECT_EQ(data(full).capacity, 4);
    checkReferences();

    struct Case {
        const char* name;
        std::function<void(VellObject*)> op;
        Texts expected;
    };
    // The cases cover both ends, counts that reach past the end and arguments that must change
    // nothing. A count past the end removes what is there: from index 1 of 5 items, 100 is cut to
    // 4. INT_MAX gives the same result, which computing 1 + INT_MAX in 32 bits would not, as that
    // overflows.
    const Case cases[] = {
        {"Remove(0)", [&](VellObject* l) { call<E::RemoveOne>(l, 0); }, {"b", "c", "d", "e"}},
        {"Remove(4)", [&](VellObject* l) { call<E::RemoveOne>(l, 4); }, {"a", "b", "c", "d"}},
        {"Remove(5)", [&](VellObject* l) { call<E::RemoveOne>(l, 5); }, {"a", "b", "c", "d", "e"}},
        {"Remove(-1)", [&](VellObject* l) { call<E::RemoveOne>(l, -1); }, {"a", "b", "c", "d", "e"}},
        {"Remove(1, 2)", [&](VellObject* l) { call<E::Remove>(l, 1, 2); }, {"a", "d", "e"}},
        {"Remove(1, 100)", [&](VellObject* l) { call<E::Remove>(l, 1, 100); }, {"a"}},
        {"Remove(1, max)", [&](VellObject* l) { call<E::Remove>(l, 1, INT_MAX); }, {"a"}},
        {"Remove(2, 0)", [&](VellObject* l) { call<E::Remove>(l, 2, 0); }, {"a", "b", "c", "d", "e"}},
        {"Remove(1, -3)", [&](VellObject* l) { call<E::Remove>(l, 1, -3); }, {"a", "b", "c", "d", "e"}},
        {"Remove(-1, 2)", [&](VellObject* l) { call<E::Remove>(l, -1, 2); }, {"a", "b", "c", "d", "e"}},
        {"Remove(5, 1)", [&](VellObject* l) { call<E::Remove>(l, 5, 1); }, {"a", "b", "c", "d", "e"}},
        {"Remove(0, 5)", [&](VellObject* l) { call<E::Remove>(l, 0, 5); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh list, so the results do not depend on the order of the
        // table.
        VellObject* l = listOf({"a", "b", "c", "d", "e"});
        const auto capacity = data(l).capacity;
        c.op(l);
        EXPECT_EQ(items(l), c.expected);
        // Removing items keeps the block as it is, unlike Resize, which fits it to the count.
        EXPECT_EQ(data(l).capacity, capacity);
        checkReferences();
    }
}

TEST_F(StringArrayPlugin, IndexesOutsideTheListAreIgnored)
{
    VellObject* o = listOf({"a", "b", "c"});
    // 3 is the first index past the end of a list of three; the two extremes would expose index
    // arithmetic that overflows.
    for (std::int32_t n : {-1, 3, 4, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(call<E::Item>(o, n), nullptr);
        EXPECT_EQ(call<E::SubscriptGet>(o, n), nullptr);
        call<E::ItemSet>(o, n, s("x"));
        call<E::SubscriptSet>(o, n, s("x"));
        // The bad index is tried in both positions, because a check on just one of them would
        // still let the other reach outside the list.
        call<E::Swap>(o, n, 0);
        call<E::Swap>(o, 1, n);
        EXPECT_EQ(items(o), (Texts{"a", "b", "c"}));
        checkReferences();
    }
}

TEST_F(StringArrayPlugin, ItemReadsAndAssignsThroughBothForms)
{
    VellObject* o = listOf({"a", "b", "c"});
    EXPECT_EQ(take(call<E::Item>(o, 1)), "b");
    EXPECT_EQ(take(call<E::SubscriptGet>(o, 1)), "b");
    {
        // A read hands the caller a reference of its own.
        HostString read = HostString::adopt(call<E::Item>(o, 0));
        // The read returns the stored string itself and not a copy with the same text.
        EXPECT_EQ(read.get(), s("a"));
        // The pool, the list's slot and this read each hold one reference.
        EXPECT_EQ(read.references(), 3);
    }
    call<E::ItemSet>(o, 1, s("x"));
    checkReferences();
    call<E::SubscriptSet>(o, 2, s("y"));
    checkReferences();
    EXPECT_EQ(items(o), (Texts{"a", "x", "y"}));
    // The slot already holds this string, so old and new are the same. The count must stay at 2:
    // one for the pool and one for the slot.
    call<E::ItemSet>(o, 1, s("x"));  // the same string again
    call<E::ItemSet>(o, 0, nullptr); // the empty string
    checkReferences();
    EXPECT_EQ(items(o), (Texts{"", "x", "y"}));
    call<E::Swap>(o, 0, 2);
    // Swapping an item with itself must leave both the item and its count alone.
    call<E::Swap>(o, 1, 1);
    EXPECT_EQ(items(o), (Texts{"y", "x", ""}));
    checkReferences();
}

TEST_F(StringArrayPlugin, SortsAscendingAndDescending)
{
    VellObject* o = listOf({"b", "a", "c"});
    call<E::Sort>(o, true);
    EXPECT_EQ(items(o), (Texts{"a", "b", "c"}));
    call<E::Sort>(o, false);
    EXPECT_EQ(items(o), (Texts{"c", "b", "a"}));

    // Letters that differ only in case are ordered by their bytes, so "A" precedes "a" and "B"
    // precedes "b". After the Latin letters come Greek and then Cyrillic, by code point.
    VellObject* d = listOf({"b", "A", "a", "C", "b", "B", "a", "Ω", "ω", "жук", "Жук"});
    call<E::Sort>(d, true);
    EXPECT_EQ(items(d), (Texts{"A", "a", "a", "B", "b", "b", "C", "Ω", "ω", "Жук", "жук"}));
    call<E::Sort>(d, false);
    EXPECT_EQ(items(d), (Texts{"жук", "Жук", "ω", "Ω", "C", "b", "b", "B", "a", "a", "A"}));
    checkReferences();

    // Many strings with many duplicates against the host comparison.
    std::mt19937 random(7);
    Texts texts;
    VellObject* big = newList();
    for (int k = 0; k < 600; ++k) {
        std::string t;
        // The limit is drawn again on each pass, which still gives between 1 and 3 characters: the
        // first pass always runs, and a fourth would need a limit above 3. With four letters there
        // are at most 84 different texts, so 600 items must contain many duplicates.
        for (int n = 0; n < 1 + static_cast<int>(random() % 3); ++n)
            t += "aBbC"[random() % 4];
        texts.push_back(t);
        call<E::Append>(big, s(t));
    }
    // Two texts compare equal only if their bytes are identical, so there is one correct order and
    // std::sort can supply it although neither sort needs to be stable.
    const auto lessThan = [](const std::string& a, const std::string& b) { return compareTextIgnoringCase(a, b) < 0; };
    for (bool ascending : {true, false}) {
        call<E::Sort>(big, ascending);
        Texts expected = texts;
        std::sort(expected.begin(), expected.end(), lessThan);
        if (!ascending)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(items(big), expected);
    }
    checkReferences();
}

TEST_F(StringArrayPlugin, IndexOfFindsTheFirstEqualItem)
{
    VellObject* o = listOf({"a", "b", "a", "c"});
    EXPECT_EQ(call<E::IndexOf>(o, s("a")), 0);
    EXPECT_EQ(call<E::IndexOf>(o, s("c")), 3);
    EXPECT_EQ(call<E::IndexOf>(o, s("A")), -1); // only identical texts compare equal
    EXPECT_EQ(call<E::IndexOf>(o, nullptr), -1);
    // Puts an empty item at index 1, so the next lookups have something to find.
    call<E::ItemSet>(o, 1, nullptr);
    EXPECT_EQ(call<E::IndexOf>(o, nullptr), 1);
    EXPECT_EQ(call<E::IndexOf>(o, s("")), 1); // null is the empty string
    checkReferences();
}

TEST_F(StringArrayPlugin, CursorWalksTheList)
{
    VellObject* o = listOf({"a", "b", "c"});
    Texts walked;
    while (call<E::HasNext>(o)) {
        const std::string peeked = take(call<E::PeekNext>(o));
        walked.push_back(take(call<E::GetNext>(o)));
        // PeekNext must not advance the cursor, otherwise GetNext would return the item after it.
        EXPECT_EQ(peeked, walked.back());
        checkReferences();
    }
    EXPECT_EQ(walked, (Texts{"a", "b", "c"}));
    EXPECT_EQ(call<E::GetNext>(o), nullptr);
    EXPECT_EQ(call<E::PeekNext>(o), nullptr);
    // The failed read at the end leaves the cursor at the count and does not push it further.
    EXPECT_EQ(data(o).cursor, 3);

    call<E::MoveFirst>(o);
    EXPECT_EQ(take(call<E::GetNext>(o)), "a");
    // Insertions, removals and sorting leave the cursor where it is.
    call<E::Insert>(o, 0, s("z"));
    // The cursor is still 1, and the insertion moved "a" from index 0 to 1, so an item already
    // read is returned again.
    EXPECT_EQ(take(call<E::PeekNext>(o)), "a");
    call<E::Sort>(o, true);
    EXPECT_EQ(data(o).cursor, 1);
    // Takes three of the four items away, leaving the cursor equal to the count of 1.
    call<E::Remove>(o, 0, 3);
    EXPECT_EQ(data(o).cursor, 1);
    EXPECT_FALSE(call<E::HasNext>(o)); // one item left, cursor past it
    EXPECT_EQ(call<E::GetNext>(o), nullptr);
    EXPECT_EQ(data(o).cursor, 1);
    checkReferences();
}

TEST_F(StringArrayPlugin, AddItemsTakesWhatTheIteratorStillYields)
{
    VellObject* source = listOf({"a", "b", "c"});
    // Moves the source's cursor to 1, so AddItems should take just "b" and "c".
    EXPECT_EQ(take(call<E::GetNext>(source)), "a");
    VellObject* target = listOf({"x"});
    call<E::AddItems>(target, source);
    EXPECT_EQ(items(target), (Texts{"x", "b", "c"}));
    EXPECT_FALSE(call<E::HasNext>(source));
    // Adding reads the source through its cursor; its items stay in place, and both lists then
    // hold references to "b" and "c".
    EXPECT_EQ(items(source), (Texts{"a", "b", "c"}));
    checkReferences();

    // A null iterator adds nothing.
    call<E::AddItems>(target, nullptr);
    EXPECT_EQ(call<E::Count>(target), 3);

    // The list itself: its items from its cursor to its count at the call, once.
    VellObject* self = listOf({"a", "b", "c"});
    EXPECT_EQ(take(call<E::GetNext>(self)), "a");
    // The cursor is 1 and the count 3, so "b" and "c" are appended and the cursor stops at 3.
    // Reading the count anew after each append would never reach the end.
    call<E::AddItems>(self, self);
    EXPECT_EQ(items(self), (Texts{"a", "b", "c", "b", "c"}));
    EXPECT_EQ(data(self).cursor, 3);
    // Now the cursor is 3 and the count 5, so the two items just added are appended again.
    call<E::AddItems>(self, self);
    EXPECT_EQ(items(self), (Texts{"a", "b", "c", "b", "c", "b", "c"}));
    call<E::MoveFirst>(self);
    call<E::AddItems>(self, self); // doubles
    EXPECT_EQ(call<E::Count>(self), 14);
    // With the cursor back at 0 all 7 items are copied, so index 13 repeats index 6, the last "c".
    EXPECT_EQ(take(call<E::Item>(self, 13)), "c");
    checkReferences();
}

// A host whose comparison returns other values than -1, 0 and 1, or answers at random.
std::int32_t gCompareCalls = 0;
// Returns -1000, 0 or 1000, so a sort that tests for exactly -1 or 1 would go wrong.
std::int32_t wideCompare(VellString* a, VellString* b, std::int32_t mode)
{
    ++gCompareCalls;
    return 1000 * compareHostStrings(a, b, mode);
}
// Returns values from -3 to 3 without looking at the strings. The answers contradict each other,
// as no real order would, and a sort that trusts them to stop its scans could run off the list.
std::int32_t randomCompare(VellString*, VellString*, std::int32_t)
{
    ++gCompareCalls;
    static std::mt19937 random(11);
    return static_cast<std::int32_t>(random() % 7) - 3;
}

TEST(StringArrayPluginHostileHost, SortActsOnTheSignAndStaysInsideTheList)
{
    using CompareProc = std::int32_t (*)(VellString*, VellString*, std::int32_t);
    for (CompareProc compare : {CompareProc(wideCompare), CompareProc(randomCompare)}) {
        auto host = makeHost();
        // The substitute must be in place before the plug-in loads, so that what it looks up then
        // is already this function.
        host->substituteHostFunction(VELL_STRING_STR_COMPARE_NAME, reinterpret_cast<VellProc>(compare));
        host->loadPlugin(builtStringArrayPlugin());
        const PluginEntryTable table(*host);
        table.requireAll();
        // This list is made by the init routine alone, without a call to Constructor, and must
        // accept items in that state.
        VellObject* o = host->createObject("StringArray", table.entry<E::Init>(), table.entry<E::Exit>());
        std::vector<HostString> strings;
        std::mt19937 random(3);
        for (int k = 0; k < 300; ++k) {
            strings.emplace_back(std::string(1, "abcdef"[random() % 6]));
            table.entry<E::Append>()(o, strings.back().get());
        }
        gCompareCalls = 0;
        table.entry<E::Sort>()(o, true);
        table.entry<E::Sort>()(o, false);
        // Shows that the sorts really went through the substitute; otherwise the checks below
        // would prove nothing about it.
        EXPECT_GT(gCompareCalls, 0);
        // Still a permutation of the same references.
        for (const auto& str : strings)
            EXPECT_EQ(str.references(), 2);
        // Random answers define no order, so only the wide comparison can be checked for one. The
        // last sort was descending, so no item may come before its predecessor.
        if (compare == CompareProc(wideCompare)) {
            const auto& d = *static_cast<StringArrayStruct*>(PluginHost::instanceData(o));
            for (std::int32_t k = 1; k < d.itemCount; ++k)
                EXPECT_GE(compareHostStrings(d.items[k - 1], d.items[k], 1), 0);
        }
        PluginHost::releaseObject(o);
    }
}

TEST(StringArrayPluginHostileHost, AddItemsWithoutMethodLookupAppendsNothing)
{
    auto host = makeHost();
    // Takes away the function for finding an object's methods, which AddItems needs to read from
    // its iterator. The plug-in still registers its class without it, so requireAll passes below.
    host->substituteHostFunction(VELL_LOAD_OBJECT_METHOD_NAME, nullptr);
    host->loadPlugin(builtStringArrayPlugin());
    const PluginEntryTable table(*host);
    table.requireAll();
    const HostString a("a");
    VellObject* source = host->createObject("StringArray", table.entry<E::Init>(), table.entry<E::Exit>());
    VellObject* target = host->createObject("StringArray", table.entry<E::Init>(), table.entry<E::Exit>());
    table.entry<E::Append>()(source, a.get());
    table.entry<E::AddItems>()(target, source);
    EXPECT_EQ(table.entry<E::Count>()(target), 0);
    PluginHost::releaseObject(source);
    PluginHost::releaseObject(target);
    // Both lists have given back what they held, so only the test's own reference remains.
    EXPECT_EQ(a.references(), 1);
}

} // namespace
