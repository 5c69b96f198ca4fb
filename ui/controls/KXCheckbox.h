#pragma once

#include "ui/controls/KXButtonBase.h"

// A box and its caption. Only those two take the mouse, and only once they have been drawn.
class KXCheckbox : public KXButtonBase
{
public:
    KX_WINDOW_CLASS(KXCheckbox, KXButtonBase)

    static constexpr int kUnchecked = 0;
    static constexpr int kChecked = 1;
    static constexpr int kIndeterminate = 2;

    // Read through this, so that nothing can change the state past SetCheck and its event.
    int GetCheck() const { return m_nCheck; }
    // Every change fires EVENT_CLICK.
    void SetCheck(int check);

    void ProcessClick() override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool GetPtInItem(KXPoint point, EInteractiveModes mode) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

private:
    int m_nCheck = kUnchecked;
    KXRect m_rcHit;
};
