/*
 * Runs a private Xvfb, and Openbox if asked, and drives the platform's run loop from the test.
 * AwaitIdleLoop posts two idle callbacks: one synchronizes with the server, the other,
 * RunNextStep, takes a step off the queue, runs it and posts the pair again. Because they run in
 * whichever loop is innermost, a modal loop gets its steps in the same way as the outer one. The
 * queue, the running process and the progress flag are globals, as is the DISPLAY variable, so two
 * Displays at once would share them.
 */
#include "tests/support/Display.h"

#include "platform/Application.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <thread>
#include <utility>
#include <xcb/xcb.h>

using platform::Application;
using platform::RunLoop;

namespace test
{
namespace
{

using Clock = std::chrono::steady_clock;
constexpr std::chrono::seconds kPatience(30);
// On a busy machine a faked key may stay down for long enough to repeat.
constexpr char kNoKeyRepeat[] = "-r";
// Without mouse bindings Openbox does not intercept clicks. Otherwise the pointer is frozen until it passes a press on,
// and if the button is down again by then, the server makes one click of the two.
constexpr char kOpenboxSettings[] = R"(<openbox_config xmlns="http://openbox.org/3.4/rc"><mouse/></openbox_config>)";

std::deque<std::function<void()>> g_Steps;
// What RunWhilePumping has started, until a step has waited for it.
const Process* g_pRunning = nullptr;
// Tells a test that is slow, on a busy machine, from one that hangs.
std::atomic<bool> g_bProgressed = false;

// So that a test which crashes leaves nothing running.
Command Mortal(Command command)
{
    // setpriv replaces itself with the command, so the process id stays that of the command and
    // signals reach it directly. The kernel sends TERM when the thread that started it ends, not
    // just the whole process.
    command.insert(command.begin(), {"setpriv", "--pdeathsig", "TERM"});
    return command;
}

void Await(Process& process, const std::function<bool()>& isReady)
{
    // The wait also ends when the process does, so the condition is asked again to tell the two
    // apart.
    if (WaitUntil([&] { return isReady() || process.HasEnded(); }) && isReady())
        return;
    process.Signal(SIGKILL);
    throw std::runtime_error("the display did not start: " + process.Wait().err);
}

// Works over a connection of its own, before the platform connects, so that the platform finds the
// resolution already set. A scale of 2 writes "Xft.dpi:" with 192.
void PrepareServer(int scale, int width, int height)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(connection))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const std::string resources = "Xft.dpi:\t" + std::to_string(96 * scale) + "\n";
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            resources.size(), resources.data());
        xcb_warp_pointer(connection, XCB_NONE, root, 0, 0, 0, 0, width - 1, height - 1);
        // Requests are only buffered until now. The reply to this last one, whose content does not
        // matter, shows that the server has handled those before it.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    // xcb_connect gives an object even when it fails, and that has to be released too.
    xcb_disconnect(connection);
}

bool AreWindowsOnScreen()
{
    const std::vector<int> numbers = platform::Window::GetVisibleNumbers();
    return std::all_of(numbers.begin(), numbers.end(), [](int number) {
        const platform::Window* window = platform::Window::FromNumber(number);
        const platform::Window* parent = window->GetParent();
        // The server says nothing of a child that lies outside its parent.
        return window->IsOnScreen() || window->IsMiniaturized() ||
               (parent && window->GetFrame().Intersection(parent->GetFrame()).IsEmpty());
    });
}

void AwaitIdleLoop();

void RunNextStep()
{
    // With no step left nothing is posted again, and the clock runs, so that timers can still end
    // a modal loop.
    if (g_Steps.empty())
    {
        RunLoop::FreezeClock(false);
        return;
    }
    // The input that opened this loop may have a button or a key yet to release.
    if (const Process* running = std::exchange(g_pRunning, nullptr))
    {
        EXPECT_TRUE(WaitUntil([running] { return running->HasEnded(); }));
        return AwaitIdleLoop();
    }
    Settle();
    // Settling runs the loop, which may have come here again and used up the steps.
    if (g_Steps.empty())
        return;
    // Taken off the queue before it runs, because the step may itself enter a modal loop, where
    // the next step must be at the front.
    const std::function<void()> step = std::move(g_Steps.front());
    g_Steps.pop_front();
    step();
    AwaitIdleLoop();
}

// The first round lets the loop itself take what the server has yet to report.
void AwaitIdleLoop()
{
    g_bProgressed = true;
    RunLoop::FreezeClock(true);
    // Whatever was posted before is dropped, so that repeated calls leave one pair of callbacks
    // and not several. The address of g_Steps serves as their key.
    RunLoop::Cancel(&g_Steps);
    RunLoop::PostWhenIdle(Application::Synchronize, &g_Steps);
    RunLoop::PostWhenIdle(RunNextStep, &g_Steps);
}

} // namespace

class Display::Watchdog
{
public:
    ~Watchdog()
    {
        m_Done.set_value();
        m_Thread.join();
    }

private:
    static void Watch(const std::future<void>& done)
    {
        do
        {
            // Each period of 60 seconds needs a sign of progress, and reading the flag clears it.
            // If the last sign comes one second into a period, that period still passes and the
            // next one fails, 119 seconds after the sign.
            if (done.wait_for(2 * kPatience) == std::future_status::ready)
                return;
        } while (g_bProgressed.exchange(false));
        ADD_FAILURE() << "the test hangs in a loop";
        // Settle and PumpUntil look at this flag and give up. It is set from the watchdog's
        // thread.
        RunLoop::SetQuitting(true);
    }

    // Must stay above m_Thread, whose initializer takes the future from it.
    std::promise<void> m_Done;
    std::thread m_Thread{Watch, m_Done.get_future()};
};

// Throws when the display was made without a window manager.
Display::PausedWindowManager::PausedWindowManager(const Display& display) : m_Process(display.m_WindowManager.value())
{
    m_Process.Signal(SIGSTOP);
    siginfo_t info = {};
    // The signal only asks for the stop. Without this wait Openbox might still handle the first
    // requests of the scope.
    waitid(P_PID, m_Process.Id(), &info, WSTOPPED);
}

Display::PausedWindowManager::~PausedWindowManager()
{
    m_Process.Signal(SIGCONT);
}

Display::Display(DisplayOptions options)
    : m_Server(Mortal({"Xvfb", "-displayfd", "1", "-screen", "0",
                       std::to_string(options.width ? options.width : kWidth) + "x" +
                           std::to_string(options.height ? options.height : kHeight) + "x24",
                       "-nolisten", "tcp", "-nolisten", "unix", "-noreset", kNoKeyRepeat, "-extension", "GLX"}))
{
    // The server writes its display number and a newline once it is ready. Waiting for the newline
    // keeps a half-read "12" from passing as display 1.
    Await(m_Server, [this] { return m_Server.Output().ends_with('\n'); });
    setenv("DISPLAY", (":" + std::to_string(std::stoi(m_Server.Output()))).c_str(), 1);
    PrepareServer(options.scale, options.width ? options.width : kWidth, options.height ? options.height : kHeight);
    if (options.windowManager)
        StartWindowManager();
    if (!Application::Connect())
        throw std::runtime_error("cannot connect to the display");
    m_pWatchdog = std::make_unique<Watchdog>();
    AwaitIdleLoop();
}

void Display::StartWindowManager()
{
    // The first faked key changes the server's keyboard, upon which Openbox is without its shortcuts for a moment.
    Output({"xdotool", "key", "shift"});
    const std::string ready = m_Folder / "ready", settings = m_Folder / "openbox.xml";
    WriteFile(settings, kOpenboxSettings);
    m_WindowManager.emplace(
        Mortal({"openbox", "--sm-disable", "--config-file", settings, "--startup", "touch " + ready}));
    // Openbox runs the startup command itself, so the file shows that it is up.
    Await(*m_WindowManager, [&] { return Exists(ready); });
}

Display::~Display()
{
    EXPECT_EQ(g_Steps.size(), 0u) << "steps were left over";
    g_Steps.clear();
    g_pRunning = nullptr;
    // The watchdog goes before the quitting flag is reset, or it could set the flag again for the
    // next Display. The callbacks are cancelled before the platform disconnects, as one of them
    // talks to the server.
    m_pWatchdog.reset();
    RunLoop::Cancel(&g_Steps);
    RunLoop::FreezeClock(false);
    RunLoop::SetQuitting(false);
    Application::Disconnect();
    unsetenv("DISPLAY");
}

void Settle()
{
    AwaitIdleLoop();
    for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline && !RunLoop::IsQuitting();)
    {
        if (RunLoop::RunOnce(0))
            continue;
        // An empty loop does not prove that the server has nothing more to say. Only when a
        // synchronization brings nothing new either are the windows looked at.
        Application::Synchronize();
        if (RunLoop::RunOnce(0))
            continue;
        if (AreWindowsOnScreen())
            return;
        RunLoop::RunOnce(5);
    }
    // Only running out of time fails here. A loop that is quitting also ends up on this line, and
    // passes.
    EXPECT_TRUE(RunLoop::IsQuitting()) << "the windows do not come to rest";
}

bool PumpUntil(const std::function<bool()>& condition)
{
    AwaitIdleLoop();
    const auto deadline = Clock::now() + kPatience;
    bool holds = condition();
    for (; !holds && Clock::now() < deadline && !RunLoop::IsQuitting(); holds = condition())
    {
        // Repeated in each turn, because anything that calls AwaitIdleLoop meanwhile stops the
        // clock again.
        RunLoop::FreezeClock(false);
        RunLoop::RunOnce(2);
    }
    RunLoop::FreezeClock(true);
    return holds;
}

void AdvanceClock(int milliseconds)
{
    constexpr int kMostSteps = 500;
    // 60000 milliseconds go in 500 steps of 120, while 12 go as 5, 5 and 2. The loop is emptied
    // after each step, so what a timer sets off is done before time moves on.
    const int step = std::max(milliseconds / kMostSteps, 5);
    Settle();
    for (int left = milliseconds; left > 0; left -= step)
    {
        RunLoop::AdvanceClock(std::min(left, step));
        while (RunLoop::RunOnce(0))
            continue;
    }
    Settle();
}

void Later(std::function<void()> step)
{
    g_Steps.push_back(std::move(step));
    // Posted now, since the test may enter its modal loop next without settling first.
    AwaitIdleLoop();
}

void AskToMaximize(uint32_t window)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto atom = [&](std::string_view name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, false, name.size(), name.data()), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return atom;
    };
    if (!xcb_connection_has_error(connection))
    {
        constexpr uint32_t kAdd = 1, kFromPager = 2;
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("_NET_WM_STATE");
        event.data.data32[0] = kAdd;
        event.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        event.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        event.data.data32[3] = kFromPager;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // The event goes to the root window with these masks because that is where a window
        // manager listens for such requests.
        xcb_send_event(connection, false, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        // Shows that the server has passed the message on, not that the window manager has acted
        // on it.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    // Read before disconnecting, which frees the connection.
    const bool failed = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (failed)
        throw std::runtime_error("the display is gone");
}

std::string RunWhilePumping(const Command& command, std::string_view input)
{
    Settle();
    Process process(command, input);
    // The command's input may open a modal loop inside RunOnce, which holds up the loop below.
    // RunNextStep then waits for the process through this pointer, which is cleared before the
    // process goes out of scope.
    g_pRunning = &process;
    for (const auto deadline = Clock::now() + kPatience; !process.HasEnded(); RunLoop::RunOnce(2))
    {
        if (Clock::now() > deadline)
            process.Signal(SIGKILL);
    }
    g_pRunning = nullptr;
    Outcome outcome = process.Wait();
    if (outcome.status != 0)
        throw std::runtime_error(command[0] + " ended with " + std::to_string(outcome.status) + ": " + outcome.err);
    Settle();
    return std::move(outcome.out);
}

std::string Xdotool(const std::string& arguments)
{
    // Splits at white space and knows no quoting, so no single argument can contain a space.
    std::istringstream words("xdotool " + arguments);
    return RunWhilePumping(Command(std::istream_iterator<std::string>(words), {}));
}

} // namespace test
