/*
 * Drives menus and drop-down windows with real and simulated input and checks which item is
 * selected, which windows are up and what is reported at the end. A test fills the root menu,
 * queues its steps with Later and enters Track, which runs them and returns once the menu is gone.
 * Row positions come from the menu's window, so they are asked for inside the steps. Timed
 * behaviour is stepped with AdvanceClock, and a second run in the same test needs Renew first.
 */
#include "core/services/Services.h"
#include "platform/RunLoop.h"
#include "tests/support/UiTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/controls/menu/KXMenuPopupWindow.h"
#include "ui/controls/menu/KXMenuWnd.h"
#include "ui/edit/KXEditCtrl.h"
#include "ui/window/CClipboardHelper.h"
#include "ui/window/KXControlsWnd.h"
#include "ui/window/KXUIGlobals.h"

using namespace test;
using testing::ElementsAre;

namespace
{

constexpr KXRect kScreen(0, 0, Display::kWidth, Display::kHeight);
constexpr KXRect kAnchor(150, 150, 150, 150);

struct Callback : IKXMenuCallback
{
    void FillMenu(KXMenuInfoEx* info) override { onFill(*info); }
    void OnMenuItemSelected(KXMenuItem* item) override { onSelected(*item); }

    std::function<void(KXMenuInfoEx&)> onFill = [](KXMenuInfoEx&) {};
    // Starts empty, and calling an empty std::function throws, so a test sets this before it picks
    // an item that reports here, such as one with MENU_ITEM_STAY_OPEN.
    std::function<void(KXMenuItem&)> onSelected;
};

class Menus : public UiTest
{
protected:
    explicit Menus(DisplayOptions options = {}) : UiTest(options)
    {
        Open(*m_pOwner, {100, 100, 900, 700});
        m_wndButton = m_pOwner->AddButton(L"Owner");
        m_pOwner->LayoutControl(m_wndButton, {600, 500, 750, 560});
        m_wndButton->SetFocus();
        Renew();
    }

    // Starts over with an empty root under a new manager. m_pRoot has to be fetched again because
    // it came from the manager being replaced, and the caller has to add the items anew.
    void Renew()
    {
        m_pManager = std::make_unique<KXMenuManager>();
        m_pRoot = static_cast<KXMenu*>(m_pManager->CreateMenu(m_wndButton, &m_Callback));
    }

    // Tests lean on the details: Paste is disabled, Top can be opened but not chosen, Middle can
    // be either, and the data 30, 40 and 60 mark the levels on the way to Item.
    void AddTree()
    {
        m_pRoot->Add(1, L"&Open");
        m_pRoot->Add(2, L"Paste", MENU_ITEM_DISABLED);
        m_pRoot->AddSeparator();
        IKXMenu* middle =
            m_pRoot->AddSubMenu(L"Top", 3, /*choosable=*/false, 30)->AddSubMenu(L"Middle", 4, /*choosable=*/true, 40);
        middle->Add(5, L"First");
        middle->Add(6, L"Item", 0, 60, L"caller's");
        m_pRoot->Add(7, L"Last");
    }

    // The ids equal the row numbers. Row 300 has the one text that does not begin with Row, which
    // gives the search something to find.
    void AddRows(int count)
    {
        for (int row = 0; row < count; ++row)
            m_pRoot->Add(row, row == 300 ? KXString(L"&Bravo") : KXFormatString(L"Row %d", row));
    }

    // Follows the path level by level, comparing m_strText, so ampersands and tabs are written
    // out, as in &Open. A text that is not found gives the index one past the end, and at() throws
    // instead of handing back a wrong item.
    KXMenuItem& Item(const wchar_t* path) const
    {
        KXStringArray texts;
        texts.InitFromList(path, L"/");
        KXMenuItem* found = nullptr;
        for (const KXString& text : texts)
        {
            KXMenu::Items& items = (found ? found->m_pSubMenu : m_pRoot)->GetItems();
            found =
                items
                    .at(std::find_if(items.begin(), items.end(), [&](auto& item) { return item->m_strText == text; }) -
                        items.begin())
                    .get();
        }
        return *found;
    }

    // The item's rectangle ignores scrolling, so the offset is taken off: a centre at y 900 with
    // an offset of 800 is clicked at 100.
    Spot Row(const wchar_t* path) const
    {
        KXMenuWnd* window = Item(path).m_pMenu->GetWindow();
        return {window, Item(path).m_rcItem.CenterPoint() - KXPoint(0, window->GetScrollOffset())};
    }

    KXString Selected() const
    {
        return m_pManager->GetSelectedItem() ? m_pManager->GetSelectedItem()->m_strText : L"none";
    }
    static size_t Shown() { return FindWindows("KXMenuWnd").size(); }

    // Runs the steps while the menu is open; they have to end it.
    KXMenuInfoEx Track(std::function<void()> steps, KXRect anchor = kAnchor, bool keepWhileHovered = false)
    {
        // Queued first, because Track does not return until the menu has ended. Whatever ended it,
        // no menu window may be left.
        Later(std::move(steps));
        const KXMenuInfoEx result = m_pManager->Track(anchor, &m_bAborted, keepWhileHovered);
        EXPECT_EQ(Shown(), 0u);
        return result;
    }

    // Members are destroyed from the last to the first, so the manager goes before the callback
    // and the button it was created with.
    std::unique_ptr<KXControlsWnd> m_pOwner = std::make_unique<KXControlsWnd>();
    KXTypedWndPtr<KXButton> m_wndButton;
    Callback m_Callback;
    std::unique_ptr<KXMenuManager> m_pManager;
    KXMenu* m_pRoot = nullptr;
    bool m_bAborted = false;
};

std::vector<KXString> Texts(KXMenu* menu)
{
    std::vector<KXString> texts;
    for (const auto& item : menu->GetItems())
        texts.push_back(item->m_strDisplayText);
    return texts;
}

TEST_F(Menus, AreBuiltFromPathsAndSorted)
{
    EXPECT_EQ(m_pManager->Track(kAnchor).m_nID, kNoMenuId);

    m_pRoot->AddSeparator();
    // The first path creates submenu b with id 5, the second joins it, and the third finds b there
    // and leaves its id alone. C is a leaf already, and the path below it adds no second C. Of the
    // four separators one remains, between b and C, and position -5 counts as 0.
    m_pRoot->AddPath(5, L"b/Z");
    m_pRoot->AddPath(6, L"b/y");
    m_pRoot->AddPath(7, L"b");
    m_pRoot->AddSeparator();
    m_pRoot->AddSeparator();
    m_pRoot->AddPath(8, L"C");
    m_pRoot->AddPath(9, L"C/under a leaf");
    m_pRoot->AddSeparator();
    m_pRoot->CleanSeparators();
    m_pRoot->InsertAt(-5, 1, L"d");
    EXPECT_THAT(Texts(m_pRoot), ElementsAre(L"d", L"b", L"", L"C"));
    EXPECT_EQ(Item(L"b").m_nID, 5);
    EXPECT_EQ(Item(L"b/y").m_nID, 6);

    m_pRoot->Sort(/*recursive=*/true);
    // Sorting ignores case, so b comes before C and y before Z; the separator's empty text goes
    // first.
    EXPECT_THAT(Texts(m_pRoot), ElementsAre(L"", L"b", L"C", L"d"));
    EXPECT_THAT(Texts(Item(L"b").m_pSubMenu), ElementsAre(L"y", L"Z"));

    m_pManager->SetMenuColors(0, 0, 0, 0, 0, 0, 0, true, true, true, /*textChecks=*/true);
    // The ampersand before a letter is dropped, the one before a space stays, and the three at the
    // end come out as two. The tab splits the text, and textChecks turns the check into [X].
    m_pRoot->Add(2, L"R&ock & Roll&&&\t&Ctrl", MENU_ITEM_CHECKED);
    KXString left, right;
    EXPECT_TRUE(KXMenuWnd::GetLeftAndRightText(*m_pRoot->GetItems().back(), left, right));
    EXPECT_EQ(left, L"[X] Rock & Roll&&");
    EXPECT_EQ(right, L"Ctrl");
}

class ManagedMenus : public Menus, public testing::WithParamInterface<KXRect>
{
protected:
    ManagedMenus() : Menus({.windowManager = true}) { AddTree(); }

    // Real input takes time to arrive, so each step waits for its effect; the next could otherwise
    // reach a menu that is not open yet.
    static void Send(const std::string& input, const std::function<bool()>& effect)
    {
        Xdotool(input);
        ASSERT_TRUE(PumpUntil(effect)) << input;
    }

    static void ExpectThreeOnScreen()
    {
        const std::vector<KXWndPtr> windows = FindWindows("KXMenuWnd");
        ASSERT_EQ(windows.size(), 3u);
        for (const KXWndPtr& window : windows)
            EXPECT_TRUE(kScreen.Contains(window->GetWindowRect())) << window->GetWindowRect();
        // Submenus open to the right of an anchor in the left half and to the left of one in the
        // right half. The factor lets one comparison serve both: lefts of 900 and then 700 become
        // -900 and -700, which rise.
        const int direction = GetParam().left < Display::kWidth / 2 ? 1 : -1;
        EXPECT_GT(direction * windows[1]->GetWindowRect().left, direction * windows[0]->GetWindowRect().left);
        EXPECT_GT(direction * windows[2]->GetWindowRect().left, direction * windows[1]->GetWindowRect().left);
    }

    // The result has to stand by itself once the menu is gone: texts and data of all three levels,
    // no menu pointer, and the focus back on the button.
    void ExpectItem(const KXMenuInfoEx& result)
    {
        EXPECT_EQ(result.m_nID, 6);
        EXPECT_EQ(result.m_strPath, L"Top/Middle/Item");
        EXPECT_EQ(result.m_aryTexts.GetList(L","), L"Top,Middle,Item");
        EXPECT_THAT(std::vector(result.m_aryData.begin(), result.m_aryData.end()), ElementsAre(30, 40, 60));
        EXPECT_STREQ(result.m_szText, L"Item");
        EXPECT_EQ(result.m_strRightText, L"caller's");
        EXPECT_EQ(result.m_pMenu, nullptr);
        EXPECT_FALSE(m_bAborted);
        EXPECT_EQ(KXWnd::GetFocus(/*onlyIfActive=*/false), m_wndButton);
    }
};

TEST_P(ManagedMenus, ThreeLevelsByTheRealMouse)
{
    const auto steps = [&] {
        Send("mousemove " + Row(L"Top").ToString() + " click 1", [] { return Shown() == 2; });
        Send("mousemove " + Row(L"Top/Middle").ToString(), [] { return Shown() == 3; });
        ExpectThreeOnScreen();
        Send("mousemove " + Row(L"Top/Middle/Item").ToString() + " click 1", [] { return Shown() == 0; });
    };
    ExpectItem(Track(steps, GetParam()));
}

TEST_P(ManagedMenus, ThreeLevelsByRealKeys)
{
    const auto steps = [&] {
        // Down goes to &Open, then over Paste and the separator to Top. Right opens Top on Middle,
        // Right opens Middle on First, and Down reaches Item.
        Send("key Down Down Right Right Down", [&] { return Selected() == L"Item"; });
        ExpectThreeOnScreen();
        Send("key Return", [] { return Shown() == 0; });
    };
    ExpectItem(Track(steps, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Corners, ManagedMenus, testing::Values(kAnchor, KXRect(1590, 1190, 1590, 1190)));

TEST_F(Menus, ARowShowsItsTooltipAndARealClickOutsideCancels)
{
    m_pRoot->InsertAt(0, 1, L"Explained", 0, 0, nullptr, L"What it does");
    const KXMenuInfoEx result = Track([&] {
        Xdotool("mousemove " + Row(L"Explained").ToString());
        EXPECT_TRUE(PumpUntil([] { return !FindWindows("KXTooltipWnd").empty(); }));
        AdvanceClock(1000);
        EXPECT_EQ(Shown(), 1u);
        for (const KXWndPtr& tooltip : FindWindows("KXTooltipWnd"))
            EXPECT_FALSE(tooltip->GetWindowRect().Contains(Row(L"Explained").OnScreen()));

        Xdotool("mousemove " + Spot(m_wndButton).ToString() + " click 1");
        EXPECT_TRUE(PumpUntil([] { return Shown() == 0; }));
    });
    EXPECT_EQ(result.m_nID, kNoMenuId);
    EXPECT_TRUE(FindWindows("KXTooltipWnd").empty());
}

// The shortcuts name the key that the user holds for them on this system.
TEST_F(Menus, AFieldsMenuNamesTheCommandKey)
{
    const KXTypedWndPtr<KXEditCtrl> edit = m_pOwner->AddEdit(L"abc");
    m_pOwner->LayoutControl(edit, {100, 100, 400, 130});
    // The selection and the clipboard text give Cut, Copy, Delete and Paste something to work on;
    // Down would skip a disabled row, and the list would lack it.
    edit->SelectAll();
    CClipboardHelper::StringToClipboard(L"x", nullptr, /*append=*/false);
    Settle();
    std::vector<KXString> shown;
    Later([&] {
        for (int row = 0; row < 5; ++row)
        {
            Xdotool("key Down");
            // The edit opens this menu itself, not through m_pManager, so the current manager is
            // asked.
            const KXMenuManager* manager = KXUIGlobals::Get()->m_pCurrentMenuManager;
            ASSERT_TRUE(manager && manager->GetSelectedItem());
            shown.push_back(manager->GetSelectedItem()->m_strDisplayText);
        }
        Xdotool("key Escape");
    });
    Xdotool("mousemove " + Spot(edit).ToString() + " click 3");
    EXPECT_THAT(shown, ElementsAre(L"Cut\tCtrl+X", L"Copy\tCtrl+C", L"Paste\tCtrl+V", L"Delete\tDel", L"Select All"));
}

TEST_F(Menus, KeysSkipWrapAndStepBack)
{
    AddTree();
    // With nothing selected, Up starts at Last, and Down wraps to &Open. Return opens Top, which
    // cannot be chosen. The second Right comes at once on First, which has no submenu, and changes
    // nothing; the Right after 501 ms below chooses &Open. Left and Escape each close one level.
    const std::pair<int, const wchar_t*> steps[] = {
        {kKeyUp, L"Last"},     {kKeyDown, L"&Open"},    {kKeyDown, L"Top"},    {kKeyReturn, L"Middle"},
        {kKeyRight, L"First"}, {kKeyRight, L"First"},   {kKeyEnd, L"Item"},    {kKeyLeft, L"Middle"},
        {kKeyEscape, L"Top"},  {kKeyPageDown, L"Last"}, {kKeyPageUp, L"&Open"}};
    const KXMenuInfoEx result = Track([&] {
        for (const auto& [key, selected] : steps)
        {
            PressKey(key);
            EXPECT_EQ(Selected(), selected) << key;
        }
        EXPECT_EQ(Shown(), 1u);
        AdvanceClock(501);
        PressKey(kKeyRight);
    });
    EXPECT_EQ(result.m_nID, 1);
}

TEST_F(Menus, ArrowsAreMirroredWhereSubMenusOpenToTheLeft)
{
    AddTree();
    const auto steps = [&] {
        // T fits a single row, so one letter opens Top with Middle selected. Left then goes deeper
        // and Right goes back, and Return chooses Middle because it was added as choosable.
        Type(L"t");
        EXPECT_EQ(Selected(), L"Middle");
        PressKey(kKeyLeft);
        EXPECT_EQ(Selected(), L"First");
        PressKey(kKeyRight);
        EXPECT_EQ(Selected(), L"Middle");
        PressKey(kKeyReturn);
    };
    EXPECT_EQ(Track(steps, {1590, 100, 1590, 100}).m_nID, 4);
}

TEST_F(Menus, WhatCannotBeSelectedIsNeverChosen)
{
    m_pRoot->AddHeader(L"Header");
    AddTree();
    m_pRoot->SetMaxMenuPixelHeight(110);
    const KXMenuInfoEx result = Track([&] {
        const Spot scrollArrow(m_pRoot->GetWindow(), {20, 2});
        // Home reaches the header, the click and the letter reach the disabled Paste, and the low
        // menu height provides the scroll arrow for the remaining route.
        const std::function<void()> routes[] = {[] { PressKey(kKeyHome); }, [&] { Click(Row(L"Paste")); },
                                                [&] { MoveMouse(scrollArrow); }, [] { Type(L"p"); }};
        for (const auto& reach : routes)
        {
            reach();
            ASSERT_FALSE(m_pManager->GetSelectedItem()->GetSelectable());
            // Longer than the 501 ms after which Right chooses &Open in KeysSkipWrapAndStepBack,
            // so Right fails here because of the row and not for coming too soon.
            AdvanceClock(600);
            PressKey(kKeyRight);
            PressKey(kKeyReturn);
            ASSERT_EQ(Shown(), 1u);
        }
        PressKey(kKeyEscape);
    });
    EXPECT_EQ(result.m_nID, kNoMenuId);
}

TEST_F(Menus, HoverOpensAndClosesSubMenusEvenAfterANestedMenu)
{
    AddTree();
    m_pRoot->Add(8, L"Nested", MENU_ITEM_STAY_OPEN);
    // Runs a second menu while the first is still tracking. When it ends, the outer manager has to
    // be current again and hovering has to work as before.
    m_Callback.onSelected = [&](KXMenuItem& item) {
        KXMenuManager nested;
        nested.CreateMenu(item.m_pMenu->GetWindow())->Add(9, L"Inner");
        Later([] { Type(L"i\r"); });
        EXPECT_EQ(nested.Track({400, 400, 400, 400}).m_nID, 9);
    };
    const KXMenuInfoEx result = Track([&] {
        Click(Row(L"Nested"));
        EXPECT_EQ(KXUIGlobals::Get()->m_pCurrentMenuManager, m_pManager.get());
        MoveMouse(Row(L"Top"));
        // 490 ms is too short to open Top; 510 in all is enough.
        AdvanceClock(490);
        EXPECT_EQ(Shown(), 1u);
        AdvanceClock(20);
        EXPECT_EQ(Shown(), 2u);
        MoveMouse(Row(L"Last"));
        AdvanceClock(1010);
        EXPECT_EQ(Shown(), 1u);
        Click(Row(L"Top"));
        DoubleClick(Row(L"Top/Middle"));
    });
    EXPECT_EQ(result.m_strPath, L"Top/Middle");
}

TEST_F(Menus, FiveHundredRowsScrollAndSearch)
{
    AddRows(500);
    const KXMenuInfoEx result = Track([&] {
        KXMenuWnd* window = m_pRoot->GetWindow();
        const KXRect client = window->GetClientRect();
        // Leaves out 15 pixels at the top and bottom, where the scroll arrows are, so a row
        // beneath them does not count.
        const auto isVisible = [&](const wchar_t* text) { return client.Deflated(0, 15).Contains(Row(text).point); };
        EXPECT_EQ(client.Height(), Display::kHeight * 3 / 4);
        EXPECT_TRUE(kScreen.Contains(window->GetWindowRect()));

        const int row = Item(L"Row 0").m_rcItem.Height();
        // Two notches down and one up leave one, worth 3 * (row - 4). With rows of 24 pixels that
        // is 60; the 150 ms on the lower arrow then add 4 rows, 96, which makes 156.
        Xdotool("mousemove " + Spot(window).ToString() + " click 5 click 5 click 4");
        EXPECT_EQ(window->GetScrollOffset(), 3 * (row - 4));
        const Spot lower(window, {20, client.bottom - 3});
        MoveMouse(lower);
        AdvanceClock(2 * 75);
        EXPECT_EQ(window->GetScrollOffset(), 3 * (row - 4) + 4 * row);
        Click(lower);
        EXPECT_TRUE(isVisible(L"Row 499"));
        TakeScreenshot(window).Save("menu-scrolled");
        PressKey(kKeyHome);
        EXPECT_TRUE(isVisible(L"Row 0"));

        Xdotool("type br");
        EXPECT_EQ(Selected(), L"&Bravo");
        EXPECT_TRUE(isVisible(L"Row 304"));
        // After this pause the letters typed before are forgotten. The r starts a new search from
        // row 300 and finds Row 301; joined to br it would match nothing.
        AdvanceClock(2001);
        Xdotool("key r Return");
    });
    EXPECT_EQ(result.m_nID, 301);
}

TEST_F(Menus, AreFilledWhenFirstShown)
{
    m_pRoot->AddSubMenu(L"Lazy", 1);
    m_pRoot->AddSubMenu(L"Empty", 2);
    std::vector<int> filled;
    m_Callback.onFill = [&](KXMenuInfoEx& info) {
        filled.push_back(info.m_nID);
        // Cancelling while a menu is being filled has no effect: the steps below still run.
        m_pManager->Cancel(/*fromOutside=*/false);
        if (info.m_nID == 1)
            info.m_pMenu->InsertAt(0, 10, L"Late", 0, 0, nullptr, L"A tip");
    };
    const KXMenuInfoEx result = Track([&] {
        for (const wchar_t* text : {L"Lazy", L"Empty", L"Lazy"})
            Click(Row(text));
        EXPECT_EQ(Shown(), 2u);
        EXPECT_THAT(Texts(Item(L"Empty").m_pSubMenu), ElementsAre(L"n/a"));

        MoveMouse(Row(L"Lazy/Late"));
        AdvanceClock(260);
        const std::vector<KXWndPtr> tips = FindWindows("KXTooltipWnd");
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(static_cast<KXTooltipWnd*>(tips[0].Get())->GetText(), L"A tip");
        RightClick(Row(L"Lazy/Late"));
    });
    EXPECT_EQ(result.m_nID, 10);
    // The root reports kNoMenuId, and Lazy is filled once although it is opened twice.
    EXPECT_THAT(filled, ElementsAre(kNoMenuId, 1, 2));
    EXPECT_TRUE(FindWindows("KXTooltipWnd").empty());
}

TEST_F(Menus, AClickOnTheOwnerClosesItOnlyAfterTheGracePeriod)
{
    for (const Spot& spot : {Spot(m_wndButton), Spot(m_pOwner.get(), {700, 20})})
    {
        Renew();
        AddTree();
        m_pManager->SetGracePeriod(300);
        // Queued before Track queues its own steps, so this click falls within the grace period
        // and leaves the menu open. The same click after 1200 ms closes it, on the button as well
        // as on the bare owner window.
        Later([&] { PostClick(spot); });
        const KXMenuInfoEx result = Track([&] {
            AdvanceClock(1200);
            PressKey(kKeyDown);
            EXPECT_EQ(Selected(), L"&Open");
            PostClick(spot);
        });
        EXPECT_EQ(result.m_nID, kNoMenuId);
        EXPECT_FALSE(m_bAborted);
    }
}

TEST_F(Menus, LosingTheFocusClosesItUnlessItIsHovered)
{
    AddTree();
    Track([&] { m_wndButton->SetFocus(); });

    Renew();
    AddTree();
    const auto steps = [&] {
        // With keepWhileHovered, the pointer on a row holds the menu open without the focus; once
        // the pointer leaves, it closes within 500 ms.
        MoveMouse(Row(L"Last"));
        m_wndButton->SetFocus();
        AdvanceClock(1200);
        EXPECT_EQ(Shown(), 1u);
        MoveMouseAway();
        AdvanceClock(500);
        EXPECT_EQ(Shown(), 0u);
    };
    Track(steps, kAnchor, /*keepWhileHovered=*/true);
}

TEST_F(Menus, CallbacksMayDestroyTheManagerOrTheOwner)
{
    const auto destroyManager = [&](auto&) { m_pManager.reset(); };
    const std::function<void()> choices[] = {[&] { Click(Row(L"Stay")); }, [] { Type(L"s\r"); }, [] { Type(L"t"); },
                                             [&] { Click(Row(L"Top")); }};
    for (const auto& choose : choices)
    {
        Renew();
        AddTree();
        m_pRoot->Add(8, L"Stay", MENU_ITEM_STAY_OPEN);
        // Drops the onFill of the round before, which would destroy the new manager as soon as the
        // root is filled.
        m_Callback = {};
        m_Callback.onSelected = destroyManager;
        Track([&] {
            // Set only after the root has been filled, so that it strikes when Top's submenu is
            // filled. The manager is then gone while its Track is still running, and m_bAborted
            // can report this because it belongs to the fixture.
            m_Callback.onFill = destroyManager;
            choose();
        });
        EXPECT_TRUE(m_bAborted);
    }

    // Comes last because the owner is made once per fixture and is destroyed here.
    Renew();
    m_pRoot->Add(8, L"Stay", MENU_ITEM_STAY_OPEN);
    m_Callback = {};
    m_Callback.onSelected = [&](KXMenuItem&) { m_pOwner.reset(); };
    EXPECT_EQ(Track([&] { Click(Row(L"Stay")); }).m_nID, kNoMenuId);
}

TEST_F(Menus, QuittingAbortsAndTakesTheMenuDown)
{
    AddTree();
    Track([] { platform::RunLoop::SetQuitting(true); });
    EXPECT_TRUE(m_bAborted);
}

// Writes its life events to a string that outlives it, so a test can read the order of showing,
// saving and deletion afterwards.
class DropDown : public KXMenuPopupWindow
{
public:
    explicit DropDown(std::string& log) : m_Log(log) {}
    ~DropDown() override { m_Log += "deleted "; }

    KXWndPtr PopupMenuChild_Create(KXWndPtr parent) override
    {
        m_wndButton.Reset(new KXButton);
        m_wndButton->Create(parent, L"Hosted");
        return m_wndButton;
    }
    KXSize PopupMenuChild_GetIdealSize() override { return {120, 80}; }
    void PopupMenuChild_UpdateOnFirstShow() override { m_Log += "shown "; }
    void PopupMenuChild_Save() override
    {
        m_Log += "saved ";
        // The copy keeps the function alive if the call destroys this object, and no member is
        // used after the call.
        if (const auto onSave = m_OnSave)
            onSave();
    }
    void PopupMenuChild_Destroy() override { m_wndButton.Reset(); }
    bool GetLocked() override { return m_bLocked; }

    KXOwnedWndPtr<KXButton> m_wndButton;
    std::function<void()> m_OnSave;
    bool m_bLocked = false;

private:
    std::string& m_Log;
};

TEST_F(Menus, ADropDownHostsAWindowAndSavesUnlessToldNotTo)
{
    std::string log;
    DropDown dropDown(log);
    EXPECT_FALSE(dropDown.Hide());
    for (const bool save : {true, false})
    {
        Later([&] {
            // The window starts at the anchor's bottom, 220, and takes the anchor's width of 200
            // over the ideal 120; it is 84 high for an ideal of 80.
            EXPECT_EQ(dropDown.m_wndButton->GetWindowRect(), KXRect(200, 220, 400, 304));
            EXPECT_EQ(KXWnd::GetFocus(/*onlyIfActive=*/true), dropDown.m_wndButton);
            // While it is locked, neither the lost focus nor 600 ms close it: Hide still finds it
            // open.
            dropDown.m_bLocked = true;
            m_wndButton->SetFocus();
            AdvanceClock(600);
            dropDown.SetSaveOnClose(save);
            EXPECT_TRUE(dropDown.Hide());
            dropDown.m_bLocked = false;
        });
        EXPECT_TRUE(dropDown.Show(m_wndButton, -1, {200, 200, 400, 220}, -1, &m_bAborted, false));
        EXPECT_FALSE(m_bAborted || dropDown.m_wndButton);
    }
    EXPECT_EQ(log, "shown saved shown ");
}

TEST_F(Menus, ADropDownSurvivesItsOwnDestruction)
{
    std::string log;
    for (const bool whileSaving : {false, true})
    {
        auto dropDown = std::make_unique<DropDown>(log);
        dropDown->m_OnSave = [&] { dropDown.reset(); };
        // The first round destroys the drop-down directly, and nothing is saved. The second makes
        // it lose the focus, which saves, and the save callback destroys it. Show returns false
        // both times.
        Later([&] { whileSaving ? m_wndButton->SetFocus() : dropDown.reset(); });
        EXPECT_FALSE(dropDown->Show(m_wndButton, -1, kAnchor, -1, nullptr, false));
        EXPECT_EQ(Shown(), 0u);
    }
    EXPECT_EQ(log, "shown deleted shown saved deleted ");
}

TEST_F(Menus, OwnedChildrenAreDeletedOnceWhetherShownOrNot)
{
    std::string shown, unshown;
    m_pRoot->AddChildWindow(new DropDown(shown), /*owned=*/true);
    // Ownership passes to the menu. Both strings are read right after Track, so a child that was
    // never shown has to be deleted by then too.
    m_pRoot->AddSubMenu(L"Never opened")->AddChildWindow(new DropDown(unshown), /*owned=*/true);
    Track([&] { m_pManager->Cancel(/*fromOutside=*/false); });
    EXPECT_EQ(shown, "shown saved deleted ");
    EXPECT_EQ(unshown, "deleted ");
}

class ScaledMenus : public Menus, public testing::WithParamInterface<int>
{
protected:
    ScaledMenus() : Menus({.scale = GetParam()}) {}

    // The pixels of that colour in a part of an item's row.
    int Count(const wchar_t* path, VQ_COLORS color, int left = 0, int right = INT_MAX) const
    {
        // left and right count from the row's left edge. The default INT_MAX is cut to the row's
        // width before left is taken off: in a row 300 wide, a left of 284 measures the last 16
        // pixels.
        const KXRect row = Item(path).m_pMenu->GetWindow()->GetItemScreenRect(Item(path));
        return Screenshot({row.left + left, row.top, std::min(right, row.Width()) - left, row.Height()})
            .Count(SwapRedAndBlue(GetKXColor(color)));
    }
};

TEST_P(ScaledMenus, DrawEveryKindOfRow)
{
    AddTree();
    m_pRoot->Add(8, L"Checked\tCtrl+K", MENU_ITEM_CHECKED);
    m_pRoot->AddHeader(L"Rock & Roll");
    m_pRoot->Add(9, L"Indented and checked\tF2", MENU_ITEM_CHECKED);
    m_pRoot->AddSeparator();
    m_pRoot->Add(10, L"A long explanation that does not fit on one line of a menu, and so wraps onto a second one.",
                 MENU_ITEM_MULTI_LINE);
    Track([&] {
        Click(Row(L"Top"));
        Click(Row(L"Top/Middle"));
        MoveMouse(Row(L"Top/Middle/Item"));
        Screenshot({130, 130, 680 * GetParam(), 300 * GetParam()}).Save("menu-" + std::to_string(GetParam()));

        // Each row along the open path stays marked, not just the one under the pointer.
        for (const wchar_t* path : {L"Top", L"Top/Middle", L"Top/Middle/Item"})
            EXPECT_GT(Count(path, VQ_COLOR_MENU_SELECTED_BACK), 500) << KXString(path);
        MoveMouse(Row(L"Paste"));
        EXPECT_EQ(Count(L"Paste", VQ_COLOR_MENU_SELECTED_BACK) + Count(L"Paste", VQ_COLOR_MENU_TEXT), 0);
        const int checkColumn = 16 * GetParam();
        // The check mark sits in the first 16 scaled pixels, which hold no text colour in Last;
        // Top has its submenu arrow in the last 16 of its content.
        EXPECT_GT(Count(L"Checked\tCtrl+K", VQ_COLOR_MENU_TEXT, 0, checkColumn), 0);
        EXPECT_EQ(Count(L"Last", VQ_COLOR_MENU_TEXT, 0, checkColumn), 0);
        EXPECT_GT(Count(L"Top", VQ_COLOR_MENU_TEXT, Item(L"Top").m_rcContent.right - checkColumn), 0);
        EXPECT_GT(Count(L"Rock & Roll", VQ_COLOR_MENU_LINE), 100);
        m_pManager->Cancel(/*fromOutside=*/false);
    });
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledMenus, testing::Values(1, 2));

} // namespace
