/*
 * Copies a window's rectangle and show state into a placement record, and moves a window to a
 * record's rectangle.
 */
#include "ui/window/KXWndPlacement.h"

#include "ui/window/KXWnd.h"

// Without a window the rectangle is empty and the show state 0, yet the answer is true.
bool KXWndPlacement::Get(KXWndPtr window, WINDOWPLACEMENT* placement)
{
    *placement = {};
    placement->length = sizeof *placement;
    placement->rcNormalPosition = KXWindowRect(window);
    if (window && window->GetMaximized())
        placement->showCmd = SW_SHOWMAXIMIZED;
    else if (window && window->GetMinimized())
        placement->showCmd = SW_SHOWMINIMIZED;
    return true;
}

bool KXWndPlacement::Set(KXWndPtr window, WINDOWPLACEMENT* placement)
{
    placement->length = sizeof *placement;
    if (window)
        window->SetWindowPos(placement->rcNormalPosition, 0);
    return true;
}
