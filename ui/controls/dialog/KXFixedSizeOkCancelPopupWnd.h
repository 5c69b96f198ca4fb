#pragma once

#include "ui/controls/dialog/KXOkCancelPopupWnd.h"

// A dialog whose page has a fixed width and is as high as what a derived class lays out on it.
class KXFixedSizeOkCancelPopupWnd : public KXOkCancelPopupWnd
{
public:
    KX_WINDOW_CLASS(KXFixedSizeOkCancelPopupWnd, KXOkCancelPopupWnd)

    // Adds the controls and places them from the top. Called once for each showing.
    virtual void OnInitializeFixedSize(CLayoutHelper& layout) = 0;
    // In pixels of the display.
    virtual int GetFixedWidth() const;

    void OnInitialize() override;
};
