/*
 * Passes platform events on to the windows. The object is the application's event filter from its
 * construction to its destruction. FilterEvent fills the message of a waiting pump, brings the
 * focus up to date, and then offers keys to the focused window and its parents or delivers
 * application-defined events by window number.
 */
#include "host/tools/ui/UIService.h"

#include "core/app/CProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/Screen.h"
#include "ui/window/KXWnd.h"
#include "ui/window/mac/KXMsg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

UIService::UIService()
{
    platform::Application::SetEventFilter(this);
}

UIService::~UIService()
{
    platform::Application::SetEventFilter(nullptr);
}

void UIService::Quit()
{
    platform::RunLoop::SetQuitting(true);
}

bool UIService::PumpMessage(KXMsg& message)
{
    message.SetEvent(nullptr);
    m_pAwaitedMessage = &message;
    const bool running = platform::RunLoop::RunOnce();
    // The message belongs to the caller, so no pointer to it may stay behind when no event came.
    m_pAwaitedMessage = nullptr;
    return running;
}

double UIService::GetScale()
{
    return platform::Screen::GetScale();
}

int UIService::Scale(int value, int mode)
{
    if (mode != kScaleDesign && mode != kScaleIdealSize)
        return value;
    // Clamped while still wide, as the product may not fit an int. 13 at scale 1.5 is 19.5 and
    // becomes 20.
    return static_cast<int>(std::clamp<long long>(std::llround(value * GetScale()), INT_MIN, INT_MAX));
}

KXRect UIService::RectFromPlatform(const CGRect& rect, ECoordinateModes)
{
    return {rect.x, rect.y, rect.Right(), rect.Bottom()};
}

CGRect UIService::RectToPlatform(const KXRect& rect, ECoordinateModes)
{
    return CGRect::FromEdges(rect.left, rect.top, rect.right, rect.bottom);
}

bool UIService::FilterEvent(const platform::Event& event)
{
    // Taking the pointer away means that a later event in the same run does not replace the first.
    if (KXMsg* message = std::exchange(m_pAwaitedMessage, nullptr))
        message->SetEvent(&event);
    // Must precede OfferKey, which starts from the focus.
    m_Focus.FollowKeyWindow();

    if (event.type == platform::EventType::KeyDown)
    {
        RecordScreenSaver();
        return OfferKey(event);
    }
    if (event.type != platform::EventType::ApplicationDefined)
        return false;
    if (KXWnd* window = m_Registry.GetWindowFromNumber(event.windowNumber))
        window->OnWindowProc(event.subtype, event.data1, event.data2);
    // Consumed even if the window is no longer registered.
    return true;
}

// The key that ends a screen saver must not press a button, so the windows learn how long ago it ran before each key.
void UIService::RecordScreenSaver()
{
    const std::optional<int64_t> since = platform::Screen::GetTimeSinceScreenSaver();
    if (CProcessInfo* process = since ? GetProcessInfo() : nullptr)
        process->SetScreenSaverLastActiveMS(static_cast<uint64_t>(*since));
}

// A key whose handler destroyed a window on the way counts as consumed.
bool UIService::OfferKey(const platform::Event& event)
{
    KXMsg message(event);
    for (KXWndPtr window = m_Focus.GetFocus(/*onlyIfActive=*/false); window.IsWindow(); window = window->GetParent())
    {
        if (window->GetEvents()->PreTranslateMessage(&message) || !window.IsWindow())
            return true;
        // The popup itself has seen the key, but its parents do not.
        if (window->IsPopup())
            break;
    }
    return false;
}
