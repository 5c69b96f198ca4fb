#pragma once

#include "core/services/IKXUI.h"

// The parts of the host's UI service; null when it is absent.
IKXWindowRegistry* GetWindowRegistry();
IKXMessagePump* GetMessagePump();

// By the host's scaler. Without one everything is empty.
KXRect RectFromPlatform(const CGRect& rect, ECoordinateModes mode);
KXPoint PointFromPlatform(const CGPoint& point, ECoordinateModes mode);
CGRect RectToPlatform(const KXRect& rect, ECoordinateModes mode);
CGPoint PointToPlatform(const KXPoint& point, ECoordinateModes mode);
