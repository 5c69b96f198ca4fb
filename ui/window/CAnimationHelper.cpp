/*
 * Fades old pictures out over areas of a window by means of one shared timer. The Animate methods
 * store a picture with its rectangle and start time; each tick of ProcessAnimationTimer requests a
 * repaint of those areas, and RenderAnimation then lays the pictures over what has been painted.
 * It therefore has to be called after the new content is in the buffer.
 */
#include "ui/window/CAnimationHelper.h"

#include "core/services/Services.h"
#include "platform/RunLoop.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXWnd.h"

#include <algorithm>
#include <cmath>

using platform::RunLoop;

namespace
{

constexpr int kFrameMs = 30;

} // namespace

float VAnimationHelperInfo::GetAnimationPercentage() const
{
    if (start == 0)
        return 1;
    // The square root makes the start quick: after 100 of 400 ms the result is already 0.5. The
    // lower bound of 1 keeps a duration of 0 from dividing by zero.
    return std::min(1.0f, std::sqrt(static_cast<float>(RunLoop::Now() - start) / std::max(duration, 1)));
}

CAnimationHelper::CAnimationHelper(KXWndPtr window, int timerId) : m_Window(window), m_nTimerId(timerId) {}

CAnimationHelper::~CAnimationHelper()
{
    // The window may have been destroyed before this helper.
    if (m_Window.IsWindow())
        m_Window->KillTimer(m_nTimerId);
}

bool CAnimationHelper::GetCanAnimate(const KXRect& rect, int durationMs) const
{
    return m_Window.IsWindow() && !rect.IsEmpty() && durationMs > 0;
}

bool CAnimationHelper::AnimateFromScreen(KXRect screenRect, KXRect rect, int durationMs)
{
    if (!GetCanAnimate(rect, durationMs))
        return false;
    std::unique_ptr<IKXImage> picture(CreateKXImage());
    if (picture)
        picture->CaptureScreen(screenRect);
    // Without a picture the animation still runs, but it only repaints the area.
    return AnimateInternal(std::move(picture), rect, durationMs);
}

bool CAnimationHelper::AnimateFromGDIBuffer(CGDIBuffer* buffer, KXRect rect, int durationMs, bool copy)
{
    if (!GetCanAnimate(rect, durationMs) || !buffer || !buffer->IsValid())
        return false;
    std::unique_ptr<IKXImage> picture(copy ? CreateKXImage() : nullptr);
    if (picture && picture->CreateSurface(rect.Width(), rect.Height()))
        CopyImageArea(buffer->GetImage(), picture.get(), picture->GetRect(), rect);
    return AnimateInternal(std::move(picture), rect, durationMs);
}

bool CAnimationHelper::AnimateInternal(std::unique_ptr<IKXImage> image, KXRect rect, int durationMs)
{
    // Replacing the entry of an equal rectangle keeps two pictures from fading over each other
    // there. Rectangles that merely overlap are kept side by side.
    const auto same = std::find_if(m_aryAnimations.begin(), m_aryAnimations.end(),
                                   [&](const VAnimationHelperInfo& animation) { return animation.rect == rect; });
    VAnimationHelperInfo& animation = same == m_aryAnimations.end() ? m_aryAnimations.emplace_back() : *same;
    animation = {rect, std::move(image), RunLoop::Now(), durationMs};
    m_Window->SetTimer(m_nTimerId, kFrameMs);
    return true;
}

bool CAnimationHelper::RenderAnimation(CGDIBuffer* buffer)
{
    for (const VAnimationHelperInfo& animation : m_aryAnimations)
    {
        if (!animation.image || !buffer->GetRectInvalidated(animation.rect))
            continue;
        // Opacity is the complement of the progress: at 0.5 the old picture is drawn at half of
        // kOpaque.
        animation.image->SetAlpha(static_cast<int>(kOpaque - kOpaque * animation.GetAnimationPercentage()));
        animation.image->Draw(buffer->GetImage(), animation.rect);
    }
    return true;
}

bool CAnimationHelper::ProcessAnimationTimer(unsigned int id)
{
    if (id != m_nTimerId)
        return false;
    if (!m_Window)
        return true;
    // Areas are redrawn before finished entries are removed, so an animation that ends on this
    // tick gets one last repaint, without its picture.
    for (const VAnimationHelperInfo& animation : m_aryAnimations)
        m_Window->Redraw(/*immediate=*/false, &animation.rect);
    std::erase_if(m_aryAnimations, [now = RunLoop::Now()](const VAnimationHelperInfo& animation) {
        return now >= animation.start + animation.duration;
    });
    if (m_aryAnimations.empty())
        m_Window->KillTimer(m_nTimerId);
    return true;
}
