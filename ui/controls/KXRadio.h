#pragma once

#include "ui/controls/KXButtonBase.h"

// One choice of a KXRadioArray. Up and Down move the selection through the group.
class KXRadio : public KXButtonBase
{
public:
    KX_WINDOW_CLASS(KXRadio, KXButtonBase)

    // The group may be null.
    explicit KXRadio(KXRadioArray* group) : m_pGroup(group) {}

    int GetCheck() const { return m_nCheck; }
    // Checking unchecks the rest of the group and, with `fire`, fires EVENT_CLICK. Unchecking never fires.
    void SetCheck(int check, bool fire);
    // A line from the caption to the right edge.
    void SetSeparatorLine(bool show);
    // The button and its caption, as last drawn.
    virtual KXRect GetHitRectangle() const { return m_rcHit; }

    void ProcessClick() override;
    bool GetWantsSpecialKey(int key) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

private:
    void MoveSelection(int step);

    KXRadioArray* m_pGroup;
    int m_nCheck = 0;
    KXRect m_rcHit;
    bool m_bSeparatorLine = false;
};
