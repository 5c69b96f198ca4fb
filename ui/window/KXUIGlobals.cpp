#include "ui/window/KXUIGlobals.h"

#include "core/services/IKXUI.h"
#include "core/services/Services.h"

namespace
{

// Needs no code to be built or destroyed, so windows that are static objects may use it at any time.
constinit KXUIGlobals g_UIGlobals;

} // namespace

KXUIGlobals* KXUIGlobals::Get()
{
    return &g_UIGlobals;
}

int KXUIGlobals::GetScaled(int value, int mode)
{
    IKXUI* ui = GetKXUI();
    IKXDisplayScaler* scaler = ui ? ui->GetDisplayScaler() : nullptr;
    return scaler ? scaler->Scale(value, mode) : value;
}

KXSize KXUIGlobals::GetScaled(KXSize size, int mode)
{
    return {GetScaled(size.cx, mode), GetScaled(size.cy, mode)};
}

KXRect KXUIGlobals::GetScaled(const KXRect& rect, int mode)
{
    return {GetScaled(rect.left, mode), GetScaled(rect.top, mode), GetScaled(rect.right, mode),
            GetScaled(rect.bottom, mode)};
}
