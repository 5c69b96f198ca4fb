#include "tests/support/TestWindows.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXBasicWnd.h"

#include <thread>

namespace
{

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;
using Modes = KXWnd::EInteractiveModes;

// A root without a native window, which keeps the timers that it is asked for.
class Root : public Spy
{
public:
    Root() { Create({}); }
    ~Root() override { DestroyWindow(); }

    void SetTimer(unsigned id, unsigned ms) override { m_Timers[id] = ms; }
    bool KillTimer(unsigned id) override { return m_Timers.erase(id) > 0; }

    std::map<unsigned, unsigned> m_Timers;
};
using Timers = std::map<unsigned, unsigned>;

class WindowModel : public testing::Test
{
protected:
    Host m_host;
    Root m_root;
};

TEST_F(WindowModel, KindTestsFollowTheClassAndParentChains)
{
    const KXControlWnd* control = AddChild<KXControlWnd>(m_root);
    EXPECT_STREQ(control->GetObjectName(), "KXControlWnd");
    for (const char* name : {"KXWnd", "KXCoreWnd", "KXLayoutWnd", "KXCompositeWnd", "KXCallbackWnd", "KXControlWnd"})
        EXPECT_TRUE(control->GetObjectDerivedFrom(name)) << name;
    for (const char* name : {"", "kxwnd", "Spy", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(control->IsWindowClass(name, /*includeParents=*/false));
    EXPECT_TRUE(control->IsWindowClass("Spy", /*includeParents=*/true));
}

TEST_F(WindowModel, ReferencesEmptyWhenTheWindowGoes)
{
    KXOwnedWndPtr<Spy> owner(new Spy);
    owner->Create({});
    KXWndPtr reference = owner;
    reference.Assign(reference);
    const KXWndDeleteProbe probe(owner.Get());
    EXPECT_TRUE(probe.Survived());

    KXWndPtr reassigned = owner;
    reassigned.Assign(static_cast<NSWindow*>(nullptr), false);
    EXPECT_FALSE(reassigned.IsValid());

    owner->DestroyWindow();
    EXPECT_TRUE(reference.IsValid());
    EXPECT_FALSE(reference.IsWindow() || probe.Survived());

    owner.Reset();
    EXPECT_TRUE(probe.GetDeleted());
    EXPECT_TRUE(reference == KXWndPtr() && KXWndPtr() == reference);
    EXPECT_EQ(KXWindowRect(reference), KXRect());
    EXPECT_FALSE(KXWndDeleteProbe(nullptr).Survived());
}

TEST_F(WindowModel, ReferencesComeAndGoOnAnyThread)
{
    const auto churn = [this] {
        for (int round = 0; round < 2000; ++round)
            EXPECT_EQ(KXWndPtr(&m_root).Get(), &m_root);
    };
    const std::jthread worker(churn);
    churn();
}

TEST_F(WindowModel, StateIsAskedOfTheParentsOnlyOnRequest)
{
    Spy* outer = AddChild(m_root, {0, 0, 50, 50});
    Spy* inner = AddChild(*outer);
    EXPECT_TRUE(inner->IsWindowVisible(true, /*checkArea=*/false));
    EXPECT_FALSE(inner->IsWindowVisible(true, /*checkArea=*/true));

    outer->EnableWindow(false);
    outer->HideWindow();
    outer->ShowWindowAdvanced(SW_SHOWNORMAL);
    EXPECT_TRUE(inner->IsWindowVisible(false, false) && inner->IsWindowEnabled(false));
    EXPECT_FALSE(inner->IsWindowVisible(true, false) || inner->IsWindowEnabled(true));
    EXPECT_FALSE(inner->IsWindowInteractive(Modes::Hover, true));
    EXPECT_TRUE(outer->IsWindowInteractive(Modes::Any, true));
}

TEST_F(WindowModel, TimersAreLentFromTheLowestFreeId)
{
    Spy* first = AddChild(m_root);
    Spy* second = AddChild(m_root);
    first->SetTimer(1, 10);
    second->SetTimer(1, 20);
    first->SetTimer(2, 30);
    EXPECT_TRUE(second->KillTimer(1));
    EXPECT_FALSE(second->KillTimer(1));
    AddChild(*second)->SetTimer(7, 40);
    first->SetTimer(2, 50);
    EXPECT_EQ(m_root.m_Timers, (Timers{{6000, 10}, {6001, 40}, {6002, 50}}));

    m_root.OnTimer(6001);
    m_root.OnTimer(6002);
    EXPECT_THAT(first->TakeLog(), ElementsAre("timer 2"));
    EXPECT_THAT(static_cast<Spy*>(second->GetControlByIndex(0).Get())->TakeLog(), ElementsAre("timer 7"));

    m_root.SetTimer(6500, 1);
    m_root.OnTimer(6500);
    EXPECT_FALSE(m_root.m_Timers.contains(6500));

    for (unsigned id = 100; id < 1200; ++id)
        first->SetTimer(id, 1);
    EXPECT_EQ(m_root.m_Timers.size(), 1000u);
}

TEST_F(WindowModel, TimersAndCaptureEndHoweverAControlGoes)
{
    Spy* panel = AddChild(m_root);
    const std::function<void(Spy*)> ways[] = {
        [&](Spy* control) { panel->RemoveControlByPointer(control, /*destroy=*/true); },
        [&](Spy*) { panel->RemoveAllControls(); },
        [](Spy* control) { delete control; },
    };
    for (const auto& remove : ways)
    {
        Spy* control = AddChild(*panel);
        control->SetTimer(1, 10);
        control->SetCapture();
        EXPECT_TRUE(control->GetHasCapture() && panel->GetHasCapture());
        remove(control);
        EXPECT_THAT(m_root.m_Timers, IsEmpty());
        EXPECT_EQ(m_root.GetControlCapture(), nullptr);
    }
}

TEST_F(WindowModel, ControlsMoveBetweenParents)
{
    Root other;
    const KXWndPtr control = AddChild(m_root);
    EXPECT_FALSE(other.MoveControlToNewParent(control, AddChild(other)));
    EXPECT_TRUE(m_root.MoveControlToNewParent(control, &other));
    EXPECT_EQ(m_root.GetControlCount(), 0);
    EXPECT_TRUE(other.IsWindowChild(control));

    control->SetTimer(1, 25);
    control->SetParent(&m_root);
    EXPECT_THAT(other.m_Timers, IsEmpty());
    EXPECT_EQ(m_root.m_Timers, (Timers{{6000, 25}}));

    other.DestroyWindow();
    EXPECT_FALSE(control.IsValid());
}

struct Receiver : KXControlWnd
{
    void OnInitialize() override
    {
        m_pSender->AddCallbackControlEvent(this, EVENT_CLICK, &Receiver::OnPlain);
        m_pSender->FireEvent(EVENT_CLICK);
    }
    void OnPlain() { ++m_nCalls; }
    void OnData(KXCallbackData& data) { m_data = data; }
    void OnDeleteSender() { delete m_pSender; }
    void OnCloseSender() { m_pSender->DestroyWindow(); }
    long OnMessage(long long wParam, long long lParam) { return wParam * lParam; }
    bool OnAnswer()
    {
        ++m_nCalls;
        return true;
    }

    KXControlWnd* m_pSender = nullptr;
    int m_nCalls = 0;
    KXCallbackData m_data;
};

TEST_F(WindowModel, CallbacksReachInitialisedReceiversInOrder)
{
    Receiver receiver;
    KXControlWnd* sender = receiver.m_pSender = AddChild(m_root);
    long result = -1;
    EXPECT_FALSE(sender->FireCallbackMessage(WM_COMMAND, 6, 7, result));
    EXPECT_EQ(result, -1);

    receiver.Create({});
    EXPECT_EQ(receiver.m_nCalls, 0);
    sender->AddCallbackControlEvent(&receiver, EVENT_CLICK, &Receiver::OnData);
    sender->AddCallbackMessage(&receiver, WM_COMMAND, &Receiver::OnMessage);
    sender->FireEvent(EVENT_HOLD_DOWN);
    sender->FireEvent(EVENT_CLICK, true, 42);
    EXPECT_EQ(receiver.m_nCalls, 1);
    EXPECT_EQ(receiver.m_data.m_nCount, 1);
    EXPECT_EQ(receiver.m_data.m_nValue, 42);
    EXPECT_TRUE(sender->FireCallbackMessage(WM_COMMAND, 6, 7, result));
    EXPECT_EQ(result, 42);

    sender->AddCallbackControlEvent(&receiver, EVENT_SCROLL, &Receiver::OnDeleteSender);
    sender->AddCallbackControlEvent(&receiver, EVENT_SCROLL, &Receiver::OnPlain);
    sender->FireEvent(EVENT_SCROLL);
    EXPECT_EQ(receiver.m_nCalls, 1);

    // Closed but not deleted: the rest is not called either.
    KXControlWnd* closing = receiver.m_pSender = AddChild(m_root);
    closing->AddCallbackControlEvent(&receiver, EVENT_SCROLL, &Receiver::OnCloseSender);
    closing->AddCallbackControlEvent(&receiver, EVENT_SCROLL, &Receiver::OnPlain);
    closing->FireEvent(EVENT_SCROLL);
    EXPECT_EQ(receiver.m_nCalls, 1);

    // A handler that answers answers a message; an event only calls it.
    KXControlWnd* asking = AddChild(m_root);
    asking->AddCallbackMessage(&receiver, WM_COMMAND, &Receiver::OnAnswer);
    asking->AddCallbackControlEvent(&receiver, EVENT_CLICK, &Receiver::OnAnswer);
    EXPECT_TRUE(asking->FireCallbackMessage(WM_COMMAND, 0, 0, result));
    EXPECT_EQ(result, 1);
    asking->FireEvent(EVENT_CLICK);
    EXPECT_EQ(receiver.m_nCalls, 3);
}

using HostedControls = PageTest;

TEST_F(HostedControls, CoordinatesAddUpToTheScreen)
{
    Spy* outer = AddChild(*m_pPage, {10, 20, 210, 220});
    Spy* inner = AddChild(*outer, {5, 7, 55, 37});
    const KXPoint origin = m_pPage->GetClientToScreenOffset();
    EXPECT_EQ(inner->GetHostRect(), KXRect(15, 27, 65, 57));
    EXPECT_EQ(inner->GetWindowRect(), KXRect(15, 27, 65, 57).Moved(origin));
    EXPECT_TRUE(inner->GetHost(true) == m_pPage && inner->GetContainer() == m_pPage);
    EXPECT_FALSE(m_pPage->GetHost(/*includeSelf=*/false));
    EXPECT_TRUE(outer->IsParentHost() && !inner->IsParentHost());

    MoveMouse({inner, {3, 4}});
    EXPECT_EQ(KXMousePoint(inner), KXPoint(3, 4));
    EXPECT_EQ(m_pPage->GetControl({18, 31}, Modes::Click, false, /*recursive=*/true), inner);
    EXPECT_EQ(m_pPage->GetControl({65, 31}, Modes::Click, false, /*recursive=*/true), outer);
}

TEST_F(HostedControls, ForeignWindowsGetAWrapperForEachReference)
{
    NSWindow* native = m_pPage.GetHwnd();
    EXPECT_EQ(KXWndPtr(native).Get(), m_pPage.Get());

    KXBasicWnd foreign(native);
    KXWndPtr first = &foreign;
    const KXWndPtr second = &foreign;
    EXPECT_NE(first.Get(), second.Get());
    first.Assign(first.Get());
    EXPECT_TRUE(first == second);
    EXPECT_EQ(first.GetHwnd(), native);
    // A wrapper and the window that the toolkit has for the same native window are the same, whichever is asked.
    const KXWndPtr page = m_pPage.Get();
    EXPECT_TRUE(page == first && first == page);
}

TEST_F(HostedControls, DrawingIsClippedAndFollowsVisibility)
{
    struct Patch : KXControlWnd
    {
        bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint) override
        {
            const KXRect beyond = rect.Inflated(5, 5);
            buffer->FillSolidRect(&beyond, MakeColor(255, 0, 0));
            return true;
        }
    };
    constexpr uint32_t kPatchColor = 0xFF0000;
    auto* patch = AddChild<Patch>(*AddChild(*m_pPage, {10, 10, 50, 50}), {30, 20, 60, 30});
    patch->Redraw();
    const Screenshot shown = TakeScreenshot(m_pPage);
    EXPECT_EQ(shown.Count(kPatchColor), 10 * 10);
    EXPECT_EQ(shown.At(40, 30), kPatchColor);

    patch->HideWindow();
    EXPECT_EQ(TakeScreenshot(m_pPage).Count(kPatchColor), 0);
}

} // namespace
