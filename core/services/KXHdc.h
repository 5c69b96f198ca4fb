#pragma once

#include "platform/Geometry.h"
#include "platform/Surface.h"

// A rectangle and a point of the platform: device pixels with a top-left origin, so nothing is flipped.
using CGRect = platform::Rect;
using CGPoint = platform::Point;

// A destination for drawing. A window's is good only during the paint that handed it out: it keeps the pixels of the
// last paint, and the dirty area of it goes to the screen afterwards.
struct KXHdc
{
    // Null stands for no screen context.
    platform::Surface* m_pContext = nullptr;
    // The window's content, (0, 0, width, height).
    CGRect m_rectContent;
};
