#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

#include "ui/window/KXUIGlobals.h"

int KXFixedSizeOkCancelPopupWnd::GetFixedWidth() const
{
    constexpr int kStandardWidth = 400;
    return KXUIGlobals::GetScaled(kStandardWidth);
}

void KXFixedSizeOkCancelPopupWnd::OnInitialize()
{
    KXOkCancelPopupWnd::OnInitialize();
    KXControlsWndFixedSizeLayout layout(*this, GetFixedWidth(), /*bare=*/false);
    OnInitializeFixedSize(layout);
}
