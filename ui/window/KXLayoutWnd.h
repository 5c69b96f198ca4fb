#pragma once

#include "ui/window/CLayoutHelper.h"
#include "ui/window/KXCoreWnd.h"

// Gives a window its layout pass, the operations that place children at their ideal size, and the standard metrics.
class KXLayoutWnd : public KXCoreWnd
{
public:
    KX_WINDOW_CLASS(KXLayoutWnd, KXCoreWnd)

    // What becomes of a control in a band that is larger, across, than its ideal size.
    enum class EOversizeModes
    {
        Stretch,
        Start,
        Center,
    };

    // As the gap after a control: one border width.
    static constexpr int kStandardGap = -1;

    static int GetBorderWidth(int count = 1);
    static int GetTextHeight(int lines = 1);
    static int GetEditHeight(int lines = 1);
    static int GetButtonHeight();

    int GetPositionCount() const override { return m_nPositionCount; }
    int GetLayoutCount() const override { return m_nLayoutCount; }
    bool GetNeedsLayout() const override { return m_bNeedsLayout; }
    void SetNeedsLayout() override { m_bNeedsLayout = true; }
    KXSize GetIdealSize(KXWndIdealSizeInfo*) override { return m_sizeIdeal; }

    // Unless forced, does nothing before the window is initialised and has had a size.
    void Layout(bool force = false);
    virtual bool GetAllowLayout() { return true; }

    virtual KXSize GetWindowSizeForPageSize(KXSize pageSize, bool addBorders, bool scale);
    // A layout of endless height for measuring a page; also raises the ideal width to hold it. `bare`: no borders.
    CLayoutHelper GetIdealSizeLayoutHelperFixedWidth(int width, bool bare);
    virtual int GetIdealControlHeight(const KXWndPtr& control, int width);
    virtual int GetIdealControlWidth(const KXWndPtr& control);

    // Placing a control shows it. An empty reference is skipped.
    virtual void LayoutControl(const KXWndPtr& control, KXRect rect, bool withAttached = true);
    virtual void LayoutAttachedControls(const KXWndPtr&, CLayoutHelper&) {}
    void LayoutControlRemaining(const KXWndPtr& control, CLayoutHelper& layout);
    void LayoutControlLeft(const KXWndPtr& control, CLayoutHelper& layout, int gap = kStandardGap,
                           EOversizeModes mode = EOversizeModes::Stretch);
    void LayoutControlRight(const KXWndPtr& control, CLayoutHelper& layout, int gap = kStandardGap,
                            EOversizeModes mode = EOversizeModes::Stretch);
    void LayoutControlTop(const KXWndPtr& control, CLayoutHelper& layout, int gap = kStandardGap,
                          EOversizeModes mode = EOversizeModes::Stretch);
    void LayoutControlBottom(const KXWndPtr& control, CLayoutHelper& layout, int gap = kStandardGap);

    // What GetIdealSize answers.
    KXSize m_sizeIdeal{-1, -1};

protected:
    int m_nPositionCount = 0;
    bool m_bForceLayoutOnPositioning = false;

private:
    void LayoutControlInColumn(const KXWndPtr& control, KXRect band, EOversizeModes mode);

    int m_nLayoutCount = 0;
    bool m_bNeedsLayout = false;
};
