/*
 * Wraps a window or control class so that tests can see which events reach it and act in the
 * middle of them. A handler calls Note, which logs a line, runs the test's reaction and reports
 * whether the object still exists; handlers that forward to the base class do so just when it
 * does. Tests cause events, let the pump deliver them and then read the log with Take.
 */
#pragma once

#include "tests/support/UiTest.h"
#include "ui/window/KXControlWnd.h"
#include "ui/window/KXControlsWnd.h"

#include <sstream>
#include <utility>

// A window or a control that writes down the events it gets, and can be told to react to them.
template <class Base>
class Recorder : public Base
{
public:
    // The events since the last call, of the kinds that are named.
    std::vector<std::string> Take(std::initializer_list<std::string_view> kinds)
    {
        // Empties the whole log, so events of kinds that aren't named are dropped too and a later
        // call won't return them.
        std::vector<std::string> taken = std::exchange(m_Log, {});
        std::erase_if(taken, [&](const std::string& line) {
            // The kind is the text before the first space: "timer 7" is matched as "timer". A line
            // without details has no space, and then substr takes it whole.
            return !std::count(kinds.begin(), kinds.end(), line.substr(0, line.find(' ')));
        });
        return taken;
    }

    // Gets the kind of each event, and may delete the window.
    std::function<void(const std::string&)> m_React;
    // Answered by OnGetCursor, unless the reaction to "cursor" ended the window.
    int m_nCursor = kNoCursor;
    bool m_bConsumesKeys = false;

    // clang-format off
    void OnLButtonDown(KXPoint point) override { if (Note("down", point)) Base::OnLButtonDown(point); }
    void OnLButtonUp(KXPoint point) override { if (Note("up", point)) Base::OnLButtonUp(point); }
    void OnRButtonDown(KXPoint point) override { if (Note("right-down")) Base::OnRButtonDown(point); }
    void OnRButtonUp(KXPoint point) override { if (Note("right-up")) Base::OnRButtonUp(point); }
    void OnLButtonClk(KXPoint point) override { Note("click", point); }
    void OnLButtonDblClk(KXPoint) override { Note("double"); }
    void OnMouseMove(KXPoint point) override { if (Note("move", point)) Base::OnMouseMove(point); }
    void OnMouseWheel(short delta, KXPoint point) override { if (Note("wheel", delta)) Base::OnMouseWheel(delta, point); }
    void OnMouseHWheel(short delta, KXPoint point) override { if (Note("tilt", delta)) Base::OnMouseHWheel(delta, point); }
    bool OnContextMenu(const KXWndPtr& window, KXPoint point) override { return Note("menu", point) && Base::OnContextMenu(window, point); }
    int OnGetCursor(KXPoint) override { return Note("cursor") ? m_nCursor : kNoCursor; }
    bool PreTranslateMessage(KXMsg*) override { return Note("offer") && m_bConsumesKeys; }
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override { if (Note("key", key)) Base::OnKeyDown(key, repeat, flags); }
    void OnKeyUp(unsigned key, unsigned, unsigned) override { Note("key-up", key); }
    void OnChar(unsigned code, unsigned repeat, unsigned flags) override { if (Note("char", code)) Base::OnChar(code, repeat, flags); }
    void OnSetFocus(const KXWndPtr&) override { Note("focus"); }
    void OnKillFocus(const KXWndPtr&) override { Note("blur"); }
    void OnActivate(unsigned state, const KXWndPtr&, bool) override { Note("activate", state); }
    // Timer ids from TIMER_MOUSE_LEAVE upwards go straight to the base class and stay out of the
    // log, so a test sees the ids it set itself.
    void OnTimer(unsigned id) override { if (id >= TIMER_MOUSE_LEAVE || Note("timer", id)) Base::OnTimer(id); }
    // The result is 1 while the window survives, which is what SendMessage hands back to a test.
    long long OnWindowProc(unsigned message, long long w, long long l) override { return Note("message", message, w, l); }
    void OnCommand(int first, int second) override { Note("command", first, second); }
    void OnSize(unsigned, int width, int height) override { Note("size", width, height); }
    void OnDrawSystem(KXHdc hdc, CGRect dirty) override { if (Note("paint")) Base::OnDrawSystem(hdc, dirty); }
    void OnClose() override { if (Note("close")) Base::OnClose(); }
    // clang-format on

protected:
    // False when the window did not survive the reaction.
    template <class... Details>
    bool Note(const std::string& kind, const Details&... details)
    {
        // Without ate the stream would write its details over the kind from the start instead of
        // appending them.
        std::ostringstream line(kind, std::ios::ate);
        ((line << ' ' << details), ...);
        m_Log.push_back(line.str());
        const KXWndDeleteProbe probe(this);
        // Runs a copy, because a reaction that deletes the window also destroys m_React while it
        // is being called. From here on no member may be touched; the probe is a local and can
        // still answer.
        if (const auto react = m_React)
            react(kind);
        return probe.Survived();
    }

private:
    std::vector<std::string> m_Log;
};

class RecordingWindow : public Recorder<KXControlsWnd>
{
public:
    void OnFirstShow() override { Note("first-show"); }
};

using RecordingControl = Recorder<KXControlWnd>;

inline RecordingControl& AddRecorder(KXCompositeWnd& parent, KXRect rect)
{
    // The parent owns the control, so the reference returned is good for as long as the parent
    // keeps it.
    RecordingControl* control = parent.AddControl(new RecordingControl, /*owned=*/true);
    control->Create(&parent);
    control->SetWindowPos(rect, SWP_SHOWWINDOW);
    return *control;
}
