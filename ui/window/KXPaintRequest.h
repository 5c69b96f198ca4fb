#pragma once

#include "core/services/Geometry.h"
#include "core/services/KXHdc.h"

class IKXImage;

// What the first parameter of WM_KX_PAINT_REQUEST and WM_KX_HOST_PAINT_REQUEST points to.
struct KXPaintRequest
{
    // In the receiver's client coordinates.
    KXRect rect;
    // Painted into when there is no target.
    KXHdc context;
    IKXImage* target = nullptr;
    // Where the top left of the rectangle lands.
    KXPoint point;
};
