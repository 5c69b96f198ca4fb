#pragma once

#include "tests/support/Process.h"

#include <memory>
#include <optional>

namespace test
{

struct DisplayOptions
{
    // Openbox, which leaves the mouse alone. Without it windows have no frames and appear sooner.
    bool windowManager = false;
    int scale = 1;
    // Of the screen, when not the usual one.
    int width = 0;
    int height = 0;
};

// A private X server that the platform is connected to, with the pointer in its bottom right corner. Its screen is
// kWidth by kHeight unless the options say otherwise.
//
// The clock of the run loop stands still, so timers fire only within AdvanceClock and PumpUntil, and in a modal loop
// that has run out of steps. A loop that hangs is ended within two minutes, and fails the test.
class Display
{
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1200;

    // For the length of a scope, requests pile up as they would on a busy machine.
    class PausedWindowManager
    {
    public:
        explicit PausedWindowManager(const Display& display);
        ~PausedWindowManager();

    private:
        const Process& m_Process;
    };

    explicit Display(DisplayOptions options = {});
    ~Display();

private:
    class Watchdog;

    void StartWindowManager();

    TempFolder m_Folder;
    Process m_Server;
    std::optional<Process> m_WindowManager;
    std::unique_ptr<Watchdog> m_pWatchdog;
};

// Delivers everything that is waiting, until the visible windows are on the screen and painted.
void Settle();
// Runs the loop, and its clock, until the condition holds. False when it has not within a generous time.
[[nodiscard]] bool PumpUntil(const std::function<bool()>& condition);
// In small steps, so that a repeating timer ticks about as often as it would.
void AdvanceClock(int milliseconds);

// Queues a step for a modal loop or a menu that the test is about to enter. Steps run in order, each when the innermost
// such loop has settled and would wait for the user. One that is left over fails the test.
//
//     Later([&] { Click(dialog.m_wndOk); });
//     EXPECT_EQ(dialog.DoModal({}, {}), 1);
void Later(std::function<void()> step);

// Asks the window manager to maximise a window both ways, as a pager or a shortcut of the user's would.
void AskToMaximize(uint32_t window);
// Runs a program that must succeed while the loop keeps running, settles, and gives its standard output.
std::string RunWhilePumping(const Command& command, std::string_view input = {});
// The same for xdotool, whose input is real. The arguments are separated by spaces: "mousemove 10 20 click 1".
std::string Xdotool(const std::string& arguments);

} // namespace test
