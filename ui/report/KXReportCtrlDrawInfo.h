#pragma once

#include "ui/controls/KXScrollbar.h"

struct KXListReportCtrlItemCellDrawInfo;

// The colours and the look of one report control.
struct KXReportCtrlDrawInfo
{
    KXReportCtrlDrawInfo() { Empty(); }

    void Empty();
    void LoadColors();

    uint32_t GetRowBackColor(int row) const;
    uint32_t GetDimmedTextColor() const;
    // The cell may be null. A colour of its own wins.
    uint32_t GetTextColor(const KXListReportCtrlItemCellDrawInfo* cell, bool selected, bool hot, bool disabled) const;

    // Alternating rows, and lines between columns.
    bool m_bGridLines;
    // A row's image takes a square at its left, in place of the check box.
    bool m_bSquareRowImages;

    uint32_t m_nTextColor;
    uint32_t m_nSelectedTextColor;
    uint32_t m_nEmphasizedTextColor;
    uint32_t m_nEmphasizedSelectedTextColor;
    uint32_t m_nHotTextColor;
    uint32_t m_nSecondaryTextColor;
    uint32_t m_nBackColor;
    uint32_t m_nSelectedBackColor;
    uint32_t m_nUnfocusedBackColor;
    uint32_t m_nHotBackColor;
    uint32_t m_nAlternateBackColor;
    uint32_t m_nDisabledBackColor;
    uint32_t m_nGridColor;

    SCROLLBAR_MODES m_nHorizontalScrollbarMode;
    SCROLLBAR_MODES m_nVerticalScrollbarMode;
    KXString m_strSkinSection;
    KXString m_strSelectionItem;
};

// What every item is told about the paint in progress.
struct KXReportCtrlDrawItemsInfo
{
    // All items are drawn in one pass before any is drawn in the next.
    enum EPasses
    {
        PASS_BELOW,
        PASS_ITEM,
        PASS_ABOVE,
    };

    bool GetIsHot(const KXRect& clientRect) const { return m_bMouseTracking && clientRect.Contains(m_ptMouseClient); }

    EPasses m_nPass = PASS_BELOW;
    KXPoint m_ptMouseScreen;
    KXPoint m_ptMouseClient;
    bool m_bMouseTracking = false;
    bool m_bDisabled = false;
};
