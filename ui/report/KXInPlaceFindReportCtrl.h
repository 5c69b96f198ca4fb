#pragma once

#include "ui/report/KXTooltipReportCtrl.h"

class KXInPlaceFindToolbarWnd;

// Adds a find bar along the bottom, which selects the items that match what is typed into it.
class KXInPlaceFindReportCtrl : public KXTooltipReportCtrl
{
public:
    enum EInPlaceFindModes
    {
        FIND_TEXT_CHANGED = 0,
        FIND_NEXT = 1,
        FIND_PREVIOUS = 2,
        FIND_ALL = 3,
    };

    // Showing it again finds the next match.
    void InPlaceFind(bool show);
    bool GetInPlaceFindShown() const { return m_bFindShown; }
    // Null while it is not shown.
    KXInPlaceFindToolbarWnd* GetInPlaceFindToolbar() const;
    // The text and its words outlive the bar.
    const KXString& GetInPlaceFindText() const { return m_strFindText; }
    void SetInPlaceFindText(const KXString& text) { m_strFindText = text; }
    const KXStringArray& GetInPlaceFindTerms() const { return m_aryFindTerms; }

    void InternalUpdateInPlaceFind(EInPlaceFindModes mode);
    // Goes round the end of the list once, except for FIND_ALL.
    KXReportCtrlItem* GetNextInPlaceFindItem(KXReportCtrlItem* item, EInPlaceFindModes mode, bool& wrapped);

    virtual bool InPlaceFindStart(const KXString& text, KXStringArray& terms);
    virtual bool InPlaceFindItemMatches(KXReportCtrlItem* item, const KXString& text);
    virtual bool InPlaceFindFinish() { return true; }

    bool LayoutChildControls(CLayoutHelper& layout) override;

private:
    KXReportCtrlItemArray FindMatches(EInPlaceFindModes mode, bool& wrapped);
    void RevealMatch(KXReportCtrlItem* item);

    bool m_bFindShown = false;
    KXString m_strFindText;
    KXTypedWndPtr<KXInPlaceFindToolbarWnd> m_wndFindToolbar;
    KXStringArray m_aryFindTerms;
};
