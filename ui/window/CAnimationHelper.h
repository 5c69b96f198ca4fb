#pragma once

#include "core/services/IKXImage.h"
#include "ui/window/KXWndPtr.h"

#include <memory>
#include <vector>

class CGDIBuffer;

// A picture that is fading out.
struct VAnimationHelperInfo
{
    // From 0 to 1, quickly at first.
    float GetAnimationPercentage() const;

    KXRect rect;
    std::unique_ptr<IKXImage> image;
    // By the clock of the run loop; 0 when finished.
    long long start = 0;
    int duration = 0;
};

// Cross-fades areas of one window: it lays their old pictures over the new one, ever more faintly.
class CAnimationHelper
{
public:
    CAnimationHelper(KXWndPtr window, int timerId);
    ~CAnimationHelper();

    // `rect` is in client coordinates; an animation of just that rectangle starts again. False on bad input.
    bool AnimateFromScreen(KXRect screenRect, KXRect rect, int durationMs);
    // Without `copy` the area is only repainted for that long.
    bool AnimateFromGDIBuffer(CGDIBuffer* buffer, KXRect rect, int durationMs, bool copy);

    bool RenderAnimation(CGDIBuffer* buffer);
    // False when the timer is not this helper's.
    bool ProcessAnimationTimer(unsigned int id);

private:
    bool GetCanAnimate(const KXRect& rect, int durationMs) const;
    bool AnimateInternal(std::unique_ptr<IKXImage> image, KXRect rect, int durationMs);

    KXWndPtr m_Window;
    unsigned int m_nTimerId;
    std::vector<VAnimationHelperInfo> m_aryAnimations;
};
