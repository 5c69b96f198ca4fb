/*
 * Drives the report controls (list, tree, grid, header, in-place editor and find bar) through
 * simulated or real input and compares the result with geometry, selection, saved texts and
 * painted pixels. The fixture puts controls on a page, and the list subclass turns the control's
 * callbacks into hooks and counters that a test sets or reads. Painting goes into an off-screen
 * buffer, so a test can search it for a colour or compare two pictures pixel by pixel. Posted
 * work, animation and timers run only when a test pumps messages or advances the clock, so most
 * steps are followed by one of these before the check. Reactions may destroy the control in the
 * middle of an event, and weak window pointers then show whether it is gone.
 */
#include "tests/support/Pictures.h"
#include "tests/support/TestWindows.h"
#include "ui/controls/KXTooltipWnd.h"
#include "ui/edit/CUniversalEditCtrl.h"
#include "ui/report/KXInPlaceFindToolbarWnd.h"
#include "ui/report/KXListEditWnd.h"
#include "ui/report/KXListReportCtrl.h"
#include "ui/report/KXRedrawThread.h"
#include "ui/window/KXUIGlobals.h"

namespace
{

using namespace test;
using Cell = KXListReportCtrlItemCellDrawInfo;
using Item = KXReportCtrlItem;
using testing::ElementsAre;

// Stands in for the owner of a list. The overridden callbacks record what they were given or pass
// it to a function that the test sets, and answer in the way the tests expect, so no further
// subclass is needed per test.
class List : public KXListReportCtrl
{
public:
    bool GetCellDrawInfo(Cell* cell) override
    {
        if (m_Decorate)
            m_Decorate(*cell);
        return true;
    }

    bool StartDrag(const KXReportCtrlItemArray& items, KXPoint) override
    {
        m_nDragged = items.GetCount();
        return true;
    }
    bool SaveColumns() override
    {
        // The function is copied before it runs, so that it may replace or clear the member. The
        // list itself has to survive this call, because the counter below is a member; the
        // reaction still sees the count from before this save.
        if (const auto reaction = m_AfterSaveColumns)
            reaction();
        return ++m_nSaves > 0;
    }

    bool ShowRightClickMenu(const KXReportCtrlItemArray& items, KXPoint) override
    {
        // Relies on at least one item being passed. Keeping the text of the first item lets a test
        // tell both that the menu was asked for and for which row.
        m_strMenuFor = GetItemText(items[0], 0);
        return true;
    }

    bool SaveInPlaceEdit(const KXReportCtrlItemArray& items, int column, const KXString& text) override
    {
        KXListReportCtrl::SaveInPlaceEdit(items, column, text);
        // The local copy keeps the function alive while it runs, since some tests destroy the list
        // in it. Nothing after the call may touch a member, which is why a plain true is returned.
        if (const auto reaction = m_AfterSave)
            reaction();
        return true;
    }

    bool GetOwnerDataItemText(int row, int column, KXString& text) override
    {
        // The text names its row and column, so a test can tell whether a cell was filled from
        // here and with the right indices.
        text = KXFormatString(L"supplied for row %d, column %d", row, column);
        return true;
    }

    bool GetShowTruncationTooltip(Item* item, int column, bool& isList, KXRect* screenRect) override
    {
        // Set before the base class is asked, so its result is computed for a cell whose text is a
        // list. The tooltip of "Bach; Chopin; Debussy" then shows the three names on lines of
        // their own.
        isList = true;
        return KXListReportCtrl::GetShowTruncationTooltip(item, column, isList, screenRect);
    }

    // Answers false with an empty text unless rows are to be described, which leaves the tooltips
    // for cut texts in effect. Otherwise it supplies the row's first text and asks for the worker,
    // which completes it in GetTooltipInfoThread.
    bool GetTooltipInfo(KXTooltipKey key, KXString& text, KXPtr<IKXImage>&, bool& useThread) override
    {
        text = m_bDescribeRows ? GetItemText(GetTooltipItem(key), 0) : KXString();
        useThread = m_bDescribeRows;
        return m_bDescribeRows;
    }

    // Appends instead of assigning: the text from GetTooltipInfo arrives here, so "r5" becomes "r5
    // in full". It uses no member of the list, as it may run beside the main thread.
    bool GetTooltipInfoThread(KXTooltipKey, KXString& text, KXPtr<IKXImage>&) override
    {
        text += L" in full";
        return true;
    }

    LIST_AUTOSIZE_MODES GetAutoSizeColumnsOnSizeMode() override { return m_nSizeMode; }
    int GetDrawItemThreads() override { return m_nDrawThreads; }
    void UseSquareRowImages() { m_DrawInfo.m_bSquareRowImages = true; }

    LIST_AUTOSIZE_MODES m_nSizeMode = LIST_AUTOSIZE_NONE;
    bool m_bDescribeRows = false;
    // Often captures a test's locals by reference. It must be replaced or cleared before those
    // locals go out of scope if the list can still be painted afterwards.
    std::function<void(Cell&)> m_Decorate;
    std::function<void()> m_AfterSave;
    std::function<void()> m_AfterSaveColumns;
    KXString m_strMenuFor;
    int m_nDragged = 0;
    int m_nSaves = 0;
    int m_nDrawThreads = 1;
};

// Only that cell of its row shows a text, in the row's red.
void MarkOneCell(Cell& cell, int row, int column)
{
    if (cell.m_nRow != row)
        return;
    // The record of the whole row comes with kNoColumn and has to be tested first, or it would
    // count as one of the other columns. Those other cells are told to use their own text, which
    // stays unset here, so they show nothing.
    if (cell.m_nColumn == kNoColumn)
        cell.m_nTextColor = kRed;
    else if (cell.m_nColumn != column)
        cell.m_bUseOwnText = true;
}

void FinishScrolling(KXReportCtrl& control)
{
    // A failed ASSERT in a helper leaves only the helper. The calling test goes on, so a scroll
    // that never ends also shows up in the checks that follow.
    ASSERT_TRUE(PumpUntil([&] { return !control.GetScrollAnimating(); }));
    Settle();
}

// Rows come in the order in which GetSelectedItems delivers the items. The callers compare with
// ElementsAre, which is strict about order, so that order is part of what they check.
std::vector<int> GetSelectedRows(KXReportCtrl& control)
{
    KXReportCtrlItemArray items;
    control.GetSelectedItems(items);
    std::vector<int> rows;
    for (Item* item : items)
        rows.push_back(control.GetItemIndex(item));
    return rows;
}

// Joins the texts of all open tooltips. An empty result therefore means no tooltip or only empty
// ones, and two tooltips at once would fail a comparison with a single text. The cast relies on
// the window class name that was searched for.
KXString GetShownTooltips()
{
    KXString texts;
    for (const KXWndPtr& window : FindWindows("KXTooltipWnd"))
        texts += static_cast<KXTooltipWnd*>(window.Get())->GetText();
    return texts;
}

void Paint(KXReportCtrl& control, CGDIBuffer& buffer, const KXRect& area)
{
    // Only the clip is narrowed to the area; OnDraw still gets the whole client rectangle. The
    // scope object must live until the drawing is done. The mouse position (-1, -1) lies outside
    // the control, so nothing is drawn as hot.
    const KXClipScope clip(buffer.GetImage(), area);
    control.UpdateDrawState({});
    control.OnDraw(&buffer, control.GetClientRect(), {-1, -1});
}

CGDIBuffer Paint(KXReportCtrl& control)
{
    CGDIBuffer buffer;
    buffer.CreateBuffer(control.GetClientRect());
    Paint(control, buffer, control.GetClientRect());
    return buffer;
}

// Returns the smallest rectangle around all differing pixels, empty when there are none. Pixels
// (3, 4) and (9, 6) give {3, 4, 10, 7}, as right and bottom are exclusive. The loops use the size
// of the first image, so the second must be at least as large.
KXRect FindDifference(const IKXImage& first, const IKXImage& second)
{
    KXRect different;
    for (int y = 0; y < first.GetHeight(); ++y)
    {
        for (int x = 0; x < first.GetWidth(); ++x)
        {
            if (first.GetPixel(x, y) != second.GetPixel(x, y))
                different.Unite({x, y, x + 1, y + 1});
        }
    }
    return different;
}

// Paints in tiles that cut through everything.
void ExpectPartialPaintsEqualAFullOne(KXReportCtrl& control)
{
    const CGDIBuffer whole = Paint(control);
    const KXRect client = control.GetClientRect();
    CGDIBuffer tiled;
    tiled.CreateBuffer(client);
    for (int y = 0; y < client.bottom; y += 53)
    {
        // The step makes the next x equal to 2 * x + 11, which is also the right edge of the tile,
        // so tiles meet without gap or overlap: 0 to 11, 11 to 33, 33 to 77, 77 to 165, 165 to
        // 341. The growing widths put the seams at uneven places in texts, images and cell
        // borders.
        for (int x = 0; x < client.right; x += 11 + x)
            Paint(control, tiled, {x, y, 2 * x + 11, y + 53});
    }
    // Any rectangle left over is a place where the painting depends on the clip, for instance a
    // part skipped because it was judged to lie outside.
    EXPECT_EQ(FindDifference(*whole.GetImage(), *tiled.GetImage()), KXRect());
}

// Builds the controls on the page. m_pList is a plain pointer to the list added last, and At
// depends on it, so after a test has destroyed that list At may be used again only once AddList
// has made a new one.
class ReportTest : public PageTest
{
protected:
    using PageTest::PageTest;

    // Rows "r0", "r1", ... whose further cells are "r0c1" and so on.
    List& AddList(int rows, std::initializer_list<int> widths = {100, 100, 100})
    {
        // The list is 380 by 280. Columns are added before the rows, since the loop over the
        // further cells asks for the column count; with no widths given, the rows get only their
        // first text and the caller adds columns later.
        m_pList = AddChild<List>(*m_pPage, {10, 10, 390, 290});
        for (const int width : widths)
            m_pList->InsertColumn(INT_MAX, L"Column", COLUMN_LEFT, width);
        for (int row = 0; row < rows; ++row)
        {
            Item* item = m_pList->InsertItem(row, KXFormatString(L"r%d", row));
            for (int column = 1; column < m_pList->GetColumnCount(); ++column)
                item->SetText(KXFormatString(L"r%dc%d", row, column), column);
        }
        Settle();
        return *m_pList;
    }

    // Makes 21 items on three levels: three composers, three works under each, and one leaf under
    // each work. The leaf's name is long enough to exceed the controls' width, which the tests of
    // horizontal scrolling and cut texts need.
    KXReportCtrlEx& AddTree(KXRect rect = {10, 10, 390, 290})
    {
        auto& tree = *AddChild<KXReportCtrlEx>(*m_pPage, rect);
        for (const wchar_t* name : {L"Bach", L"Chopin", L"Debussy"})
        {
            Item* composer = tree.InsertItem(name);
            for (const wchar_t* work : {L"Preludes", L"Suites", L"Variations"})
                tree.InsertItem(L"No. 1 in C major, for keyboard, as arranged by several later hands",
                                tree.InsertItem(work, composer));
        }
        Settle();
        return tree;
    }

    // Gives the centre of the cell in the list's client coordinates, computed at the time of the
    // call. After scrolling, sorting or deleting, the spot has to be asked for again.
    Spot At(int row, int column) const
    {
        return {m_pList, m_pList->GetSubItemRect(m_pList->GetItemByIndex(row), column).CenterPoint()};
    }

    List* m_pList = nullptr;
};

TEST_F(ReportTest, EveryCellsTextLiesWhereItIsHit)
{
    List& list = AddList(60, {90, 150, 150, 150});
    list.SetBorder(true);
    list.SetMargins({3, 4, 5, 6});
    list.GetHeaderCtrl()->GetColumn(0)->m_bFrozen = true;
    // The shown order becomes 0, 3, 1, 2, so that a mix-up of a column's index and its position is
    // noticed. With widths of 90 and three times 150, the columns take 540 pixels in a list 380
    // wide.
    list.GetHeaderCtrl()->MoveColumn(3, 1, /*notify=*/false);
    for (const KXPoint scroll : {KXPoint(0, 0), KXPoint(12, 333), KXPoint(999, 700)})
    {
        list.SetScroll(scroll.x, scroll.y, /*animate=*/false);
        // The first visible row may be cut by the top edge or faded there. Two rows further down,
        // the whole text is in view.
        const int row = list.GetItemIndex(list.GetNextVisibleItem(nullptr)) + 2;
        for (int column = 0; column < 4; ++column)
        {
            list.m_Decorate = [&](Cell& cell) { MarkOneCell(cell, row, column); };
            // Looks for pixels whose red exceeds their blue by more than 100, rather than for pure
            // red, so that most of the smoothed edges of the letters count as ink too.
            const KXRect ink = FindPixels(*Paint(list).GetImage(),
                                          [](uint32_t pixel) { return (pixel >> 16 & 0xFF) > (pixel & 0xFF) + 100; });
            // One column is out of sight each time. Unscrolled, column 2 starts at 90 + 150 + 150
            // = 390, beyond the right edge. The scroll of 999 is clamped to at least 540 - 380 =
            // 160, which moves column 3 from 90..240 to -70..80, under the frozen column 0.
            EXPECT_EQ(ink.IsEmpty(), column == (scroll.x > 100 ? 3 : 2)) << column << " at " << scroll.x;
            if (ink.IsEmpty())
                continue;
            EXPECT_TRUE(list.GetItemTextRect(list.GetItemByIndex(row), column).Inflated(1, 0).Contains(ink));
            // Right and bottom are exclusive, so one pixel is taken off to land on the last inked
            // pixel rather than beside it.
            for (const KXPoint corner : {ink.TopLeft(), ink.BottomRight() - KXPoint(1, 1)})
            {
                int hit = kNoColumn;
                EXPECT_EQ(list.GetItemIndex(list.HitTest(corner, &hit)), row);
                EXPECT_EQ(hit, column);
            }
        }
    }
    // The function refers to the loop's row and column, which no longer exist here; painting with
    // it below would read them.
    list.m_Decorate = {};
    // Brings row 40 into view with an animation, which must be over before two paints can be
    // compared.
    list.SelectRange(list.GetItemByIndex(40), false);
    FinishScrolling(list);
    ExpectPartialPaintsEqualAFullOne(list);
}

TEST_F(ReportTest, ScrollbarsComeAndGoAndScrollingIsClamped)
{
    List& list = AddList(3);
    // Three rows fit, so no scrollbar takes room from the items, and a request to scroll changes
    // nothing and reports false.
    EXPECT_EQ(list.GetItemsRect().BottomRight(), list.GetClientRect().BottomRight());
    EXPECT_FALSE(list.SetScroll(50, 50, /*animate=*/false));

    for (int row = 0; row < 100; ++row)
        list.InsertItem(1, L"more");
    EXPECT_LT(list.GetItemsRect().right, list.GetClientRect().right);
    TurnWheel(&list, -1);
    FinishScrolling(list);
    // The division comes first and drops the remainder: a height of 250 gives 15 * 3 = 45, where
    // 250 * 3 / 16 would give 46.
    EXPECT_EQ(list.GetScrollY(), list.GetItemsRect().Height() / 16 * 3);
    list.SetScroll(0, INT_MAX, /*animate=*/false);
    // The 3 rows from the start and the 100 inserted ones make 103. The largest scroll leaves 20
    // pixels free below the last row.
    EXPECT_EQ(list.GetScrollY(), 103 * list.GetItemHeight() - list.GetItemsRect().Height() + 20);

    list.DeleteAllItems();
    // The old scroll position lies beyond an empty list, so the layout has to bring the view back
    // to the top.
    list.LayoutReportControl(/*force=*/false);
    FinishScrolling(list);
    EXPECT_EQ(list.GetScrollY(), 0);
}

TEST_F(ReportTest, AllItemsOfAGridRowAreInViewAndPagesSnap)
{
    auto& grid = *AddChild<KXReportCtrl>(*m_pPage, {0, 0, 301, 100});
    grid.SetVerticalScrollbarMode(SCROLLBAR_NEVER);
    grid.SetColumns(3);
    for (int index = 0; index < 90; ++index)
        grid.InsertItem(L"x");
    // Each of the three columns gets 301 / 3 = 100 pixels, and the odd pixel goes to the last one,
    // which reaches from 200 to 301.
    EXPECT_EQ(grid.GetItemRect(grid.GetItemByIndex(2)), KXRect(200, 0, 301, grid.GetItemHeight()));
    // One pixel into the eleventh grid row. Its first item has the index 10 * 3 = 30, although
    // most of the scroll is counted in rows. Two rows below item 31 lies 31 + 2 * 3 = 37.
    grid.SetScroll(0, 10 * grid.GetItemHeight() + 1, /*animate=*/false);
    EXPECT_EQ(grid.GetItemIndex(grid.HitTest({1, 1})), 30);
    EXPECT_EQ(grid.GetItemIndex(grid.GetDeltaRowItem(grid.GetItemByIndex(31), 2, /*any=*/false)), 37);

    grid.SetColumns(1);
    grid.SetPagePerItem(true);
    // A page now fills the view's height of 100, and scrolling comes to rest only on a page: 470
    // ends at 500, the top of item 5, which is selected along with it.
    grid.SetScroll(0, 470, /*animate=*/false);
    EXPECT_EQ(grid.GetScrollY(), 500);
    EXPECT_THAT(GetSelectedRows(grid), ElementsAre(5));
}

TEST_F(ReportTest, TilesShareARowInsideTheirGroup)
{
    // A group whose rectangle encloses its children. The spacings 2, 3 and 5 all differ, so that
    // the expected coordinates below show which of them was applied where.
    struct Group : Item
    {
        using Item::Item;
        bool GetContainsChildItems() override { return true; }
        int GetSpacingBeforeChildItems() override { return 2; }
        int GetSpacingAfterChildItems() override { return 3; }
        int GetSpacingBelowItem() override { return 5; }
    };
    // Row style puts siblings side by side instead of below one another, 10 pixels apart and 50
    // high.
    struct Tile : Item
    {
        using Item::Item;
        bool GetRowStyle() const override { return true; }
        int GetItemHeight() override { return 50; }
        int GetSpacingBetweenRowItems() override { return 10; }
    };

    auto& view = *AddChild<KXReportCtrl>(*m_pPage, {0, 0, 334, 150});
    view.SetVerticalScrollbarMode(SCROLLBAR_NEVER);
    Item* group = view.AddItem(new Group(&view), nullptr);
    for (int tile = 0; tile < 3; ++tile)
    {
        Item* album = view.AddItem(new Tile(&view), group);
        album->SetText(L"Album", 0);
        album->SetImage(1);
        for (int track = 0; track < 20; ++track)
            view.InsertItem(L"Track", album);
    }
    Item* after = view.InsertItem(L"After");
    view.Expand(group);

    // The tiles share the 320 pixels right of an indent of 14: 14..114, 124..224 and 234..334. The
    // group ends 3 below the tiles, at top + 50 + 3, and the next item follows 5 further down, at
    // top + 58. The point x = 120 lies in the gap between two tiles and so belongs to the group.
    const int top = view.GetItemHeight() + 2;
    EXPECT_EQ(view.GetItemRect(group->GetChild(1)), KXRect(124, top, 224, top + 50));
    EXPECT_EQ(view.GetItemRect(group), KXRect(0, 0, 334, top + 53));
    EXPECT_EQ(view.GetItemRect(after).top, top + 58);
    EXPECT_EQ(view.HitTest({130, top}), group->GetChild(1));
    EXPECT_EQ(view.HitTest({120, top}), group);
    KXReportCtrlItemRects rects;
    group->GetChild(1)->AnalyzeItemRect(&view, rects);
    // The image is centred in its tile, (124 + 224) / 2 = 174, with the text below it.
    EXPECT_EQ(rects.m_rcImage.CenterPoint().x, 174);
    EXPECT_LE(rects.m_rcImage.bottom, rects.m_rcText.top);

    // The tiles to the right of an open one come after children that reach far below the view.
    view.Select(group->GetChild(0)->GetChild(0));
    EXPECT_EQ(view.HitTest({300, top}), group->GetChild(2));
    ExpectPartialPaintsEqualAFullOne(view);

    // Opening one tile closes its open sibling. The selected track disappears with that, so the
    // selection passes to the tile being opened.
    view.Expand(group->GetChild(1));
    EXPECT_FALSE(group->GetChild(0)->GetFlag(ITEM_EXPANDED));
    EXPECT_TRUE(view.GetItemIsOnlySelection(group->GetChild(1)));
    // The tracks of the open tile begin below the row of tiles, at top + 50. Five item heights
    // further, the track with index 5 stands at the top edge of the view.
    view.SetScroll(0, top + 50 + 5 * view.GetItemHeight(), /*animate=*/false);
    EXPECT_EQ(view.HitTest({200, 1}), group->GetChild(1)->GetChild(5));
}

TEST_F(ReportTest, KeysMoveExtendAndType)
{
    List& list = AddList(50);
    list.SetFocus();
    // Getting the focus selects the first row when nothing is selected, so the first Down goes to
    // row 1.
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(0));
    PressKey(kKeyDown);
    // Shift extends the selection from row 1 to row 2. Down with Command moves only the focus, to
    // rows 3 and 4, and Space with Command then adds row 4 while row 3 stays out.
    PressKey(kKeyDown, kShift);
    PressKey(kKeyDown, kCommand);
    PressKey(kKeyDown, kCommand);
    PressKey(kKeySpace, kCommand);
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(1, 2, 4));

    // Removes the row that has the focus, so the next Space has to cope with its item being gone.
    // From here on the texts are one ahead of the indices: "r37" is found in row 36.
    list.DeleteItem(4);
    PressKey(kKeySpace, kCommand);
    Type(L"r37");
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(36));
    FinishScrolling(list);
    EXPECT_TRUE(list.GetItemVisible(list.GetItemByIndex(36)));
    // Lets the typed prefix expire. Without the wait, the letters would be added to the earlier
    // ones and "r37r21" would match no row.
    AdvanceClock(1300);
    Type(L"r21");
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(20));

    m_pPage->Listen(&list, {EVENT_SELECTION_CHANGED, EVENT_ITEM_ACTIVATED});
    PressKey(kKeyHome);
    PressKey(kKeyReturn);
    EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_SELECTION_CHANGED, EVENT_ITEM_ACTIVATED));
}

TEST_F(ReportTest, ATreeAnswersMouseAndKeysAndSurvivesARebuild)
{
    // Only 100 high, so that the opened tree has to scroll.
    KXReportCtrlEx& tree = AddTree({10, 10, 390, 110});
    tree.SetShowCheckboxes(true);
    Item* bach = tree.GetRootItem();
    KXReportCtrlItemRects rects;
    bach->AnalyzeItemRect(&tree, rects);
    // Presses on the expand button and the check box act on the item without selecting it, which
    // the selection count of 0 confirms.
    Click({&tree, rects.m_rcExpand.CenterPoint()});
    Click({&tree, rects.m_rcCheckbox.CenterPoint()});
    EXPECT_TRUE(bach->GetFlag(ITEM_EXPANDED));
    EXPECT_EQ(bach->GetCheckState(), ITEM_CHECKED);
    EXPECT_EQ(tree.GetSelectionCount(), 0);

    // Down selects Bach and then Preludes, Right opens Preludes, Down goes to its leaf, and Left
    // returns to the parent. The path below holds only if each of these keys did its part.
    for (const int key : {kKeyDown, kKeyDown, kKeyRight, kKeyDown, kKeyLeft})
        PressKey(key);
    EXPECT_EQ(tree.GetItemPath(tree.GetFirstSelectedItem()), L"Bach\\Preludes");
    FinishScrolling(tree);
    tree.SetScroll(0, 25, /*animate=*/false);
    ExpectPartialPaintsEqualAFullOne(tree);

    tree.SetBorder(true);
    Item* longName = tree.GetFirstSelectedItem()->GetChild(0);
    longName->AnalyzeItemRect(&tree, rects);
    bool isList = false;
    KXRect onScreen;
    EXPECT_TRUE(tree.GetShowTruncationTooltip(longName, 0, isList, &onScreen));
    // The rectangle for the tooltip is in screen coordinates. The border has just been switched on
    // so that an offset between window and client area left out of the conversion would show.
    EXPECT_EQ(onScreen.TopLeft(), Spot(&tree, rects.m_rcText.TopLeft()).OnScreen());

    // Deletes all items, so the pointers taken above are invalid and bach is fetched anew.
    // FinishBuild has to carry the open state over to the new item of that name and keep the
    // scroll of 25; the twenty children make the tree tall enough for it.
    tree.BeginBuild(/*deleteItems=*/true);
    bach = tree.InsertItem(L"Bach");
    for (int index = 0; index < 20; ++index)
        tree.InsertItem(L"Cantata", bach);
    tree.FinishBuild();
    EXPECT_TRUE(bach->GetFlag(ITEM_EXPANDED));
    EXPECT_EQ(tree.GetScrollDestinationY(), 25);
}

TEST_F(ReportTest, ADeepSelectionKeepsTheTopLevelButtonsInView)
{
    KXReportCtrlEx& tree = AddTree({10, 10, 210, 290});
    Item* bach = tree.GetRootItem();
    KXReportCtrlItemRects rects;
    // The order matters: the button of Preludes has a place only after Bach is open. Rectangles
    // are computed anew in each round, as the scrolling after a click may move them.
    for (Item* branch : {bach, bach->GetChild(0)})
    {
        branch->AnalyzeItemRect(&tree, rects);
        Xdotool("mousemove " + Spot(&tree, rects.m_rcExpand.CenterPoint()).ToString() + " click 1");
        // A real pointer's events arrive through the display server some time after the command,
        // so the test waits for their effect instead of checking at once.
        ASSERT_TRUE(PumpUntil([&] { return branch->GetFlag(ITEM_EXPANDED); }));
        FinishScrolling(tree);
    }
    // If the tree had no room to scroll sideways, the scroll of 0 checked below would prove
    // nothing.
    ASSERT_GT(tree.GetMaximumScrollX(), 0);
    Item* deep = bach->GetChild(0)->GetChild(0);
    deep->AnalyzeItemRect(&tree, rects);
    Xdotool("mousemove " + Spot(&tree, rects.m_rcText.TopLeft() + KXPoint(8, 4)).ToString() + " click 1");
    ASSERT_TRUE(PumpUntil([&] { return deep->GetFlag(ITEM_SELECTED); }));
    FinishScrolling(tree);
    TakeScreenshot(m_pPage).Save("report-deep-selection");
    EXPECT_EQ(tree.GetScrollX(), 0);
    bach->AnalyzeItemRect(&tree, rects);
    EXPECT_GE(rects.m_rcExpand.left, tree.GetItemsRect().left);

    // An item whose text lies out of view to the left is still brought into view.
    tree.SetScroll(tree.GetMaximumScrollX(), KXReportCtrlLayout::kKeepScroll, /*animate=*/false);
    PressKey(kKeyDown);
    Item* suites = bach->GetChild(1);
    ASSERT_TRUE(suites->GetFlag(ITEM_SELECTED));
    FinishScrolling(tree);
    suites->AnalyzeItemRect(&tree, rects);
    EXPECT_GE(rects.m_rcText.left, tree.GetItemsRect().left);
    EXPECT_LT(tree.GetScrollX(), tree.GetMaximumScrollX());
}

TEST_F(ReportTest, ABranchTheUserClosedAndOpenedStaysOpenWhenTheSelectionMoves)
{
    KXReportCtrlEx& tree = AddTree();
    Item* bach = tree.GetRootItem();
    // Takes a pointer to a member, so that one function can press either the text or the button.
    // The item is measured on each call, and the 600 ms at the end keep the next press from
    // counting as the second half of a double click.
    const auto press = [&](Item* item, KXRect KXReportCtrlItemRects::*part) {
        KXReportCtrlItemRects rects;
        item->AnalyzeItemRect(&tree, rects);
        Xdotool("mousemove " + Spot(&tree, (rects.*part).TopLeft() + KXPoint(4, 4)).ToString() + " click 1");
        Settle();
        AdvanceClock(600);
    };
    // The click that selects the branch opens it; its button closes it and opens it again.
    press(bach, &KXReportCtrlItemRects::m_rcText);
    ASSERT_TRUE(bach->GetFlag(ITEM_EXPANDED));
    press(bach, &KXReportCtrlItemRects::m_rcExpand);
    ASSERT_FALSE(bach->GetFlag(ITEM_EXPANDED));
    press(bach, &KXReportCtrlItemRects::m_rcExpand);
    ASSERT_TRUE(bach->GetFlag(ITEM_EXPANDED));
    // Selecting another branch moves the selection away from Bach, whose button was used; that
    // must not close it.
    press(bach->GetNextSibling(), &KXReportCtrlItemRects::m_rcText);
    EXPECT_TRUE(bach->GetNextSibling()->GetFlag(ITEM_SELECTED));
    EXPECT_TRUE(bach->GetFlag(ITEM_EXPANDED));
}

TEST_F(ReportTest, ADoubleClickOnABranchTogglesItOnceAndActivatesIt)
{
    struct Case
    {
        bool autoExpand;
        bool selectedBefore;
    };
    // With automatic expansion, the first click of the pair already opens the branch, and the
    // second must not close it. Without it, and with the branch selected beforehand, only the
    // double click is left to open it. Both cases must end open and selected, with a single
    // activation.
    for (const Case& each : {Case{true, false}, Case{false, true}})
    {
        KXReportCtrlEx& tree = AddTree();
        tree.SetAutoExpandEnabled(each.autoExpand);
        Item* chopin = tree.GetRootItem()->GetNextSibling();
        if (each.selectedBefore)
            tree.Select(chopin);
        Settle();
        m_pPage->Listen(&tree, {EVENT_ITEM_ACTIVATED});
        KXReportCtrlItemRects rects;
        chopin->AnalyzeItemRect(&tree, rects);
        Xdotool("mousemove " + Spot(&tree, rects.m_rcText.TopLeft() + KXPoint(8, 4)).ToString() +
                " click --repeat 2 --delay 120 1");
        EXPECT_TRUE(PumpUntil([&] { return !m_pPage->m_Events.empty(); })) << each.autoExpand;
        Settle();
        EXPECT_THAT(m_pPage->TakeEvents(), ElementsAre(EVENT_ITEM_ACTIVATED)) << each.autoExpand;
        EXPECT_TRUE(chopin->GetFlag(ITEM_EXPANDED)) << each.autoExpand;
        EXPECT_TRUE(chopin->GetFlag(ITEM_SELECTED)) << each.autoExpand;
        // Clears the place for the next round's tree, which is created at the same position and
        // would otherwise lie together with this one.
        m_pPage->RemoveControlByPointer(&tree, /*destroy=*/true);
    }
}

TEST_F(ReportTest, AScrollOfAListThatIsNotPaintedEndsByItsClock)
{
    List& list = AddList(60);
    list.ShowWindow(false);
    Settle();
    list.SetScroll(KXReportCtrlLayout::kKeepScroll, 400, /*animate=*/true);
    // Makes sure that an animation really started; a jump straight to 400 would pass the checks
    // below without testing the clock.
    ASSERT_TRUE(list.GetScrollAnimating());
    EXPECT_TRUE(PumpUntil([&] { return !list.GetScrollAnimating(); }));
    EXPECT_EQ(list.GetScrollY(), 400);
}

// A scrolled list fades its rows into the background along the edges beyond which more rows lie.
TEST_F(ReportTest, ScrolledRowsFadeIntoTheBackgroundAtTheEdgesWithMoreBeyond)
{
    List& list = AddList(60);
    const KXRect items = list.GetItemsRect();
    const uint32_t back = Opaque(list.GetDrawInfo().m_nBackColor);
    // In column 1, right of its short text, so the pixels show the row's background and no
    // letters.
    const int x = items.left + 150;
    for (const int scroll : {0, 7 * list.GetItemHeight() + 3})
    {
        list.SetScroll(0, scroll, /*animate=*/false);
        // The rows at both edges are selected, so that they differ from the background.
        list.Select(list.HitTest({x, items.top}), /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
        list.Select(list.HitTest({x, items.bottom - 1}), /*add=*/true, SWITCH_ON, /*ensureVisible=*/false);
        const CGDIBuffer buffer = Paint(list);
        const auto pixel = [&](int y) { return buffer.GetImage()->GetPixel(x, y); };
        // The seventh pixel from the edge is where the fade is over, so this is the plain colour
        // of a selected row. The same distance from the bottom is items.bottom - 7. In between,
        // the outermost pixel has the full background colour and the fourth one a mixture.
        const uint32_t selected = pixel(items.top + 6);
        ASSERT_NE(selected, back);
        EXPECT_EQ(pixel(items.bottom - 7), selected);
        EXPECT_EQ(pixel(items.bottom - 1), back) << scroll;
        EXPECT_NE(pixel(items.bottom - 4), back) << scroll;
        // Unscrolled, nothing lies above, so the top edge keeps the selected colour. Scrolled by
        // seven rows and 3 pixels, it fades like the bottom edge.
        EXPECT_EQ(pixel(items.top) == back, scroll > 0) << scroll;
        EXPECT_EQ(pixel(items.top + 3) == selected, scroll == 0) << scroll;
    }
    // At the end, nothing lies below.
    list.SetScroll(0, list.GetMaximumScrollY(), /*animate=*/false);
    Item* last = list.GetItemByIndex(59);
    list.Select(last, /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
    const int bottom = list.GetItemRect(last).bottom;
    // The last row has to end inside the view, or its last pixel would not be in the picture.
    ASSERT_LE(bottom, items.bottom);
    EXPECT_NE(Paint(list).GetImage()->GetPixel(x, bottom - 1), back) << bottom << " in " << items.bottom;
}

// Rows painted on several threads look as they do painted on one, paint after paint.
TEST_F(ReportTest, RowsPaintedOnSeveralThreadsLookTheSame)
{
    List& list = AddList(60);
    // A cut text, a selected row and a row cut by the top edge give the threads different kinds of
    // drawing to get right.
    list.SetItemText(list.GetItemByIndex(4), 1, L"A text that is much too long for its cell");
    list.Select(list.GetItemByIndex(6), /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
    list.SetScroll(0, 50, /*animate=*/false);
    const CGDIBuffer one = Paint(list);
    list.m_nDrawThreads = 4;
    // Painting several times also catches state that one threaded paint leaves behind for the
    // next.
    for (int paint = 0; paint < 3; ++paint)
        EXPECT_EQ(FindDifference(*one.GetImage(), *Paint(list).GetImage()), KXRect()) << paint;
}

// The ticker has the main thread repaint the window while it runs, and stops asking once it is gone.
TEST_F(ReportTest, TheRedrawTickerRepaintsItsWindow)
{
    // Counts its paints and reports each one to the ticker if it has been given one. The check for
    // null is needed, as the ticker is set for only one of the two modes and taken away before it
    // is destroyed.
    struct Canvas : KXControlWnd
    {
        bool OnDraw(CGDIBuffer*, KXRect, KXPoint) override
        {
            ++m_nPaints;
            if (m_pTicker)
                m_pTicker->NotifyAfterDraw(0);
            return true;
        }
        std::atomic<int> m_nPaints = 0;
        KXRedrawThread* m_pTicker = nullptr;
    };
    Canvas* canvas = AddChild<Canvas>(*m_pPage, {10, 10, 110, 110});
    Settle();
    for (const bool waitForDraw : {false, true})
    {
        auto ticker = std::make_unique<KXRedrawThread>();
        // Only a ticker told to wait for the drawing needs the report from OnDraw; the other one
        // runs by its interval alone.
        canvas->m_pTicker = waitForDraw ? ticker.get() : nullptr;
        const int before = canvas->m_nPaints;
        ticker->StartRedrawThread(60, canvas, waitForDraw, {});
        EXPECT_TRUE(PumpUntil([&] { return canvas->m_nPaints >= before + 5; })) << waitForDraw;
        // Must come before the ticker is destroyed, since a paint that is still pending would
        // otherwise call into a deleted object.
        canvas->m_pTicker = nullptr;
        ticker.reset();
        // Handles the repaints already asked for, so that the count taken next is final. Any
        // increase during the following 100 ms would come from a ticker that is still running.
        Settle();
        const int after = canvas->m_nPaints;
        AdvanceClock(100);
        EXPECT_EQ(canvas->m_nPaints, after) << waitForDraw;
    }
}

TEST_F(ReportTest, ARowsCheckBoxTakesPressesWhereItIsDrawn)
{
    List& list = AddList(3);
    list.SetShowCheckboxes(true);
    Settle();
    const CGDIBuffer unchecked = Paint(list);
    list.SetCheck(1, true);
    const CGDIBuffer checked = Paint(list);
    list.SetCheck(1, false);
    // The check mark is found by what changes between the two pictures, so the test needs no
    // knowledge of the box's size or place.
    const KXRect drawn = FindDifference(*unchecked.GetImage(), *checked.GetImage());
    ASSERT_FALSE(drawn.IsEmpty());
    ASSERT_EQ(list.GetItemRect(list.GetItemByIndex(1)).Intersected(drawn), drawn);

    const int middle = drawn.CenterPoint().y;
    using Press = std::pair<int, int>;
    // The rounds build on each other: the left edge checks the row, the last drawn column unchecks
    // it, and a press just outside the mark leaves it unchecked.
    for (const auto& [x, check] : {Press(drawn.left, ITEM_CHECKED), Press(drawn.right - 1, ITEM_UNCHECKED),
                                   Press(drawn.right + 1, ITEM_UNCHECKED)})
    {
        Xdotool("mousemove " + Spot(&list, {x, middle}).ToString() + " click 1");
        Settle();
        EXPECT_EQ(list.GetCheck(1), check) << x - drawn.left;
        AdvanceClock(600);
    }
}

TEST_F(ReportTest, ClicksSelectAndAskForAMenu)
{
    List& list = AddList(6);
    Click(At(1, 0));
    // Shift selects rows 1 to 3, and the click with Command takes row 2 out again.
    Click(At(3, 1), kShift);
    Click(At(2, 2), kCommand);
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(1, 3));
    RightClick(At(5, 1));
    // The menu is asked for by a posted message, so it comes only after the clock has moved.
    AdvanceClock(5);
    EXPECT_EQ(list.m_strMenuFor, L"r5");
    // The press that closes a menu selects nothing.
    Click(At(0, 1));
    AdvanceClock(20);
    // Inverting turns row 5 alone into rows 0 to 4. This shows at once that the right click had
    // selected just its own row and that the click after it selected nothing.
    EXPECT_EQ(list.VQCommand(VQ_COMMAND_SELECT_INVERT, 0), 1);
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(0, 1, 2, 3, 4));
    // Below the six rows, so the click lands on no item and clears the selection.
    Click({&list, {50, 270}});
    EXPECT_EQ(list.GetSelectionCount(), 0);

    list.SetCheckOnClick(true);
    list.GetItemByIndex(1)->SetCheckState(ITEM_CHECK_FIXED);
    Click(At(0, 1));
    Click(At(1, 1));
    EXPECT_EQ(list.GetCheck(0), ITEM_CHECKED);
    EXPECT_EQ(list.GetCheck(1), ITEM_CHECK_FIXED);
}

TEST_F(ReportTest, TheHostsCommandsAndAMenuAskedFromTheKeyboard)
{
    List& list = AddList(6);
    list.SetSingleSelection(true);
    EXPECT_EQ(list.VQCommand(VQ_COMMAND_SELECT_ALL, 0), 0);
    EXPECT_EQ(list.GetSelectionCount(), 0);
    list.SetSingleSelection(false);
    using Answer = std::pair<long long, long long>;
    // A negative number only asks about a command. The selection count of 6 afterwards proves it:
    // had -VQ_COMMAND_SELECT_NONE been carried out, nothing would be selected.
    for (const auto& [command, answer] :
         {Answer(VQ_COMMAND_SELECT_ALL, 1), Answer(-VQ_COMMAND_SELECT_ALL, 1), Answer(-VQ_COMMAND_SELECT_NONE, 1),
          Answer(VQ_COMMAND_SKIN_CHANGED, 1), Answer(-VQ_COMMAND_SKIN_CHANGED, 0), Answer(21004, 0)})
        EXPECT_EQ(list.VQCommand(command, 0), answer) << command;
    EXPECT_EQ(list.GetSelectionCount(), 6);

    list.Select(list.GetItemByIndex(2));
    // The point (-1, -1) stands for a menu asked for by key. The call replaces it with a place in
    // the selected row, 4 pixels from its left edge and half way down.
    KXPoint point(-1, -1);
    list.ShowRightClickMenuOnPost(point);
    const KXRect row = list.GetItemRect(list.GetItemByIndex(2));
    EXPECT_EQ(point, Spot(&list, {row.left + 4, row.CenterPoint().y}).OnScreen());
    AdvanceClock(5);
    EXPECT_EQ(list.m_strMenuFor, L"r2");
}

TEST_F(ReportTest, TheMiddleButtonScrollsOrSelects)
{
    List& list = AddList(60);
    // Calls the handlers directly with the point in client coordinates; Settle then deals with
    // whatever the click has posted.
    const auto click = [&] {
        list.OnMButtonDown(At(2, 1).point);
        list.OnMButtonUp(At(2, 1).point);
        Settle();
    };
    list.SetMiddleButtonAction(List::EMiddleButtonActions::Select);
    click();
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(2));
    EXPECT_TRUE(FindWindows("CMiddleScrollHelper").empty());

    list.SetMiddleButtonAction(List::EMiddleButtonActions::AutoScroll);
    click();
    const std::vector<KXWndPtr> helpers = FindWindows("CMiddleScrollHelper");
    ASSERT_EQ(helpers.size(), 1u);
    // Ends the automatic scrolling, so that the helper window does not outlive the test.
    helpers[0]->DestroyWindow();
}

TEST_F(ReportTest, AnyEventMayDestroyTheControl)
{
    // Each input raises at least one of the events listened to below. At is evaluated when the
    // function runs, and so refers to the list of the current round.
    const std::function<void()> inputs[] = {
        [&] { Click(At(1, 1)); },       [&] { Click(At(1, 1), kShift); }, [&] { RightClick(At(1, 1)); },
        [&] { DoubleClick(At(0, 1)); }, [&] { PressKey(kKeyDown); },      [&] { PressKey(kKeyEnd, kShift); },
        [&] { PressKey(kKeySpace); },   [&] { PressKey(kKeyReturn); },    [&] { Type(L"r"); },
        [&] { m_pPage->SetFocus(); },
    };
    for (const auto& input : inputs)
    {
        // Becomes null when the window is destroyed, which is how the test notices it. Each round
        // needs a new list because the previous one is gone.
        KXTypedWndPtr<List> list = &AddList(3);
        list->SetShowCheckboxes(true);
        list->SetFocus();
        m_pPage->Listen(list.Get(),
                        {EVENT_SELECTION_CHANGED, EVENT_ITEM_ACTIVATED, EVENT_CHECK_CHANGED, EVENT_FOCUS_LOST});
        m_pPage->m_Reaction = [&] { m_pPage->RemoveControlByPointer(list, /*destroy=*/true); };
        input();
        // The loop variable is a reference to the array's element, so the difference of the
        // addresses is the index of the failing input.
        EXPECT_FALSE(list) << &input - inputs;
        // The reaction refers to this round's list variable, which ends with the loop body.
        m_pPage->m_Reaction = {};
    }
}

TEST_F(ReportTest, WhatALayoutCausesReachesTheOwnerAfterTheQuery)
{
    KXTypedWndPtr<List> list;
    // Refers to the variable and not to a window, so the same function destroys whichever list the
    // variable points to at the time.
    const auto destroy = [&] { m_pPage->RemoveControlByPointer(list, /*destroy=*/true); };
    // The view has to scroll back.
    const auto shorten = [&] {
        for (int row = 0; row < 10; ++row)
            list->DeleteItem(0);
        // The rectangle can only be given after a layout, which also moves the view back. The
        // owner must not hear of this inside the query: the list is still used by the same
        // expression and by the paint after it. Its destruction is therefore expected only once
        // messages are pumped.
        EXPECT_FALSE(list->GetItemRect(list->GetRootItem()).IsEmpty());
        Paint(*list);
        EXPECT_TRUE(PumpUntil([&] { return !list; }));
    };

    list = &AddList(50);
    list->SetAllowInPlaceEdit(true);
    // Editing the last row makes the later scroll back end the edit, and the typed letter gives it
    // something to save.
    list->InPlaceEdit(list->GetItemByIndex(49), 0);
    Settle();
    Type(L"x");
    list->m_AfterSave = destroy;
    shorten();

    list = &AddList(50);
    list->SetPagePerItem(true);
    list->SetScroll(0, INT_MAX, /*animate=*/false);
    // Nothing is selected when the scroll back reaches a page, so the selection of that page's
    // item is a change. Listening starts only after this call, or clearing the selection would
    // already destroy the list.
    list->SelectNone();
    m_pPage->Listen(list.Get(), {EVENT_SELECTION_CHANGED});
    m_pPage->m_Reaction = destroy;
    shorten();

    // The list gets the focus back from its find bar, and with it a selection.
    list = &AddList(3);
    list->InPlaceFind(true);
    list->SelectNone();
    m_pPage->Listen(list.Get(), {EVENT_SELECTION_CHANGED});
    list->InPlaceFind(false);
    // Here no query is under way, so the reaction may run during the call itself and the list is
    // gone at once. It is the reaction set in the part above, which is still in place.
    EXPECT_FALSE(list);
    m_pPage->m_Reaction = {};
}

TEST_F(ReportTest, LeavingThePressedCellDragsOrDrawsALasso)
{
    List& list = AddList(60);
    Drag(At(1, 1), At(4, 2));
    // Without the lasso, leaving the pressed cell starts a drag of the pressed row alone.
    EXPECT_EQ(list.m_nDragged, 1);
    KXPtr<IKXImage> image;
    KXPoint offset;
    list.OnGetDragImage(image, offset);
    // The lowest pixel that is not transparent ends exactly at the bottom of row 1, so the image
    // holds that row and is laid out in the list's own coordinates.
    EXPECT_EQ(FindPixels(*image, [](uint32_t pixel) { return pixel != 0; }).bottom,
              list.GetItemRect(list.GetItemByIndex(1)).bottom);

    list.SetLassoEnabled(true, /*leftButton=*/true);
    MouseDown(At(3, 0));
    DragTo(At(4, 1));
    DragTo(At(5, 1));
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(3, 4, 5));
    // The list is 280 high, so this point is below it. The view has to keep scrolling without
    // further mouse moves until more than 25 rows are taken.
    DragTo({&list, {150, 330}});
    EXPECT_TRUE(PumpUntil([&] { return list.GetSelectionCount() > 25; }));
    // The control's corner is not the top of the data.
    list.UpdateLassoSelection({0, 0});
    MouseUp({&list, {150, 330}});
    EXPECT_FALSE(list.GetLassoSelectionActive());
    EXPECT_EQ(GetSelectedRows(list).front(), 3);
}

TEST_F(ReportTest, TheHeaderResizesReordersAndSortsUnderARealPointer)
{
    List& list = AddList(5);
    KXReportCtrlHeader* header = list.GetHeaderCtrl();
    // The intermediate point turns the press into a drag before the button is released.
    const auto drag = [&](int from, int via, int to) {
        const auto move = [&](int x) { return "mousemove " + Spot(header, {x, 8}).ToString(); };
        Xdotool(move(from) + " mousedown 1 " + move(via) + " " + move(to) + " mouseup 1");
    };
    // Pulls the edge between columns 0 and 1 from 100 to 140, which makes the columns 0..140,
    // 140..240 and 240..340.
    drag(100, 110, 140);
    EXPECT_TRUE(PumpUntil([&] { return list.m_nSaves == 1; }));
    EXPECT_EQ(header->GetColumn(0)->m_nWidth, 140);

    // Dropped on its own left half, a column goes one place to the left.
    drag(220, 190, 155);
    EXPECT_TRUE(PumpUntil([&] { return list.m_nSaves == 2; }));
    drag(170, 200, 320);
    EXPECT_TRUE(PumpUntil([&] { return list.m_nSaves == 3; }));
    KXNumberArray<int> order;
    list.GetColumnOrderArray(order);
    EXPECT_EQ(order.GetList(L","), L"1,2,0");

    list.Select(list.GetItemByIndex(3));
    // Column 1 is now the first one. The first click sorts by it in ascending order, the second
    // reverses that, and the selection stays on its item.
    Click({header, {50, 8}});
    Click({header, {50, 8}});
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(3));
    EXPECT_EQ(list.GetSortColumn(), 1);
    EXPECT_FALSE(list.GetSortAscending());
}

TEST_F(ReportTest, ADraggedColumnTakesThePlaceItIsDroppedOn)
{
    struct Case
    {
        int pressed;
        int released;
        const wchar_t* order;
    };
    // Three columns 100 wide, shown 0, 1, 2.
    List& list = AddList(1);
    KXReportCtrlHeader* header = list.GetHeaderCtrl();
    // The half of the column under the pointer decides. 50 to 220 ends in the left half of column
    // 2 and goes before it: 1, 0, 2. 50 to 260 ends in the right half and goes behind it: 1, 2, 0.
    // On the column's own right half nothing moves, as with 150 to 180. Drops beyond either end
    // count as the first or last place.
    for (const Case& drop :
         {Case{170, 120, L"1,0,2"}, Case{150, 180, L"0,1,2"}, Case{50, 40, L"0,1,2"}, Case{250, 230, L"0,2,1"},
          Case{50, 260, L"1,2,0"}, Case{50, 220, L"1,0,2"}, Case{250, 30, L"2,0,1"}, Case{250, 70, L"0,2,1"},
          Case{150, -20, L"1,0,2"}, Case{150, 500, L"0,2,1"}})
    {
        // Putting each column at its own index, from the left, restores the order 0, 1, 2 from any
        // other. Without notification this does not count as a save.
        for (int column = 0; column < 3; ++column)
            header->MoveColumn(column, column, /*notify=*/false);
        list.m_nSaves = 0;
        int pressedSeen = 0;
        list.m_AfterSaveColumns = [&] { pressedSeen += header->GetIsPressed() ? 1 : 0; };
        header->OnLButtonDown({drop.pressed, 8});
        // A move of 20 pixels towards the target starts the drag; a press and release alone would
        // be a click.
        header->OnMouseMove({drop.pressed + (drop.released < drop.pressed ? -20 : 20), 8});
        header->OnLButtonUp({drop.released, 8});
        KXNumberArray<int> order;
        list.GetColumnOrderArray(order);
        const bool moved = KXString(drop.order) != L"0,1,2";
        EXPECT_EQ(order.GetList(L","), drop.order) << drop.pressed << " to " << drop.released;
        EXPECT_EQ(list.m_nSaves, moved ? 1 : 0) << drop.pressed << " to " << drop.released;
        // The columns are saved before the header lets go of the column.
        EXPECT_EQ(pressedSeen, list.m_nSaves);
        EXPECT_FALSE(header->GetIsPressed());
    }
}

TEST_F(ReportTest, AResizeThatMovesTheEdgeSavesTheColumnsEvenWhenTheWidthIsHeld)
{
    List& list = AddList(1, {100, 16, 100});
    KXReportCtrlHeader* header = list.GetHeaderCtrl();
    // The grip of the narrowest column, pulled further left.
    header->OnLButtonDown({116, 8});
    // Moving the edge from 116 to 100 asks for a width of 16 - 16 = 0, which is held at 16. The
    // columns are still saved, because the pointer has moved the edge.
    header->OnMouseMove({100, 8});
    header->OnLButtonUp({90, 8});
    EXPECT_EQ(header->GetColumn(1)->m_nWidth, 16);
    EXPECT_EQ(list.m_nSaves, 1);
    // A press on the grip that never moves saves nothing.
    header->OnLButtonDown({116, 8});
    header->OnLButtonUp({116, 8});
    EXPECT_EQ(list.m_nSaves, 1);
}

TEST_F(ReportTest, AHeaderShowsThePressedColumnBesideTheResizedOne)
{
    List& list = AddList(1);
    KXReportCtrlHeader* header = list.GetHeaderCtrl();
    // On the grip of column 0, but over column 1.
    const KXPoint press(103, 8);
    header->OnLButtonDown(press);
    CGDIBuffer buffer;
    buffer.CreateBuffer(header->GetClientRect());
    const KXClipScope clip(buffer.GetImage(), header->GetClientRect());
    header->OnDraw(&buffer, header->GetClientRect(), press);
    header->OnLButtonUp(press);
    // Samples x = 90, 190 and 290 close to the top, clear of the captions. All three must differ:
    // one column is being resized, one is under the pointer, and one is neither.
    const auto face = [&](int column) { return buffer.GetImage()->GetPixel(100 * column + 90, 2); };
    EXPECT_NE(face(0), face(1));
    EXPECT_NE(face(1), face(2));
    EXPECT_NE(face(0), face(2));
}

TEST_F(ReportTest, ColumnsSizeThemselves)
{
    List& list = AddList(20);
    const auto width = [&](int column) { return list.GetColumnRectangle(column).Width(); };
    list.SetItemText(list.GetItemByIndex(3), 1, L"one value that is very much longer than all of the others");
    list.AutoSizeColumns(0, List::kLastColumn, LIST_AUTOSIZE_SHRINK);
    // The single very long value is disregarded; the caption is wider than the usual cells and
    // decides, with 12 pixels added.
    EXPECT_EQ(width(1), MeasureText(L"Column").cx + 12);
    list.AutoSizeColumns(0, List::kLastColumn, LIST_AUTOSIZE_FILL, 300);
    // Filling leaves one pixel of the 300 free, while equal widths use all of 302: 302 / 3 = 100
    // for each column, and the remaining 2 go to the last.
    EXPECT_EQ(width(0) + width(1) + width(2), 299);
    list.AutoSizeColumns(0, List::kLastColumn, LIST_AUTOSIZE_EQUAL, 302);
    EXPECT_THAT((std::vector{width(0), width(1), width(2)}), ElementsAre(100, 100, 102));

    list.DeleteAllColumns();
    // Without columns there is nothing to divide by, and the call still has to succeed.
    EXPECT_TRUE(list.AutoSizeColumns(0, List::kLastColumn, LIST_AUTOSIZE_EQUAL));
    list.InsertColumn(0, L"");
    list.SetShowHeader(false);
    EXPECT_EQ(list.GetSubItemRect(list.GetRootItem(), 0),
              KXRect(0, 0, list.GetItemsRect().right, list.GetItemHeight()));
}

TEST_F(ReportTest, ColumnsFitRowsThatHaveNotBeenLaidOutYet)
{
    List& list = AddList(0, {20, 20});
    // From here on, a change of the list's size also fits the columns. The row is inserted after
    // that and measured without any Settle in between, so the query itself must bring the widths
    // up to date. The row's own text is empty, so the owner's text decides.
    list.m_nSizeMode = LIST_AUTOSIZE_SHRINK;
    list.SetWindowPos({0, 0, 900, 200}, 0);
    Item* row = list.InsertItem(0, L"");
    EXPECT_EQ(list.GetColumnRectangle(0).Width(), MeasureText(L"supplied for row 0, column 0").cx + 10);
    EXPECT_EQ(list.GetItemText(row, 1), L"supplied for row 0, column 1");
}

TEST_F(ReportTest, DecorationsStayInTheirCell)
{
    List& list = AddList(3, {150, 150, 150});
    // One pixel of scroll moves the cells to -1, so drawing that assumes a cell at 0 ends up
    // beside its place.
    list.SetScroll(1, 0, /*animate=*/false);
    const auto cell = [&](int column) { return list.GetSubItemRect(list.GetItemByIndex(1), column); };
    const auto find = [&](uint32_t color) { return FindColor(*Paint(list).GetImage(), color); };

    // Two frames of 16 by 16, the first blue and the second red. The row uses index 1, so red in
    // the picture means that the right frame was taken.
    const std::unique_ptr<IKXImage> frames = MakeImage(32, 16, kBlue);
    frames->Fill({16, 0, 32, 16}, kRed);
    frames->SetFrameSize({16, 16});
    list.SetImageList(frames.get(), List::IMAGE_LIST_ROWS);
    list.GetItemByIndex(1)->SetImage(1);
    EXPECT_EQ(find(kRed), KXRect());
    list.UseSquareRowImages();
    const int side = cell(0).Height() - 2;
    // The square starts at the cell's left edge, -1, so its first pixel column is cut off and the
    // visible part ends at side - 1. Above and below, one pixel of the cell stays free.
    EXPECT_EQ(find(kRed), KXRect(0, cell(0).top + 1, side - 1, cell(0).bottom - 1));
    EXPECT_EQ(list.GetItemTextRect(list.GetItemByIndex(1), 0).left, cell(0).left + side + 8);

    // A bar without a text.
    const CGDIBuffer plain = Paint(list);
    list.m_Decorate = [](Cell& info) {
        info.m_bNoText = info.m_nRow == 1 && info.m_nColumn == 1;
        info.m_nProgress = info.m_bNoText ? 150 : Cell::kNoProgress;
    };
    // Even the value 150 must not draw past the cell. The difference, which also takes in the
    // vanished text, stops 5 pixels from the sides and 2 from top and bottom.
    EXPECT_EQ(FindDifference(*plain.GetImage(), *Paint(list).GetImage()), cell(1).Deflated(5, 2));
    list.m_Decorate = {};

    list.InPlaceFind(true);
    // The leading blank and the capital letter must not matter: the term finds the "1c1" within
    // "r1c1", and only that part of the text is marked.
    Type(L" 1C1");
    list.SetFocus();
    // Selected rows could bring the searched colour in elsewhere, so the selection is cleared and
    // only the marked match remains.
    list.SelectNone();
    const KXRect marked = find(GetKXColor(VQ_COLOR_EDIT_SELECTED_BACK));
    EXPECT_TRUE(cell(1).Contains(marked.TopLeft()));
    EXPECT_NEAR(marked.Width(), MeasureText(L"1c1").cx, 2);

    KXRect repainted = list.GetItemRect(list.GetItemByIndex(1));
    list.UpdateRedrawRectForColumn(repainted, 1);
    EXPECT_EQ(repainted, cell(1));
}

TEST_F(ReportTest, ACellTakesItsPartsFromItsSides)
{
    List& list = AddList(1);
    list.SetShowCheckboxes(true);
    const std::unique_ptr<IKXImage> picture = MakeImage(12, 12, kBlue);
    struct Case
    {
        int column;
        int placement;
        KXRect image;
        KXRect text;
    };
    // For an image of 12 in a cell of 150 by 20: on the left it starts at 2 and the text 7 behind
    // its end, at 21; on the right it ends at 148 and the text 5 before it, at 131. Centred it
    // stands at (150 - 12) / 2 = 69, and the text keeps the full width from 5 to 147.
    for (const Case& test : {
             Case{1, Cell::IMAGE_LEFT, {2, 4, 14, 16}, {21, 0, 147, 20}},
             Case{1, Cell::IMAGE_RIGHT, {136, 4, 148, 16}, {5, 0, 131, 20}},
             Case{1, Cell::IMAGE_CENTER, {69, 4, 81, 16}, {5, 0, 147, 20}},
             // The check box of column 0 comes first.
             Case{0, Cell::IMAGE_LEFT, {21, 4, 33, 16}, {40, 0, 147, 20}},
         })
    {
        // The record is filled by hand and only measured, so neither a layout nor a paint has a
        // part in the result.
        Cell cell(&list, 0, test.column);
        cell.m_rcCell = {0, 0, 150, 20};
        cell.m_pImage = picture.get();
        cell.m_nImageIndex = 0;
        cell.m_nImagePlacement = test.placement;
        const KXListReportCtrlCellRects rects = cell.AnalyzeSizes();
        // The check box belongs to column 0 alone. It ends at 18, the image follows 3 later at 21,
        // and the text begins 7 behind the image, at 33 + 7 = 40.
        EXPECT_EQ(rects.m_rcCheck, test.column == 0 ? KXRect(2, 2, 18, 18) : KXRect()) << test.column;
        EXPECT_EQ(rects.m_rcImage, test.image) << test.placement;
        EXPECT_EQ(rects.m_rcText, test.text) << test.placement;
    }

    const std::unique_ptr<IKXImage> strip = MakeImage(20, 16, kRed);
    Cell cell(&list, 0, 1);
    cell.m_rcCell = {0, 0, 150, 20};
    cell.m_pTrailingImage = strip.get();
    // This image also takes its room before the text: 4 to 24, with the text 7 behind it at 31. A
    // plain cell leaves it out, and the text is back at 5.
    EXPECT_EQ(cell.AnalyzeSizes().m_rcExtra, KXRect(4, 2, 24, 18));
    EXPECT_EQ(cell.AnalyzeSizes().m_rcText.left, 31);
    cell.m_bPlain = true;
    EXPECT_EQ(cell.AnalyzeSizes().m_rcText.left, 5);
}

// The row's record gives the text colour of all its cells, over the selection's; a cell's own record has none.
TEST_F(ReportTest, ARowsTextColourIsTheColourOfEachOfItsCells)
{
    List& list = AddList(3);
    Item* row = list.GetItemByIndex(1);
    list.m_Decorate = [](Cell& cell) {
        if (cell.m_nRow == 1 && cell.m_nColumn == 1)
            cell.m_nTextColor = kRed;
    };
    EXPECT_EQ(FindColor(*Paint(list).GetImage(), kRed), KXRect());

    list.m_Decorate = [](Cell& cell) {
        if (cell.m_nRow == 1 && cell.m_nColumn == kNoColumn)
            cell.m_nTextColor = kRed;
    };
    for (const bool selected : {false, true})
    {
        list.Select(row, /*add=*/false, selected ? SWITCH_ON : SWITCH_OFF, /*ensureVisible=*/false);
        const KXRect ink = FindColor(*Paint(list).GetImage(), kRed);
        // The red has to begin in the first column and reach into the third, which shows that the
        // colour set once on the row's record was used across its cells.
        EXPECT_LT(ink.left, list.GetSubItemRect(row, 0).right) << selected;
        EXPECT_GT(ink.right, list.GetSubItemRect(row, 2).left) << selected;
        EXPECT_TRUE(list.GetItemRect(row).Contains(ink)) << selected << ": " << ink;
    }
}

TEST_F(ReportTest, TheTextRectangleOfACellIsWhereItsTextIsDrawn)
{
    List& list = AddList(3, {150, 150, 150});
    for (const int flags : {TEXT_LEFT, TEXT_RIGHT, TEXT_CENTER})
    {
        // The flags are captured by value, since the function stays with the list after this round
        // of the loop has ended.
        list.m_Decorate = [flags](Cell& cell) {
            MarkOneCell(cell, 1, 1);
            if (cell.m_nRow == 1 && cell.m_nColumn == 1)
                cell.m_nTextFlags = flags | TEXT_VCENTER;
        };
        const KXRect ink = FindColor(*Paint(list).GetImage(), kRed);
        ASSERT_FALSE(ink.IsEmpty()) << flags;
        const KXRect text = list.GetItemTextRect(list.GetItemByIndex(1), 1);
        EXPECT_TRUE(text.Inflated(1, 0).Contains(ink)) << flags << ": " << text << " and " << ink;
        // The rectangle has to follow the alignment. The whole cell would contain the ink as well,
        // but its centre would be far from that of a short text at the left or right.
        EXPECT_NEAR(text.CenterPoint().x, ink.CenterPoint().x, 4) << flags;
    }
}

TEST_F(ReportTest, ADisabledListDimsItsBackgroundAndText)
{
    List& list = AddList(1);
    list.EnableWindow(false);
    const CGDIBuffer buffer = Paint(list);
    const KXReportCtrlDrawInfo& look = list.GetDrawInfo();
    // A point below the only row, where nothing but the background is painted.
    EXPECT_EQ(buffer.GetImage()->GetPixel(200, 250), Opaque(look.m_nDisabledBackColor));
    const uint32_t text = look.GetTextColor(nullptr, /*selected=*/true, /*hot=*/false, /*disabled=*/true);
    const KXRect dimmed = FindColor(*buffer.GetImage(), text);
    EXPECT_FALSE(dimmed.IsEmpty());
    EXPECT_TRUE(list.GetItemRect(list.GetItemByIndex(0)).Contains(dimmed));
    // 76/128 of the way from the text to the background.
    for (const int shift : {0, 8, 16})
    {
        const int from = look.m_nTextColor >> shift & 0xFF;
        const int to = look.m_nBackColor >> shift & 0xFF;
        // Rounding goes downwards for falling channels too. From 0 to 255 gives 0 + floor(151.4) =
        // 151, and from 255 to 0 gives 255 + floor(-151.4) = 255 - 152 = 103. Integer division
        // would cut towards zero and give 104 there.
        EXPECT_EQ(static_cast<int>(text >> shift & 0xFF),
                  from + static_cast<int>(std::floor((to - from) * 76 / 128.0)));
    }
}

TEST_F(ReportTest, ATooltipCompletesACutText)
{
    List& list = AddList(3);
    const KXString text = L"A text that is much too long for its cell";
    list.SetItemText(list.GetItemByIndex(1), 1, text);
    // First rests on a cell whose text fits, to show that the wait alone does not open a tooltip.
    Click(At(0, 1));
    AdvanceClock(200);
    EXPECT_TRUE(FindWindows("KXTooltipWnd").empty());

    MoveMouse(At(1, 1));
    AdvanceClock(200);
    const std::vector<KXWndPtr> tooltips = FindWindows("KXTooltipWnd");
    ASSERT_EQ(tooltips.size(), 1u);
    EXPECT_EQ(static_cast<KXTooltipWnd*>(tooltips[0].Get())->GetText(), text);
    // The tooltip is placed so that its text lies exactly over the cut text, which means taking
    // the offset of the text inside the tooltip window into account.
    EXPECT_EQ(tooltips[0]->GetWindowRect().TopLeft() + KXTooltipWnd::GetTextOffset(),
              Spot(&list, list.GetItemTextRect(list.GetItemByIndex(1), 1).TopLeft()).OnScreen());
}

TEST_F(ReportTest, TooltipsShowListsCaptionsAndWhatAWorkerFetches)
{
    List& list = AddList(60, {100, 100, 30});
    // Returns what is shown after a rest of 200 ms, so the expectation of an empty text also
    // covers the closing of the previous tooltip.
    const auto restOn = [](const Spot& spot) {
        MoveMouse(spot);
        AdvanceClock(200);
        return GetShownTooltips();
    };
    list.SetItemText(list.GetItemByIndex(1), 1, L"Bach; Chopin; Debussy");
    Click(At(0, 1));
    EXPECT_EQ(restOn(At(1, 1)), L"Bach\r\nChopin\r\nDebussy");
    EXPECT_EQ(restOn(At(8, 0)), L"");
    // The third column is 30 wide and begins at 200, so its caption is cut. The same caption fits
    // into the first column and needs no tooltip.
    EXPECT_EQ(restOn({list.GetHeaderCtrl(), {215, 8}}), L"Column");
    EXPECT_EQ(restOn({list.GetHeaderCtrl(), {50, 8}}), L"");

    list.m_bDescribeRows = true;
    MoveMouse(At(5, 0));
    // A worker thread finishes in its own time, which the test's clock does not govern, so the
    // result is waited for.
    EXPECT_TRUE(PumpUntil([] { return GetShownTooltips() == L"r5 in full"; }));
    list.SetScroll(0, 5, /*animate=*/false);
    EXPECT_EQ(GetShownTooltips(), L"");
}

TEST_F(ReportTest, DrawObjectsFollowTheViewAndDeletions)
{
    // Serves as draw object and as factory of its own kind, which allows the plain cast below. It
    // fills its rectangle with one colour, so a single pixel tells whether an object was drawn
    // there.
    struct Painter : KXReportCtrlDrawItem, IReportCtrlDrawItemFactory
    {
        void SetItemRect(KXRect rect, int) override { m_rcItem = rect; }
        void BeginDraw(bool) override {}
        void Draw(CGDIBuffer* buffer, bool, bool, bool) override { buffer->FillSolidRect(&m_rcItem, kBlue); }
        KXRect GetRect() override { return m_rcItem; }
        void Animate(KXPoint mouse, bool, double) override { m_bUnderMouse = m_rcItem.Contains(mouse); }
        int OnGetCursor(KXPoint) override { return IDC_HAND; }
        KXReportCtrlDrawItem* CreateDrawItem() override { return new Painter; }
        void BeginDrawItemsUpdate() override {}

        KXRect m_rcItem;
        bool m_bUnderMouse = false;
    };

    List& list = AddList(100);
    list.SetDrawItemFactory(new Painter, /*owned=*/true);
    Settle();
    // A factory alone does not turn the draw objects on.
    EXPECT_EQ(list.GetDrawItem(list.GetItemByIndex(3)), nullptr);
    EXPECT_NE(Paint(list).GetImage()->GetPixel(50, 100), Opaque(kBlue));
    list.SetDrawItemsEnabled(true);
    Settle();
    // Deleting a row and scrolling both change which items the objects belong to and where they
    // lie. Afterwards the visible rows must have theirs, and the first row, now out of view, must
    // have none.
    list.DeleteItem(0);
    list.SetScroll(0, 500, /*animate=*/false);
    EXPECT_EQ(Paint(list).GetImage()->GetPixel(50, 100), Opaque(kBlue));
    EXPECT_EQ(list.GetDrawItem(list.GetRootItem()), nullptr);
    EXPECT_EQ(list.OnGetCursor({50, 100}), IDC_HAND);

    MoveMouse({&list, {50, 100}});
    // Starts the animation's timer by hand; the 20 ms that follow are enough for it to fire and
    // pass the mouse position to the objects.
    list.SetTimer(TIMER_REPORT_HOVER_ANIMATION, 10);
    AdvanceClock(20);
    EXPECT_TRUE(static_cast<Painter*>(list.GetDrawItem(list.HitTest({50, 100})))->m_bUnderMouse);

    list.SetDrawItemsEnabled(false);
    EXPECT_EQ(list.GetDrawItem(list.HitTest({50, 100})), nullptr);
    EXPECT_NE(Paint(list).GetImage()->GetPixel(50, 100), Opaque(kBlue));
}

TEST_F(ReportTest, FindsFromTheKeyboard)
{
    List& list = AddList(30);
    // Wide enough for the find bar to show all its parts, which are reached by Tab below.
    m_pPage->SetWindowPos({0, 0, 900, 300}, 0);
    list.SetWindowPos({0, 0, 900, 300}, 0);
    list.InPlaceFind(true);
    // Asks the list for the bar each time, as the bar may have been closed since the last call.
    const auto status = [&] {
        return list.GetInPlaceFindToolbar() ? list.GetInPlaceFindToolbar()->GetStatus() : KXString(L"no bar");
    };
    Type(L"r2");
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(2));

    // From the search box past Find Next to Find Previous.
    PressKey(kKeyTab);
    PressKey(kKeyTab);
    PressKey(kKeySpace);
    // Going backwards from row 2 leads past the top to the last match, row 29. Searching on from
    // there wraps the other way, to row 2.
    EXPECT_THAT(GetSelectedRows(list), ElementsAre(29));
    EXPECT_EQ(status(), L"Reached top of list, continued from bottom");
    list.InPlaceFind(true);
    EXPECT_EQ(status(), L"Reached end of list, continued from top");
    PressKey(kKeyTab);
    PressKey(kKeySpace);
    // Row 2 and rows 20 to 29 contain "r2", which makes 11.
    EXPECT_EQ(status(), L"Found 11 matches");

    ASSERT_TRUE(list.GetInPlaceFindToolbar());
    list.GetInPlaceFindToolbar()->FocusSearchBox();
    // Puts the caret behind the earlier text, so the box holds "r2  x". Blanks separate the terms,
    // and two in a row make no empty term between them.
    PressKey(kKeyEnd);
    Type(L"  x");
    EXPECT_EQ(status(), L"No matches found");
    EXPECT_EQ(list.GetInPlaceFindTerms().GetList(L','), L"r2,x");

    // Backwards from the search box lies the button that closes the bar, after which the focus
    // must return to the list.
    PressKey(kKeyTab, kShift);
    PressKey(kKeySpace);
    EXPECT_EQ(list.GetInPlaceFindToolbar(), nullptr);
    EXPECT_TRUE(list.GetIsFocused());
}

TEST_F(ReportTest, EditsFromTheKeyboard)
{
    List& list = AddList(3, {100, 100});
    EXPECT_FALSE(list.InPlaceEdit(list.GetRootItem(), 0, /*queryOnly=*/true));
    list.SetAllowInPlaceEdit(true);
    EXPECT_TRUE(list.InPlaceEdit(list.GetRootItem(), 0, /*queryOnly=*/true));
    // Null stands for the selected items. None are selected here, so no edit opens; further down,
    // the same call edits all rows at once.
    EXPECT_FALSE(list.InPlaceEdit(nullptr, 0));

    ASSERT_TRUE(list.InPlaceEdit(list.GetItemByIndex(1), 1));
    Settle();
    Type(L"a");
    // Tab goes from the last column of row 1 to row 2, column 0. Down has no row to go to and
    // stays there, and two more Tabs pass column 1 and wrap to row 0, column 0, which takes the
    // "c".
    PressKey(kKeyTab);
    Type(L"b");
    PressKey(kKeyDown);
    PressKey(kKeyTab);
    PressKey(kKeyTab);
    Type(L"c");
    // Saves and goes on to the row below, where Escape discards the typing. That is why row 1
    // still reads "r1" at the end.
    PressKey(kKeyReturn, kCommand);
    Type(L"dropped");
    PressKey(kKeyEscape);
    EXPECT_FALSE(list.GetIsInPlaceEditing(/*includeEnding=*/true));
    EXPECT_TRUE(list.GetIsFocused());
    EXPECT_THAT(
        (std::vector{list.GetItemText(1, 1), list.GetItemText(2, 0), list.GetItemText(0, 0), list.GetItemText(1, 0)}),
        ElementsAre(L"a", L"b", L"c", L"r1"));

    list.SelectAll();
    list.InPlaceEdit(nullptr, 1);
    Settle();
    Type(L"all");
    PressKey(kKeyReturn);
    EXPECT_EQ(list.GetItemText(0, 1) + list.GetItemText(2, 1), L"allall");
}

TEST_F(ReportTest, AnEditThatHasLeftTheSelectionStaysInItsRow)
{
    List& list = AddList(2, {100, 100});
    list.SetSupportDropSelect(true);
    list.SetAllowInPlaceEdit(true);
    list.Select(list.GetRootItem());
    // Opens on the selection, which is row 0. The keys then take the editor to row 1, column 1,
    // while row 0 stays selected. A save that still went to the selection would overwrite "r0c1".
    list.InPlaceEdit(nullptr, 0);
    Settle();
    for (const int key : {kKeyDown, kKeyTab, kKeyDown})
        PressKey(key);
    Type(L"here");
    PressKey(kKeyReturn);
    EXPECT_EQ(list.GetItemText(0, 1), L"r0c1");
    EXPECT_EQ(list.GetItemText(1, 1), L"here");
}

TEST_F(ReportTest, AnEditOpensOnASlowClickAndEndsSafely)
{
    KXTypedWndPtr<List> list = &AddList(50);
    list->SetAllowInPlaceEdit(true);
    // A second press on the selected cell after 4 seconds comes too late to open the editor, while
    // one after a second does, 300 ms later. The long wait at the end separates the two rounds;
    // the editor opened in the second one stays for the typing below.
    for (const int pause : {4000, 1000})
    {
        Click(At(2, 1));
        AdvanceClock(pause);
        MouseDown(At(2, 1));
        MouseUp(At(2, 1));
        AdvanceClock(300);
        EXPECT_EQ(list->GetInPlaceEditor() != nullptr, pause == 1000);
        AdvanceClock(4000);
    }
    Type(L"kept");
    // Scrolling ends the edit and must save what was typed.
    list->SetScroll(0, 10, /*animate=*/false);
    EXPECT_EQ(list->GetItemText(2, 1), L"kept");

    list->InPlaceEdit(list->GetItemByIndex(3), 0);
    Settle();
    // Deletes the row under the open editor. Down then has no item to start from and has to close
    // the editor without using the deleted one.
    list->DeleteItem(3);
    PressKey(kKeyDown);
    EXPECT_EQ(list->GetInPlaceEditor(), nullptr);

    list->InPlaceEdit(list->GetItemByIndex(3), 0);
    Settle();
    // The save that Down causes destroys the list before the editor can move on, so nothing after
    // the save may rely on the list.
    list->m_AfterSave = [&] { m_pPage->RemoveControlByPointer(list, /*destroy=*/true); };
    Type(L"x");
    PressKey(kKeyDown);
    EXPECT_FALSE(list);
}

TEST_F(ReportTest, TheListEditorMergesChoicesIntoItsValue)
{
    auto& editor = *AddChild<KXListEditWnd>(*m_pPage, {0, 0, 200, 200});
    const KXStringArray choices = {L"pear", L"Fig"};
    // Each part states the length of its text before the colon. "pear" matches the entry "Pear" in
    // spite of the capital, so only "Fig" is added, with the state 0. The state 2 of "Pear"
    // appears as a grayed check box.
    editor.SetText(L"(4:KXLD)(1:1)(1:1)(4:Pear)(1:2)", &choices);
    EXPECT_EQ(editor.GetText(), L"(4:KXLD)(1:1)(1:1)(4:Pear)(1:2)(3:Fig)(1:0)");
    EXPECT_EQ(editor.GetList()->GetCheck(0), ITEM_GRAYED);

    editor.SetDisplayMode(KXListEditWnd::EDisplayModes::Choices);
    editor.UpdateUserInterface(1, /*ensureVisible=*/true);
    // In this mode the row carries the spelling of the choice, "pear", and not that of the value.
    // It stands in row 1 now and must have brought its grayed state along.
    EXPECT_EQ(editor.GetList()->GetItemText(editor.GetList()->GetFirstSelectedItem(), 0), L"pear");
    EXPECT_EQ(editor.GetList()->GetCheck(1), ITEM_GRAYED);
}

// Runs the fixture at the display scale given by the parameter, so the same scene is laid out,
// saved as a screenshot and checked for each scale.
class ReportGallery : public ReportTest, public testing::WithParamInterface<int>
{
protected:
    ReportGallery() : ReportTest({.scale = GetParam()}) {}
};

TEST_P(ReportGallery, ShowsATreeAndADecoratedList)
{
    const auto scaled = [](KXRect rect) { return KXUIGlobals::GetScaled(rect); };
    m_pPage->SetWindowPos(scaled({0, 0, 790, 500}), 0);
    KXReportCtrlEx& tree = AddTree(scaled({10, 10, 330, 170}));
    tree.SetBorder(true);
    tree.SetFullWidthRows(true);
    tree.SetShowCheckboxes(true);
    tree.SetInheritCheckboxes(true);
    tree.SetIndentLeafItems(true);
    tree.Select(tree.GetItemByIndex(2));
    tree.CheckToggle(tree.GetItemByIndex(2));

    // Created without columns, so that the four captioned ones below are the only ones. The list
    // is then moved under the tree at scaled coordinates, as AddList itself uses a fixed
    // rectangle.
    List& list = AddList(30, {});
    list.SetWindowPos(scaled({10, 180, 780, 490}), 0);
    for (const wchar_t* caption : {L"Name", L"Progress", L"Format", L"Pictures"})
        list.InsertColumn(INT_MAX, caption, COLUMN_LEFT, KXUIGlobals::GetScaled(170));
    list.SetShowCheckboxes(true);
    list.SetCheck(1, true);
    list.SetSortColumn(0, /*ascending=*/true);
    list.GetItemByIndex(4)->SetAdditionalImages({1, -2});
    list.SetItemText(list.GetItemByIndex(2), 1, L"Encoding");
    const std::unique_ptr<IKXImage> picture = MakeImage(12 * GetParam(), 12 * GetParam(), kBlue);
    // Varies the cells by row and column so that one picture covers many looks: bars growing by 15
    // per row, two rows with a combo box, and images whose placement changes every row and repeats
    // after three.
    list.m_Decorate = [&](Cell& cell) {
        cell.m_bEmphasized = cell.m_nRow == 3;
        cell.m_nProgress = cell.m_nColumn == 1 ? cell.m_nRow * 15 : Cell::kNoProgress;
        cell.m_bComboLook = cell.m_nColumn == 2 && cell.m_nRow < 2;
        cell.m_strComboChoices = L"FLAC|WAV";
        cell.m_nComboChoice = cell.m_nRow;
        cell.m_pImage = picture.get();
        cell.m_nImageIndex = cell.m_nColumn == 3 ? 0 : kNoImage;
        cell.m_nImagePlacement = cell.m_nRow % 3;
    };
    list.InPlaceFind(true);
    Type(L"r1");
    list.SetAllowInPlaceEdit(true);
    list.InPlaceEdit(list.GetItemByIndex(6), 0);
    m_pPage->Redraw();
    FinishScrolling(tree);
    TakeScreenshot(m_pPage).Save("report-scale-" + std::to_string(GetParam()));

    const KXRect cell = list.GetSubItemRect(list.GetItemByIndex(6), 0);
    // The cell is in client coordinates and the editor's window in screen coordinates, so the cell
    // is moved before the two are compared.
    EXPECT_TRUE(list.GetInPlaceEditor()->GetWindowRect().Contains(cell.Moved(list.GetClientToScreenOffset())));
    ExpectPartialPaintsEqualAFullOne(list);
    // The function refers to the picture, which is released when the test body ends, while the
    // list lives on in the page until later.
    list.m_Decorate = {};
}

INSTANTIATE_TEST_SUITE_P(Scales, ReportGallery, testing::Values(1, 2));

} // namespace
