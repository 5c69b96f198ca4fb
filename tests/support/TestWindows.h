#pragma once

#include "tests/support/UiTest.h"
#include "ui/window/KXControlWnd.h"
#include "ui/window/KXControlsWnd.h"

#include <functional>
#include <utility>

namespace test
{

// A window that notes the control events it listens to.
class Page : public KXControlsWnd
{
public:
    void Listen(KXCallbackWnd* control, std::initializer_list<int> events)
    {
        for (const int event : events)
            control->AddCallbackControlEvent(this, event, &Page::OnEvent);
    }

    void OnEvent(KXCallbackData& data)
    {
        m_Events.push_back(data.m_nEvent);
        m_Values.push_back(data.m_nValue);
        if (const std::function<void()> reaction = m_Reaction)
            reaction();
    }

    std::vector<int> TakeEvents() { return std::exchange(m_Events, {}); }

    std::vector<int> m_Events;
    std::vector<long long> m_Values;
    // Runs at every event, and may delete the page.
    std::function<void()> m_Reaction;
};

// A control that notes what happens to it.
class Spy : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(Spy, KXControlWnd)

    std::vector<std::string> TakeLog() { return std::exchange(m_Log, {}); }

    void OnMouseEnter() override { Note("enter"); }
    void OnMouseLeave() override { Note("leave"); }
    void OnLButtonClk(KXPoint) override { Note("click"); }
    void OnLButtonDblClk(KXPoint) override { Note("double"); }
    void OnLButtonTplClk(KXPoint) override { Note("triple"); }
    void OnMButtonClk(KXPoint) override { Note("middle"); }
    void OnRButtonClk(KXPoint) override { Note("right"); }
    void OnMouseWheel(short, KXPoint) override { Note("wheel"); }
    void OnChar(unsigned, unsigned, unsigned) override { Note("char"); }

    bool OnContextMenu(const KXWndPtr&, KXPoint screenPoint) override
    {
        m_ptLast = screenPoint;
        Note("menu");
        return true;
    }

    void OnMouseMove(KXPoint point) override
    {
        m_ptLast = point;
        KXControlWnd::OnMouseMove(point);
    }

    void OnTimer(unsigned id) override
    {
        if (id < TIMER_MOUSE_LEAVE)
            Note("timer " + std::to_string(id));
        else
            KXControlWnd::OnTimer(id);
    }

    KXPoint m_ptLast;
    // Runs with every note, and may delete the control.
    std::function<void(const std::string&)> m_Reaction;

private:
    void Note(const std::string& what)
    {
        m_Log.push_back(what);
        if (const auto reaction = m_Reaction)
            reaction(what);
    }

    std::vector<std::string> m_Log;
};

// A new control that the parent owns.
template <class T = Spy>
T* AddChild(KXCompositeWnd& parent, KXRect rect = {})
{
    T* control = new T;
    control->Create(&parent);
    control->SetWindowPos(rect, SWP_SHOWWINDOW);
    return parent.AddControl(control, /*owned=*/true);
}

// An open page.
class PageTest : public UiTest
{
protected:
    explicit PageTest(DisplayOptions options = {}) : UiTest(options) { Open(*m_pPage); }

    // Puts a control of the page at the rectangle and has it drawn.
    template <class T>
    T* Place(const KXTypedWndPtr<T>& control, KXRect rect)
    {
        m_pPage->LayoutControl(control, rect);
        m_pPage->Redraw();
        Settle();
        return control.Get();
    }

    KXOwnedWndPtr<Page> m_pPage{new Page};
};

} // namespace test
