/*
 * Runs modal dialogs and popups against an owner window and checks how they end, what they block,
 * where they appear and which size they keep. DoModal does not return before the dialog has ended,
 * so the steps of a test are queued with Later and run inside its loop. Run wraps this and then
 * checks that the owner is enabled and focused again. Tests that depend on a window manager start
 * one through the fixture and send real input with xdotool, which arrives with a delay and has to
 * be awaited.
 */
#include "core/app/COptionsHelper.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "tests/support/UiTest.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/controls/KXStatic.h"
#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"
#include "ui/controls/menu/KXMenuManager.h"
#include "ui/window/KXUIGlobals.h"

#include <thread>
#include <vector>

using namespace test;
using testing::HasSubstr;
using testing::Not;

namespace
{

// Makes members of the base class public, turns its virtual questions into plain fields, and logs
// the calls it receives. The fields that shape the dialog have to be set before DoModal, since the
// controls are created while it opens.
class Dialog : public KXFixedSizeOkCancelPopupWnd
{
public:
    using KXOkCancelPopupWnd::m_bDoneMode;
    using KXOkCancelPopupWnd::m_bHideOK;
    using KXOkCancelPopupWnd::m_mapButtonTexts;
    using KXOkCancelPopupWnd::m_wndApply;
    using KXOkCancelPopupWnd::m_wndCancel;
    using KXOkCancelPopupWnd::m_wndDivider;
    using KXOkCancelPopupWnd::m_wndHelp;
    using KXOkCancelPopupWnd::m_wndLeft;
    using KXOkCancelPopupWnd::m_wndOK;

    void OnInitializeFixedSize(CLayoutHelper& layout) override
    {
        const KXControlsWndLabelWithDividerSection section(*this, layout, L"Encoding");
        LayoutControlTop(
            AddStatic(L"Verifying decodes each block again as it is written, and compares it with the input."), layout);
        LayoutControlTop(m_wndCheck = AddCheckbox(L"Verify", 1), layout);
        // Disabled while the page is still being built, so that the first paint can already show
        // the grey state.
        m_wndCheck->EnableWindow(m_bCheckEnabled);
    }

    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override
    {
        ++m_nPaints;
        return KXFixedSizeOkCancelPopupWnd::OnDraw(buffer, rect, mouse);
    }
    bool Animate(int durationMs, KXRect rect) override
    {
        // Notes the size of the faded area, by which a test can tell which control faded, and
        // leaves the fading itself to the base class.
        m_aryFaded.push_back(rect.Size());
        return KXFixedSizeOkCancelPopupWnd::Animate(durationMs, rect);
    }

    KXString GetWindowName() const override { return L"Options"; }
    bool GetShowApplyButton() const override { return m_bAllButtons; }
    bool GetShowHelpButton() const override { return m_bAllButtons; }
    bool GetShowLeftButton() const override { return m_bAllButtons; }
    bool GetDrawDividingLine() const override { return m_bDivider; }
    void OnApply() override { m_strLog += "apply "; }
    void OnHelp() override { m_strLog += "help "; }
    void OnLeft() override { m_strLog += "left "; }
    // Clicks and wheel turns are logged so that a test can prove that none reached a blocked
    // dialog.
    void OnRButtonClk(KXPoint) override { m_strLog += "right-click "; }
    void OnMouseWheel(short, KXPoint) override { m_strLog += "wheel "; }

    bool m_bAllButtons = false;
    bool m_bCheckEnabled = true;
    bool m_bDivider = true;
    int m_nPaints = 0;
    std::vector<KXSize> m_aryFaded;
    std::string m_strLog;
    KXTypedWndPtr<KXCheckbox> m_wndCheck;
};

class Dialogs : public UiTest
{
protected:
    explicit Dialogs(DisplayOptions options = {}) : UiTest(options)
    {
        Open(m_Owner, {100, 100, 1100, 900});
        m_wndFocus = m_Owner.AddButton(L"Focus");
        // This is the focus that Run expects to find again after each dialog.
        m_wndFocus->SetFocus();
    }

    // The steps have to end the dialog, which must leave everything as it found it.
    int Run(KXPopupWnd& dialog, std::function<void()> steps, KXSize size = {})
    {
        Later([&] {
            // A popup without controls takes the keyboard only a moment after it has appeared.
            EXPECT_TRUE(PumpUntil([&] { return dialog.GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/true); }));
            steps();
        });
        // The steps above were only queued and run in here. They refer to locals of this method,
        // which live on while the dialog is open.
        const int result = dialog.DoModal({}, size);
        EXPECT_FALSE(dialog.IsWindow());
        EXPECT_TRUE(m_Owner.GetWindowEnabled());
        EXPECT_EQ(KXWnd::GetFocus(/*onlyIfActive=*/false), m_wndFocus);
        return result;
    }

    KXControlsWnd m_Owner;
    KXWndPtr m_wndFocus;
    // Opened several times by some tests. Its fields and its log keep their values from one run to
    // the next.
    Dialog m_Dialog;
};

class ManagedDialogs : public Dialogs
{
protected:
    ManagedDialogs() : Dialogs({.windowManager = true}) {}

    // Reads the position of the window when called, so it must not be called before the window is
    // open and in place.
    static std::string ClickOn(const KXWndPtr& window) { return "mousemove " + Spot(window).ToString() + " click 1"; }
};

TEST_F(ManagedDialogs, EndWithOneOrTwoByRealInput)
{
    // The input is built by functions because the buttons exist only once the dialog is open. OK
    // ends with 1 and Cancel, Escape or closing with 2. Tab moves on from OK to Cancel, so Return
    // then gives 2.
    const std::pair<std::function<std::string()>, int> cases[] = {
        {[&] { return ClickOn(m_Dialog.m_wndOK); }, 1},
        {[] { return "key Return"; }, 1},
        {[&] { return ClickOn(m_Dialog.m_wndCheck) + " key ctrl+KP_Begin KP_Enter"; }, 1},
        {[&] { return ClickOn(m_Dialog.m_wndCancel); }, 2},
        {[] { return "key Escape"; }, 2},
        {[] { return "key Tab Return"; }, 2},
        {[] { return "key ctrl+w"; }, 2},
        {[] { return "key alt+F4"; }, 2}};
    for (const auto& each : cases)
    {
        std::string input;
        const int result = Run(m_Dialog, [&] {
            EXPECT_FALSE(m_Owner.GetWindowEnabled());
            Xdotool(input = each.first());
            // The input comes through the display server, so the dialog is still open when xdotool
            // returns.
            EXPECT_TRUE(PumpUntil([&] { return !m_Dialog.IsWindow(); }));
        });
        EXPECT_EQ(result, each.second) << input;
    }
}

TEST_F(ManagedDialogs, ANestedDialogBlocksItsOwner)
{
    const int result = Run(m_Dialog, [&] {
        Dialog inner;
        Later([&] {
            EXPECT_EQ(inner.GetParent(), KXWndPtr(&m_Dialog));
            // Moves the inner dialog aside, so that the clicks that follow hit the outer one and
            // not a window covering it.
            inner.SetWindowPos({50, 50, 0, 0}, SWP_NOSIZE);
            // Button 3 is the right button and button 4 a turn of the wheel, both at a spot beside
            // the controls.
            Xdotool(ClickOn(m_Dialog.m_wndOK) + " mousemove " + Spot(&m_Dialog, {3, 3}).ToString() +
                    " click 3 click 4");
            // Even with the focus set on the blocked OK button, the keys must end neither dialog.
            // Only the click on the inner Cancel does, which gives the 2 below.
            m_Dialog.m_wndOK->SetFocus();
            PressKey(kKeyReturn);
            PressKey(kKeyEscape);
            PressKey(kKeyW, kCommand);
            Xdotool(ClickOn(inner.m_wndCancel));
            EXPECT_TRUE(PumpUntil([&] { return !inner.IsWindow(); }));
        });
        EXPECT_EQ(inner.DoModal(), 2);
        EXPECT_TRUE(m_Dialog.IsWindow() && m_Dialog.GetWindowEnabled());
        EXPECT_EQ(m_Dialog.m_strLog, "");

        Later([&] { inner.EndModal(7); });
        EXPECT_EQ(inner.DoModal(&m_Owner), 7);
        // The inner dialog named this window as its owner and has ended, but the outer one is
        // still open and must keep it disabled.
        EXPECT_FALSE(m_Owner.GetWindowEnabled());
        Xdotool("key Return");
        EXPECT_TRUE(PumpUntil([&] { return !m_Dialog.IsWindow(); }));
    });
    EXPECT_EQ(result, 1);
}

class FramedPopup : public KXPopupWnd
{
public:
    int GetPopupSizable() const override { return m_nSizable; }
    bool GetShowCloseButton() const override { return m_bCloseButton; }

    int m_nSizable = SIZABLE_BOTH;
    bool m_bCloseButton = true;
};

TEST_F(ManagedDialogs, OnlyTheProgramChangesAFixedSide)
{
    // The second value is the size after a request for 500 by 400. A fixed side keeps what the
    // program gave it, so a fixed width stays at 350 and a fixed height at 250.
    const std::pair<int, KXSize> cases[] = {{KXPopupWnd::SIZABLE_BOTH, {500, 400}},
                                            {KXPopupWnd::SIZABLE_FIXED_WIDTH, {350, 400}},
                                            {KXPopupWnd::SIZABLE_FIXED_HEIGHT, {500, 250}}};
    for (const auto& each : cases)
    {
        FramedPopup popup;
        popup.m_nSizable = each.first;
        const auto steps = [&] {
            // Opened at 300 by 200, the popup takes this size on both sides, whichever of them is
            // fixed for the user.
            popup.SetWindowPos({0, 0, 350, 250}, SWP_NOMOVE);
            Settle();
            Xdotool("windowsize " + std::to_string(popup.GetHwnd()->GetDisplayId()) + " 500 400");
            // At least one side is free in each case, so a change of size shows that the request
            // has been handled.
            EXPECT_TRUE(PumpUntil([&] { return popup.GetWindowRect().Size() != KXSize(350, 250); }));
            EXPECT_EQ(popup.GetWindowRect().Size(), each.second);
            PressKey(kKeyEscape);
        };
        Run(popup, steps, {300, 200});
    }
}

TEST_F(Dialogs, TheFrameOffersClosingOnlyWhenAsked)
{
    for (const bool closeButton : {true, false})
    {
        FramedPopup popup;
        popup.m_bCloseButton = closeButton;
        const auto steps = [&] {
            const std::string id = std::to_string(popup.GetHwnd()->GetDisplayId());
            // Window managers are free to ignore the hint, so it is all there is to check.
            const std::string hints = RunWhilePumping({"xprop", "-id", id, "_MOTIF_WM_HINTS"});
            constexpr int kMayClose = 0x20;
            // The functions are the second field, after the first comma. Base 0 lets stoi read the
            // 0x prefix, and it stops by itself at the next comma.
            const int functions = std::stoi(hints.substr(hints.find(',') + 1), nullptr, /*base=*/0);
            EXPECT_EQ((functions & kMayClose) != 0, closeButton) << hints;
            PressKey(kKeyEscape);
        };
        Run(popup, steps, {300, 200});
    }
}

TEST_F(Dialogs, EveryWayOutFreesTheOwner)
{
    const std::pair<std::function<void()>, int> cases[] = {
        {[&] { m_Dialog.PostMessage(WM_KX_OK, 0, 0); }, 1},
        {[&] { m_Dialog.PostMessage(WM_KX_CANCEL, 0, 0); }, 2},
        {[&] { std::jthread([&] { m_Dialog.EndModal(42, /*post=*/true); }); }, 42},
        {[&] { m_Dialog.DestroyWindow(); }, -1},
        {[] { platform::RunLoop::SetQuitting(true); }, -1}};
    for (const auto& [end, result] : cases)
        EXPECT_EQ(Run(m_Dialog, end), result);
    platform::RunLoop::SetQuitting(false);

    auto deleted = std::make_unique<Dialog>();
    // Deletes the dialog while its own DoModal is running, which must still return and free the
    // owner. Run cannot be used here, as it looks at the dialog afterwards.
    Later([&] { deleted.reset(); });
    EXPECT_EQ(deleted->DoModal(), -1);
    EXPECT_TRUE(m_Owner.GetWindowEnabled());

    // From another thread DoModal gives -1 and leaves no window behind.
    std::jthread([&] { EXPECT_EQ(m_Dialog.DoModal(), -1); }).join();
    EXPECT_FALSE(m_Dialog.IsWindow());
}

TEST_F(Dialogs, InDoneModeClosingIsOK)
{
    m_Dialog.m_bDoneMode = true;
    const auto close = [&] {
        EXPECT_EQ(m_Dialog.m_wndOK->GetWindowText(), L"Done");
        EXPECT_FALSE(m_Dialog.m_wndCancel);
        m_Dialog.CloseWindow();
    };
    EXPECT_EQ(Run(m_Dialog, close), 1);
    // Escape still counts as cancelling in this mode, although there is no Cancel button and
    // closing the window gives 1.
    EXPECT_EQ(Run(m_Dialog, [] { PressKey(kKeyEscape); }), 2);
}

TEST_F(Dialogs, ControlsAppearInTheirStateWithoutFading)
{
    // A check box created disabled, and the OK button with the focus, are grey or lit from the first paint on.
    m_Dialog.m_bCheckEnabled = false;
    const int result = Run(m_Dialog, [&] {
        EXPECT_TRUE(PumpUntil([&] { return m_Dialog.m_nPaints > 0; }));
        EXPECT_TRUE(m_Dialog.m_aryFaded.empty());
        // A change after that fades as before.
        m_Dialog.m_wndCheck->EnableWindow(true);
        // The first recorded fade must have the size of the check box, which shows that nothing
        // else faded before it.
        EXPECT_TRUE(PumpUntil([&] { return !m_Dialog.m_aryFaded.empty(); }));
        EXPECT_EQ(m_Dialog.m_aryFaded.front(), m_Dialog.m_wndCheck->GetClientRect().Size());
        m_Dialog.EndModal(1);
    });
    EXPECT_EQ(result, 1);
}

TEST_F(Dialogs, ARowWithoutOKOrDividerStillFits)
{
    int fullHeight = 0;
    EXPECT_EQ(Run(m_Dialog,
                  [&] {
                      // Measured with the divider and both buttons, for comparison with the bare
                      // dialog below.
                      fullHeight = m_Dialog.GetWindowRect().Height();
                      m_Dialog.EndModal(1);
                  }),
              1);

    Dialog bare;
    bare.m_bHideOK = true;
    bare.m_bDivider = false;
    // Stored texts are taken as they are.
    bare.m_mapButtonTexts[Dialog::BUTTON_CANCEL] = L"stop";
    EXPECT_EQ(Run(bare,
                  [&] {
                      EXPECT_FALSE(bare.m_wndOK);
                      EXPECT_FALSE(bare.m_wndDivider);
                      EXPECT_EQ(bare.m_wndCancel->GetWindowText(), L"stop");
                      EXPECT_EQ(bare.m_wndCancel->GetWindowRect().Width(), bare.m_wndCancel->GetIdealSize(nullptr).cx);
                      // Without an OK button the focus does not pass to Cancel.
                      EXPECT_FALSE(bare.m_wndCancel->GetHasFocus(/*orDescendant=*/false, /*onlyIfActive=*/false));
                      EXPECT_EQ(bare.GetWindowRect().Height(),
                                fullHeight - KXUIGlobals::GetScaled(2) - 2 * bare.GetBorderWidth());
                      PressKey(kKeyEscape);
                  }),
              2);
}

// A row of the dialog's own, in place of its buttons.
struct Panel : KXPopupBottomButtonsWnd
{
    void OnLayout(CLayoutHelper& layout) override { LayoutControlRight(m_wndStop, layout); }

    KXTypedWndPtr<KXButton> m_wndStop;
};

class PanelDialog : public Dialog
{
public:
    void OnInitialize() override
    {
        // The base class sets up its own buttons and divider first. The panel is then stored in
        // m_wndBottomPanel, where the layout finds it, and the dialog owns it from here on.
        Dialog::OnInitialize();
        auto* panel = new Panel;
        panel->Create(this);
        panel->m_wndStop = panel->AddButton(L"Stop");
        panel->m_wndStop->AddCallbackControlEvent(this, EVENT_CLICK, &PanelDialog::OnStop);
        m_wndBottomPanel = AddControl(panel, /*owned=*/true);
    }

    // Counts the calls without passing them on. The test finds OK and Cancel hidden all the same.
    void HideBottomRow() override { ++m_nRowsHidden; }
    void OnStop() { EndModal(3); }

    using KXOkCancelPopupWnd::m_wndBottomPanel;
    int m_nRowsHidden = 0;
};

TEST_F(ManagedDialogs, APanelTakesThePlaceOfTheButtons)
{
    PanelDialog dialog;
    EXPECT_EQ(Run(dialog,
                  [&] {
                      const int border = dialog.GetBorderWidth();
                      const KXRect client = dialog.GetClientRect();
                      EXPECT_EQ(dialog.m_wndBottomPanel->GetParentRect(),
                                KXRect(border, client.bottom - border - dialog.m_wndOK->GetIdealSize(nullptr).cy,
                                       client.right - border, client.bottom - border));
                      EXPECT_LT(dialog.m_wndDivider->GetParentRect().bottom,
                                dialog.m_wndBottomPanel->GetParentRect().top);
                      EXPECT_FALSE(dialog.m_wndOK->IsWindowVisible(false, false));
                      EXPECT_FALSE(dialog.m_wndCancel->IsWindowVisible(false, false));
                      EXPECT_GT(dialog.m_nRowsHidden, 0);
                      TakeScreenshot(&dialog).Save("dialog-panel");
                      // The click runs through the callback into OnStop, which ends the dialog
                      // with 3, a result that none of the usual buttons gives.
                      Xdotool(ClickOn(static_cast<Panel*>(dialog.m_wndBottomPanel.Get())->m_wndStop));
                      EXPECT_TRUE(PumpUntil([&] { return !dialog.IsWindow(); }));
                  }),
              3);
}

TEST_F(Dialogs, AnOpenMenuTakesReturnAndEscape)
{
    const int result = Run(m_Dialog, [&] {
        for (const int key : {kKeyEscape, kKeyReturn})
        {
            KXMenuManager manager;
            IKXMenu* menu = manager.CreateMenu(&m_Dialog);
            menu->Add(5, L"Item");
            // The step below gives the focus to a button of the parent, which the menu has to
            // survive.
            menu->SetNoDestroyIfParentFocused();
            Later([&] {
                AdvanceClock(100);
                PressKey(kKeyDown);
                // With the focus on OK, a key that passed the menu by would end the dialog with 1
                // or 2 instead of the final 9.
                m_Dialog.m_wndOK->SetFocus();
                PressKey(key);
            });
            // Track returns when the menu closes. The arrow key has selected the item, so Return
            // yields its id, while Escape yields none.
            EXPECT_EQ(manager.Track({300, 300, 300, 300}).m_nID, key == kKeyReturn ? 5 : kNoMenuId);
        }
        m_Dialog.EndModal(9);
    });
    EXPECT_EQ(result, 9);
}

class ScaledDialogs : public Dialogs, public testing::WithParamInterface<int>
{
protected:
    ScaledDialogs() : Dialogs({.windowManager = true, .scale = GetParam()}) {}
};

TEST_P(ScaledDialogs, FitTheirPageAndOrderTheirButtons)
{
    m_Dialog.m_bAllButtons = true;
    m_Dialog.m_mapButtonTexts[Dialog::BUTTON_LEFT] = L"Reset";
    Run(m_Dialog, [&] {
        const KXRect rect = m_Dialog.GetWindowRect();
        // Adds 20 pixels at the sides and below and 40 above, so that the frame around the dialog
        // is in the picture too.
        Screenshot({rect.left - 20, rect.top - 40, rect.Width() + 40, rect.Height() + 60})
            .Save("dialog-" + std::to_string(GetParam()));
        const int border = 8 * GetParam();
        // The page is 400 wide, which with two borders makes 416 at scale 1 and 832 at scale 2.
        // The height is the dialog's own, so this checks only the width and the centring over the
        // owner.
        EXPECT_EQ(rect, m_Owner.GetWindowRect().Centered({400 * GetParam() + 2 * border, rect.Height()}));
        EXPECT_GE(m_Dialog.m_wndDivider->GetWindowRect().top, m_Dialog.m_wndCheck->GetWindowRect().bottom + border);

        int right = rect.right;
        // Goes from right to left. Each button must end one border before the left edge of the one
        // to its right, the first one before the edge of the dialog.
        for (const KXWndPtr& button : {m_Dialog.m_wndHelp, m_Dialog.m_wndApply, m_Dialog.m_wndCancel, m_Dialog.m_wndOK})
        {
            EXPECT_EQ(button->GetWindowRect().BottomRight(), KXPoint(right - border, rect.bottom - border));
            right = button->GetWindowRect().left;
        }
        EXPECT_EQ(m_Dialog.m_wndLeft->GetWindowRect().left, rect.left + border);
        EXPECT_EQ(m_Dialog.m_wndLeft->GetWindowText(), L"Reset");

        // OK comes last because it ends the dialog, and it adds nothing to the log.
        for (const KXWndPtr& button : {m_Dialog.m_wndHelp, m_Dialog.m_wndApply, m_Dialog.m_wndLeft, m_Dialog.m_wndOK})
            Click(button);
    });
    EXPECT_EQ(m_Dialog.m_strLog, "help apply left ");
}

TEST_P(ScaledDialogs, OfFixedSizeKeepTheSizeTheyAskFor)
{
    const auto expectFixedAt = [&](const KXRect& rect) {
        const std::string id = std::to_string(m_Dialog.GetHwnd()->GetDisplayId());
        const std::string size = std::to_string(rect.Width()) + " by " + std::to_string(rect.Height());
        const std::string hints = RunWhilePumping({"xprop", "-id", id, "WM_NORMAL_HINTS", "_NET_WM_ALLOWED_ACTIONS"});
        // Equal minimum and maximum sizes are how an X11 window tells the window manager that it
        // cannot be resized.
        EXPECT_THAT(hints, HasSubstr("minimum size: " + size));
        EXPECT_THAT(hints, HasSubstr("maximum size: " + size));
        EXPECT_THAT(hints, Not(HasSubstr("_NET_WM_ACTION_RESIZE")));
        EXPECT_THAT(hints, Not(HasSubstr("_NET_WM_ACTION_MAXIMIZE")));
        // Asks the display server as well, since the size that the dialog reports could differ
        // from that of the real window.
        EXPECT_THAT(RunWhilePumping({"xwininfo", "-id", id}),
                    HasSubstr("-geometry " + std::to_string(rect.Width()) + "x" + std::to_string(rect.Height())));
        EXPECT_EQ(m_Dialog.GetWindowRect(), rect);
    };
    Run(m_Dialog, [&] {
        const KXRect rect = m_Dialog.GetWindowRect();
        Screenshot({rect.left - 20, rect.top - 40, rect.Width() + 40, rect.Height() + 60})
            .Save("fixed-dialog-" + std::to_string(GetParam()));
        expectFixedAt(rect);

        // As when its page needs more room at another scale.
        const KXRect larger(rect.left, rect.top, rect.right + 60 * GetParam(), rect.bottom + 30 * GetParam());
        m_Dialog.SetWindowPos(larger, SWP_NOMOVE);
        // Both limits must follow a size set by the program, or the window manager could hold the
        // dialog at its old size.
        expectFixedAt(larger);

        // The window manager takes requests in turn, so it has turned down the first when it grants the second.
        AskToMaximize(m_Dialog.GetHwnd()->GetDisplayId());
        AskToMaximize(m_Owner.GetHwnd()->GetDisplayId());
        // The owner getting maximised proves that such requests work here, so the dialog staying
        // as it was is a refusal and not a lost message.
        EXPECT_TRUE(PumpUntil([&] { return m_Owner.GetMaximized(); }));
        EXPECT_FALSE(m_Dialog.GetMaximized());
        expectFixedAt(larger);
        PressKey(kKeyEscape);
    });
}

class RememberedPopup : public KXPopupWnd
{
public:
    int GetPopupSizable() const override { return m_nSizable; }
    // Gives the name under which the placement is stored. The test reads and overwrites the same
    // entry through COptionsHelper.
    KXString GetWindowPlacementSettingName() const override { return L"Placement"; }

    int m_nSizable = SIZABLE_BOTH;
};

TEST_P(ScaledDialogs, RememberTheirPlacementAndRepairABadOne)
{
    RememberedPopup popup;
    const auto placed = [&](
                            KXSize size, const std::function<void()>& then = [] {}) {
        KXRect rect;
        const auto steps = [&] {
            // Taken before anything moves the popup, so the result is where it opened. What the
            // callback does to it shows only in the placement stored on closing.
            rect = popup.GetWindowRect();
            then();
            PressKey(kKeyEscape);
        };
        EXPECT_EQ(Run(popup, steps, size), -1);
        return rect;
    };
    const KXRect owner = m_Owner.GetWindowRect(), moved(40, 60, 540, 360);
    // Nothing is stored yet, so the popup is centred over its owner. The size asked for is far too
    // small and is raised to 320 by 180 scaled units.
    EXPECT_EQ(placed({10, 0}, [&] { popup.SetWindowPos(moved, 0); }),
              owner.Centered(KXUIGlobals::GetScaled(KXSize(320, 180))));

    COptionsHelper options(L"Properties");
    WINDOWPLACEMENT stored{};
    int bytes = sizeof(stored);
    ASSERT_TRUE(options.Get(L"Placement", &stored, bytes));
    EXPECT_EQ(stored.flags, 0x100u);
    // Stored without the scale: the right edge of 540 is kept as 540 at scale 1 and as 270 at
    // scale 2.
    EXPECT_EQ(stored.rcNormalPosition.right, 540 / GetParam());
    // The stored rectangle wins over the size asked for.
    EXPECT_EQ(placed({200, 100}), moved);
    popup.m_nSizable = KXPopupWnd::SIZABLE_NO;
    // A popup that cannot be resized takes only the stored corner of 40, 60 and keeps the 200 by
    // 100 asked for.
    EXPECT_EQ(placed({200, 100}), KXRect(40, 60, 240, 160));

    popup.m_nSizable = KXPopupWnd::SIZABLE_BOTH;
    // Stores just the first 12 bytes, too few for a whole placement. It has to be ignored as if
    // none were there.
    options.Set(L"Placement", &stored, 12);
    EXPECT_EQ(placed({200, 100}), owner.Centered({200, 100}));
    stored.rcNormalPosition = {5000, 5000, 5150, 5100};
    options.Set(L"Placement", &stored, bytes);
    // The place is off the screen and is dropped for the middle of the owner, but the stored size
    // of 150 by 100 survives and is scaled.
    EXPECT_EQ(placed({200, 100}), owner.Centered({150 * GetParam(), 100 * GetParam()}));
    // Each popup stores its placement on closing, so without this the run at the next scale would
    // not start without one.
    options.Delete(L"Placement");
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledDialogs, testing::Values(1, 2));

} // namespace
