/*
 * Drives the report control's layout class and checks it against hand-worked answers or a small
 * model of the same tree. The random test changes store and model together in Step, then Compare
 * walks both and checks order, flags, check states and rectangles row by row. The other store
 * tests build a tree from paths and mostly read it back as one string of item texts, while
 * overrides in the derived store log or steer what the base class does. The last test covers the
 * text format of the list edit data and needs no fixture.
 */
#include "tests/support/Host.h"
#include "tests/support/PrintGeometry.h"
#include "ui/report/KXListEditData.h"
#include "ui/report/KXReportCtrlLayout.h"

#include <gmock/gmock.h>

#include <functional>
#include <random>

namespace
{

using Item = KXReportCtrlItem;

// The same tree as rows in display order, each with its depth.
struct Model
{
    struct Row
    {
        Item* item;
        int depth;
        bool selected = false;
        bool expanded = false;
        int check = ITEM_UNCHECKED;
    };

    int Count() const { return static_cast<int>(rows.size()); }
    bool HasChildren(int index) const { return End(index) > index + 1; }

    // Gives the index one past a row's subtree, which is the first later row that is not deeper.
    // With depths 0 1 2 1 0, End(1) is 3 and End(0) is 4.
    int End(int index) const
    {
        int end = index + 1;
        while (end < Count() && rows[end].depth > rows[index].depth)
            ++end;
        return end;
    }

    // Walks back to the nearest earlier row of smaller depth, which display order makes the
    // parent. A top-level row gives -1.
    int Parent(int index) const
    {
        int parent = index;
        while (parent >= 0 && rows[parent].depth >= rows[index].depth)
            --parent;
        return parent;
    }

    bool IsShown(int index) const
    {
        const int parent = Parent(index);
        return parent < 0 || (rows[parent].expanded && IsShown(parent));
    }

    // A single row is selected even when hidden, while a wider range takes only its shown rows.
    // Passing -1 twice matches no row and so clears the selection.
    void SelectOnly(int first, int last)
    {
        for (int index = 0; index < Count(); ++index)
            rows[index].selected = index >= first && index <= last && (first == last || IsShown(index));
    }

    // The next sibling, the previous one, the parent, or -1.
    int Neighbor(int index) const
    {
        if (End(index) < Count() && rows[End(index)].depth == rows[index].depth)
            return End(index);
        // Skipping the deeper rows stops at the previous sibling or, for a first child, at the
        // parent. With depths 0 1 2 1, Neighbor(3) is 1 and Neighbor(2) is also 1.
        int before = index - 1;
        while (before >= 0 && rows[before].depth > rows[index].depth)
            --before;
        return before;
    }

    void Erase(int first, int end) { rows.erase(rows.begin() + first, rows.begin() + end); }

    std::vector<Row> rows;
};

class Store : public KXReportCtrlLayout
{
public:
    int GetItemFixedWidth() override { return 100; }

    // Adds a child only on expansion and only while there is none, so expanding twice does not add
    // a second.
    bool ItemPopulateDynamic(Item* item, bool expanding) override
    {
        if (expanding && item->GetNumberChildren() == 0 && GetItemText(item, 0) == L"lazy")
            CreateItem(item, L"late");
        return true;
    }

    bool ItemChecked(Item* item, int state) override
    {
        // The base call can run this override for the children, whose hooks may delete the item.
        // Its result is therefore kept in a local, and the item is looked up again before the hook
        // sees it.
        const bool checked = KXReportCtrlLayout::ItemChecked(item, state);
        if (m_AfterChecked && GetContainsItem(item))
            m_AfterChecked(item);
        return checked;
    }

    bool ItemSelected(Item* item, bool select, int notify) override
    {
        m_Log += (select ? "+" : "-") + GetItemText(item, 0).ToUTF8() + (notify ? "!" : "");
        return true;
    }

    // One item for each path, with its ancestors.
    void Fill(std::initializer_list<const wchar_t*> paths)
    {
        for (const KXString path : paths)
        {
            // For "a/b/x" the cut is 3, giving the parent "a/b" and the text "x". The parent is
            // looked up, not created, so it must come earlier in the list.
            const int cut = path.ReverseFind(L'/');
            CreateItem(cut < 0 ? nullptr : At(path.Left(cut)), path.Mid(cut + 1));
        }
    }

    // The lookup does not populate, so finding a child made on demand proves that an earlier
    // expansion created it.
    Item* At(const KXString& path) { return FindItemPath(path, L"/", /*populate=*/false, /*caseSensitive=*/true); }

    std::string List(int flag = 0)
    {
        std::string text;
        for (Item* item = GetRootItem(); item; item = GetNextItem(item, /*includeCollapsed=*/true))
            text += flag == 0 || item->GetFlag(flag) ? GetItemText(item, 0).ToUTF8() : "";
        return text;
    }

    std::string m_Log;
    std::function<void(Item*)> m_AfterChecked;
};

class ReportStore : public testing::Test
{
protected:
    void Step(Model& model, std::mt19937& random);
    void Compare(const Model& model);

    // Declared before the store so that it is constructed first and destroyed last.
    test::Host m_Host;
    Store m_Store;
};

void ReportStore::Step(Model& model, std::mt19937& random)
{
    // A plain modulo repeats the same picks for a seed on any standard library, which
    // uniform_int_distribution does not promise. The count must not be zero.
    const auto pick = [&](int count) { return static_cast<int>(random() % count); };
    if (model.rows.empty() || pick(20) == 0)
    {
        model.rows.insert(model.rows.begin(), {m_Store.CreateItem(nullptr, L"t", kNoImage, 0, Store::kInsertFirst), 0});
        return;
    }

    const int at = pick(model.Count());
    // This is a copy because the inserts and erases below would invalidate a reference.
    const Model::Row row = model.rows[at];
    const int end = model.End(at);
    switch (pick(12))
    {
    case 0:
    case 1:
    case 2:
        model.rows.insert(model.rows.begin() + end, {m_Store.CreateItem(row.item, L"c"), row.depth + 1});
        break;
    case 3:
    case 4:
        // The new sibling follows row.item, which in the flat model means after all of that row's
        // descendants.
        model.rows.insert(model.rows.begin() + end,
                          {m_Store.CreateItem(row.item->GetParent(), L"s", kNoImage, 0, row.item), row.depth});
        break;
    case 5:
        EXPECT_TRUE(m_Store.DeleteItem(row.item));
        EXPECT_FALSE(m_Store.GetContainsItem(row.item));
        // Deleting a selected item leaves only its neighbor selected. This must run before Erase,
        // while the indices still refer to the old rows.
        if (row.selected)
            model.SelectOnly(model.Neighbor(at), model.Neighbor(at));
        model.Erase(at, end);
        break;
    case 6:
        m_Store.DeleteChildItems(row.item);
        // The row keeps its expanded flag without children, and Compare expects the same of the
        // store.
        model.Erase(at + 1, end);
        break;
    case 7:
        m_Store.SelectToggle(row.item, /*add=*/true);
        model.rows[at].selected = !row.selected;
        break;
    case 8:
        if (const int other = pick(model.Count()); model.IsShown(at) && model.IsShown(other))
        {
            // Select sets the end from which SelectRange then extends, so the model can take the
            // rows between the two indices.
            m_Store.Select(row.item);
            m_Store.SelectRange(model.rows[other].item, /*add=*/false);
            model.SelectOnly(std::min(at, other), std::max(at, other));
        }
        break;
    case 9:
    case 10:
        // Without children the toggle must return false and change nothing, even if the expanded
        // flag is still set.
        EXPECT_EQ(m_Store.ExpandToggle(row.item, /*ensureVisible=*/false), model.HasChildren(at));
        model.rows[at].expanded ^= model.HasChildren(at);
        break;
    default:
        m_Store.CheckToggle(row.item);
        model.rows[at].check = !row.check;
    }
}

void ReportStore::Compare(const Model& model)
{
    KXReportCtrlItemArray selected;
    m_Store.GetSelectedItems(selected);
    int selectedCount = 0;
    int top = 0;
    Item* item = nullptr;
    for (int index = 0; index < model.Count(); ++index)
    {
        const Model::Row& row = model.rows[index];
        // std::exchange stores the next item and hands back the old one, so previous is null only
        // for the first row.
        Item* previous = std::exchange(item, m_Store.GetNextItem(item, /*includeCollapsed=*/true));
        ASSERT_EQ(item, row.item);
        ASSERT_EQ(m_Store.GetPreviousItem(item, true), previous ? previous : m_Store.GetInternalRootItem());
        ASSERT_EQ(m_Store.GetItemByIndex(index), item);
        ASSERT_EQ(m_Store.GetItemNumberParents(item), row.depth);
        ASSERT_EQ(item->GetFlag(ITEM_EXPANDED), row.expanded);
        ASSERT_EQ(item->GetCheckState(), row.check);
        ASSERT_EQ(item->GetFlag(ITEM_SELECTED), row.selected);
        // The increment runs only for selected rows. This checks that the store lists its
        // selection in display order and leaves the model's count in selectedCount.
        ASSERT_TRUE(!row.selected || selected[selectedCount++] == item);
        // The third shown row, at depth 2, must lie at left 28 and top 38. A hidden row must have
        // an empty rectangle, whose zero height leaves top unchanged.
        const KXRect place = model.IsShown(index) ? KXRect(KXPoint(14 * row.depth, top), KXSize(100, 19)) : KXRect();
        ASSERT_EQ(item->GetRect(), place);
        top += place.Height();
    }
    ASSERT_EQ(m_Store.GetItemCount(), model.Count());
    ASSERT_EQ(m_Store.GetSelectionCount(), selectedCount);
    // Both may be null, but neither may still point to a deleted item.
    for (const Item* kept : {m_Store.GetAnchorItem(), m_Store.GetCaretItem()})
        ASSERT_TRUE(!kept || m_Store.GetContainsItem(kept));
}

TEST_F(ReportStore, RandomOperationsAgreeWithAModel)
{
    // The model changes expansion only on a toggle, so branches that open on selection would make
    // the two disagree.
    m_Store.SetAutoExpandEnabled(false);
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        std::mt19937 random(seed);
        Model model;
        m_Store.DeleteAllItems();
        for (int step = 0; step < 400; ++step)
        {
            Step(model, random);
            // A failed ASSERT only returns from Compare, so this macro is needed to end the test
            // at the first mismatch.
            ASSERT_NO_FATAL_FAILURE(Compare(model)) << "seed " << seed << ", step " << step;
        }
    }
}

TEST_F(ReportStore, InsertsSortedAndKeepsTextsInEveryMode)
{
    using Modes = Store::ETextStorageModes;
    for (const Modes mode : {Modes::Columns, Modes::SingleString, Modes::SharedTable})
    {
        m_Store.DeleteAllItems();
        ASSERT_TRUE(m_Store.SetTextStorageMode(mode));
        for (const wchar_t* text : {L"d", L"b", L"c", L"C"})
            m_Store.CreateItem(nullptr, text, kNoImage, 0, Store::kInsertSorted);
        // The order ignores case, and an equal text goes after those already there, so C follows
        // c.
        EXPECT_EQ(m_Store.List(), "bcCd");

        m_Store.SetItemText(m_Store.At(L"b"), 1, L"second");
        EXPECT_EQ(m_Store.GetItemText(0, 1), mode == Modes::Columns ? L"second" : L"");
        m_Store.SetItemText(m_Store.At(L"c"), 0, L"x");
        m_Store.SetItemText(m_Store.At(L"d"), 0, L"");
        EXPECT_EQ(m_Store.List(), "bxC");
    }
}

TEST_F(ReportStore, SelectionModesAndHooks)
{
    m_Store.Fill({L"a", L"b", L"c", L"h"});
    m_Store.At(L"h")->SetFlag(ITEM_HEADER);
    m_Store.SelectAll();
    m_Store.Select(m_Store.At(L"b"), /*add=*/false, SWITCH_OFF);
    m_Store.At(L"b")->SetFlag(ITEM_NOTIFY_RESELECT);
    m_Store.Select(m_Store.At(L"b"));
    // SelectAll skips the header h. The first Select drops a and c but logs nothing for b, which
    // is already selected; with the reselect flag set, the second one reports b again with notify
    // on.
    EXPECT_EQ(m_Store.m_Log, "+a+b+c-a-c+b!");

    m_Store.SetSingleSelection(true);
    EXPECT_FALSE(m_Store.SelectAll());
    EXPECT_FALSE(m_Store.SelectToggle(m_Store.At(L"a"), /*add=*/false));
    EXPECT_TRUE(m_Store.SelectToggle(m_Store.At(L"b"), /*add=*/false));
    // Single selection rules out three selected items, so 3 is the fallback count for an empty
    // selection: a, b and c without the header.
    EXPECT_EQ(m_Store.GetSelectionCount(/*allWhenNone=*/true), 3);
}

TEST_F(ReportStore, ARangeStopsAtAnEndThatIsCollapsedAway)
{
    m_Store.SetAutoExpandEnabled(false);
    m_Store.Fill({L"a", L"b", L"b/x", L"c"});
    m_Store.Select(m_Store.At(L"b/x"));
    m_Store.SelectRange(m_Store.At(L"a"), /*add=*/false);
    // The range starts at the hidden x, so it ends at the collapsed b, and x itself loses its
    // selection.
    EXPECT_EQ(m_Store.List(ITEM_SELECTED), "ab");
}

TEST_F(ReportStore, SelectionOpensBranchesAndClosesThemAgain)
{
    m_Store.Fill({L"a", L"a/b", L"a/b/c", L"d"});
    m_Store.Select(m_Store.At(L"a/b/c"));
    EXPECT_EQ(m_Store.List(ITEM_EXPANDED), "ab");
    m_Store.Select(m_Store.At(L"d"));
    EXPECT_EQ(m_Store.List(ITEM_EXPANDED), "");

    // A branch closed and opened again by hand is the user's, and stays open.
    m_Store.Select(m_Store.At(L"a/b/c"));
    m_Store.Collapse(m_Store.At(L"a"));
    m_Store.Expand(m_Store.At(L"a"));
    m_Store.Select(m_Store.At(L"d"));
    // Only b still counts as opened by the selection, so leaving the branch closes b and keeps a.
    EXPECT_EQ(m_Store.List(ITEM_EXPANDED), "a");
}

TEST_F(ReportStore, PopulatesOnDemandAndRestoresExpansion)
{
    m_Store.Fill({L"a", L"a/lazy", L"empty"});
    m_Store.At(L"a/lazy")->SetFlag(ITEM_MAY_HAVE_CHILDREN);
    m_Store.At(L"empty")->SetFlag(ITEM_MAY_HAVE_CHILDREN);
    m_Store.ExpandAll(true);
    EXPECT_TRUE(m_Store.At(L"a/lazy/late"));
    EXPECT_FALSE(m_Store.At(L"empty")->GetExpandable());

    KXStringArray state;
    m_Store.SaveState(state, /*expanded=*/true);
    // The expanded items follow the two leading values as paths joined by backslashes; "empty" is
    // missing because it got no children.
    EXPECT_EQ(state.GetList(L'|'), L"0|0|a|a\\lazy");
    m_Store.ExpandAll(false);
    m_Store.LoadState(state, /*expanded=*/true, /*loadExpansion=*/true, /*loadScroll=*/true);
    EXPECT_EQ(m_Store.List(ITEM_EXPANDED), "alazy");
}

TEST_F(ReportStore, ParentsInheritChecks)
{
    m_Store.SetInheritCheckboxes(true);
    m_Store.Fill({L"a", L"a/b", L"a/b/x", L"a/b/y", L"a/z"});
    const auto stateAfter = [&](const wchar_t* toggled) {
        m_Store.CheckToggle(m_Store.At(toggled));
        m_Store.UpdateChecks();
        return m_Store.At(L"a")->GetCheckState();
    };
    // With x checked and y not, b is mixed, and that carries up to a. Toggling the grayed a then
    // checks the whole subtree.
    EXPECT_EQ(stateAfter(L"a/b/x"), ITEM_GRAYED);
    EXPECT_EQ(stateAfter(L"a"), ITEM_CHECKED);
    EXPECT_EQ(m_Store.List(ITEM_CHECK_MASK), "abxyz");
    EXPECT_EQ(stateAfter(L"a"), ITEM_UNCHECKED);

    m_Store.At(L"a/z")->SetCheckState(ITEM_CHECK_FIXED);
    EXPECT_FALSE(m_Store.CheckToggle(m_Store.At(L"a/z")));
}

TEST_F(ReportStore, AGroupDeletedWhileItsChildrenAreCheckedEndsTheCascade)
{
    m_Store.SetInheritCheckboxes(true);
    m_Store.Fill({L"a", L"a/b", L"a/b/x", L"a/b/y", L"a/z", L"c"});
    std::string heard;
    m_Store.m_AfterChecked = [&](Item* item) {
        heard += m_Store.GetItemText(item, 0).ToUTF8();
        if (item == m_Store.At(L"a/b/x"))
            m_Store.DeleteItem(m_Store.At(L"a"));
    };
    EXPECT_TRUE(m_Store.CheckToggle(m_Store.At(L"a")));
    // Children are reported before their parents, so x comes first. Its hook deletes a with the
    // whole branch, and y, b, z and a are never heard.
    EXPECT_EQ(heard, "x");
    EXPECT_EQ(m_Store.List(), "c");
    m_Store.UpdateChecks();
    EXPECT_EQ(m_Store.At(L"c")->GetCheckState(), ITEM_UNCHECKED);
}

TEST_F(ReportStore, TypingCyclesAndPrefersTheSameDepth)
{
    m_Store.Fill({L"Bach", L"Bach/Air", L"Bach/Badinerie", L"Brahms"});
    m_Store.ExpandAll(true);
    // Badinerie comes sooner, but Brahms has the same depth as the start. One letter moves on from
    // the current item and wraps at the end, while the longer "ba" may stay on it.
    EXPECT_EQ(m_Store.GetTypedNavigationItem(L"b", m_Store.At(L"Bach")), m_Store.At(L"Brahms"));
    EXPECT_EQ(m_Store.GetTypedNavigationItem(L"b", m_Store.At(L"Brahms")), m_Store.At(L"Bach"));
    EXPECT_EQ(m_Store.GetTypedNavigationItem(L"ba", m_Store.At(L"Bach")), m_Store.At(L"Bach"));
    EXPECT_EQ(m_Store.GetTypedNavigationItem(L"ba", m_Store.At(L"Bach/Air")), m_Store.At(L"Bach/Badinerie"));
    EXPECT_EQ(m_Store.GetTypedNavigationItem(L"ai", m_Store.At(L"Brahms")), m_Store.At(L"Bach/Air"));
    EXPECT_EQ(m_Store.GetTypedNavigationItem(L"z", nullptr), nullptr);
}

TEST_F(ReportStore, SortsStablyByAColumn)
{
    m_Store.Fill({L"b", L"a", L"B", L"c"});
    m_Store.LayoutReportControl(/*force=*/false);
    m_Store.SetSortColumn(0, /*ascending=*/false);
    Item* root = m_Store.GetInternalRootItem();
    KXQSort<Item*>().Sort(&m_Store, root->GetChildren(false)->GetData(), root->GetNumberChildren());
    // The sort is given only the raw child array, so the items must be relinked before List walks
    // them.
    root->RelinkChildren();
    // The equal b and B keep their fill order even when descending; reversing an ascending result
    // would give "cBba".
    EXPECT_EQ(m_Store.List(), "cbBa");
}

TEST(ListEditData, LoadsAndSaves)
{
    const KXString saved = L"(4:KXLD)(1:1)(1:1)(5:Apple)(1:1)(4:Pear)(1:2)";
    KXListEditData data;
    ASSERT_TRUE(data.Load(saved));
    EXPECT_THAT(std::vector(data.m_aryValues.begin(), data.m_aryValues.end()),
                testing::ElementsAre(KXListEditDataValue{L"Apple", 1}, KXListEditDataValue{L"Pear", 2}));
    EXPECT_EQ(data.Save(), saved);
    EXPECT_EQ(data.GetValueIndex(L"pEAR", /*requireState=*/true), 1);

    ASSERT_TRUE(data.Load(L"(4:KXLD)(1:1)(1:0)(1:a)(1:1)(1:b)"));
    // The trailing b has no state after it and is dropped, while the third field is kept as
    // loaded.
    EXPECT_EQ(data.Save(), L"(4:KXLD)(1:1)(1:0)(1:a)(1:1)");
    for (const wchar_t* other : {L"plain", L"(4:KXLE)(1:1)", L"(4:KXLD)(1:2)(1:0)"})
    {
        EXPECT_FALSE(data.Load(other));
        // A failed Load leaves an empty list with the third field back at 1, not the contents
        // loaded before.
        EXPECT_EQ(data.Save(), L"(4:KXLD)(1:1)(1:1)");
    }
}

} // namespace
