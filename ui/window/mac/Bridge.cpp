/*
 * Fetches the host's services on every call and keeps none of them; the four conversions differ
 * only in the scaler method that they pass to one shared template.
 */
#include "ui/window/mac/Bridge.h"

#include "core/services/Services.h"

namespace
{

// The method pointer determines both types. Without a UI service or a scaler the result is a
// value-initialized To and no error is raised, so callers can't tell that the conversion did not
// happen.
template <class To, class From>
To Convert(To (IKXDisplayScaler::*convert)(const From&, ECoordinateModes), const From& value, ECoordinateModes mode)
{
    IKXUI* ui = GetKXUI();
    IKXDisplayScaler* scaler = ui ? ui->GetDisplayScaler() : nullptr;
    return scaler ? (scaler->*convert)(value, mode) : To();
}

} // namespace

IKXWindowRegistry* GetWindowRegistry()
{
    IKXUI* ui = GetKXUI();
    return ui ? ui->GetWindowRegistry() : nullptr;
}

IKXMessagePump* GetMessagePump()
{
    IKXUI* ui = GetKXUI();
    return ui ? ui->GetMessagePump() : nullptr;
}

KXRect RectFromPlatform(const CGRect& rect, ECoordinateModes mode)
{
    return Convert(&IKXDisplayScaler::RectFromPlatform, rect, mode);
}

KXPoint PointFromPlatform(const CGPoint& point, ECoordinateModes mode)
{
    return Convert(&IKXDisplayScaler::PointFromPlatform, point, mode);
}

CGRect RectToPlatform(const KXRect& rect, ECoordinateModes mode)
{
    return Convert(&IKXDisplayScaler::RectToPlatform, rect, mode);
}

CGPoint PointToPlatform(const KXPoint& point, ECoordinateModes mode)
{
    return Convert(&IKXDisplayScaler::PointToPlatform, point, mode);
}
