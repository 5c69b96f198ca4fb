#pragma once

#include "core/services/Geometry.h"
#include "core/threads/KXLock.h"

class KXMenuManager;

// What all windows of the module share. Get and the lock are for any thread, the rest for the main thread.
class KXUIGlobals
{
public:
    static KXUIGlobals* Get();

    // A length in pixels of the display, by the UI service's scaler. Mode 0 is for design lengths.
    static int GetScaled(int value, int mode = 0);
    static KXSize GetScaled(KXSize size, int mode = 0);
    static KXRect GetScaled(const KXRect& rect, int mode = 0);

    // Guards the delete-probe list of every window.
    KXLock m_Lock;
    // Of the left button, on the screen.
    KXPoint m_ptLastPress{-1, -1};
    // The number of live menu managers.
    int m_nMenuDepth = 0;
    KXMenuManager* m_pCurrentMenuManager = nullptr;
    KXPoint m_ptLastMenuMouse;
};
