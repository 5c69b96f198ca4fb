#include "ui/report/KXInPlaceFindReportCtrl.h"

#include "core/app/HostHelpers.h"
#include "core/services/Services.h"
#include "ui/report/KXInPlaceFindToolbarWnd.h"

namespace
{

KXString GetStatusText(int matches, bool wrapped, bool backwards)
{
    if (matches == 0)
        return TranslateString(L"No matches found");
    if (wrapped && backwards)
        return TranslateString(L"Reached top of list, continued from bottom");
    if (wrapped)
        return TranslateString(L"Reached end of list, continued from top");
    if (matches > 1)
        return KXFormatString(TranslateString(L"Found %s"), GetNumberWithLabel(matches, L"match", L"es"));
    return {};
}

} // namespace

KXInPlaceFindToolbarWnd* KXInPlaceFindReportCtrl::GetInPlaceFindToolbar() const
{
    return m_wndFindToolbar.Get();
}

void KXInPlaceFindReportCtrl::InPlaceFind(bool show)
{
    if (show && m_bFindShown)
        return InternalUpdateInPlaceFind(FIND_NEXT);

    // Taking the focus may select an item, so it is not left to the layout that removes the bar.
    const KXWndDeleteProbe probe(this);
    if (m_wndFindToolbar && m_wndFindToolbar->GetHasFocus(/*orDescendant=*/true, /*onlyIfActive=*/false))
        SetFocus();
    if (probe.GetDeleted())
        return;

    m_bFindShown = show;
    LayoutReportControl(/*force=*/true);
    if (probe.Survived() && m_wndFindToolbar)
        m_wndFindToolbar->FocusSearchBox();
}

bool KXInPlaceFindReportCtrl::LayoutChildControls(CLayoutHelper& layout)
{
    if (!m_bFindShown)
    {
        RemoveControl(m_wndFindToolbar, /*destroy=*/true);
        return true;
    }
    if (!m_wndFindToolbar && IsWindow())
    {
        m_wndFindToolbar = AddControl(new KXInPlaceFindToolbarWnd(this), /*owned=*/true);
        m_wndFindToolbar->Create(this);
    }
    LayoutControlBottom(m_wndFindToolbar, layout, 0);
    return true;
}

bool KXInPlaceFindReportCtrl::InPlaceFindStart(const KXString& text, KXStringArray& terms)
{
    terms.InitFromList(text, L" ");
    terms.RemoveIf([](const KXString& term) { return term.IsEmpty(); });
    return true;
}

bool KXInPlaceFindReportCtrl::InPlaceFindItemMatches(KXReportCtrlItem* item, const KXString& text)
{
    return GetItemMatchesTypedNavigation(text, item);
}

KXReportCtrlItem* KXInPlaceFindReportCtrl::GetNextInPlaceFindItem(KXReportCtrlItem* item, EInPlaceFindModes mode,
                                                                  bool& wrapped)
{
    const bool backwards = mode == FIND_PREVIOUS;
    item = backwards ? GetPreviousItem(item, /*includeCollapsed=*/true) : GetNextItem(item, /*includeCollapsed=*/true);
    if (item && item != GetInternalRootItem())
        return item;
    if (mode == FIND_ALL || std::exchange(wrapped, true))
        return nullptr;
    return backwards ? GetLastItem(/*includeCollapsed=*/true) : GetRootItem();
}

KXReportCtrlItemArray KXInPlaceFindReportCtrl::FindMatches(EInPlaceFindModes mode, bool& wrapped)
{
    // Typing on keeps the present match for as long as it matches.
    KXReportCtrlItem* start = mode == FIND_ALL ? nullptr : GetFirstSelectedItem();
    if (start && mode != FIND_TEXT_CHANGED)
        start = GetNextInPlaceFindItem(start, mode, wrapped);
    if (!start)
        start = mode == FIND_PREVIOUS ? GetLastItem(/*includeCollapsed=*/true) : GetRootItem();

    KXReportCtrlItemArray matches;
    InPlaceFindStart(m_strFindText, m_aryFindTerms);
    for (KXReportCtrlItem* item = start; item;)
    {
        if (InPlaceFindItemMatches(item, m_strFindText))
            matches.Add(item);
        if (mode != FIND_ALL && !matches.IsEmpty())
            break;
        item = GetNextInPlaceFindItem(item, mode, wrapped);
        if (item == start)
            break;
    }
    InPlaceFindFinish();
    return matches;
}

void KXInPlaceFindReportCtrl::RevealMatch(KXReportCtrlItem* item)
{
    const CProbe probe(this);
    // A match that is out of view goes to the top or, as far as there is room, its parent does.
    if (!GetItemVisible(item))
    {
        const bool nested = !GetItemIsAtRoot(item);
        EnsureVisible(nested ? item->GetParent() : item, /*includeNext=*/false, ENSURE_TOP_LEFT, /*animate=*/true);
        if (!nested)
            return;
    }
    if (probe.Survived())
        EnsureVisible(item, /*includeNext=*/true, ENSURE_MINIMAL, /*animate=*/true);
}

void KXInPlaceFindReportCtrl::InternalUpdateInPlaceFind(EInPlaceFindModes mode)
{
    m_aryFindTerms.RemoveAll();
    bool wrapped = false;
    const bool searching = !m_strFindText.IsEmpty();
    const KXReportCtrlItemArray matches = searching ? FindMatches(mode, wrapped) : KXReportCtrlItemArray();

    const CProbe probe(this);
    Select(matches, /*add=*/false, SWITCH_ON, /*ensureVisible=*/false);
    if (!matches.IsEmpty() && probe.Survived(matches[0]))
        RevealMatch(matches[0]);
    if (!probe.Survived())
        return;

    if (m_wndFindToolbar)
        m_wndFindToolbar->SetStatus(searching ? GetStatusText(matches.GetCount(), wrapped, mode == FIND_PREVIOUS)
                                              : KXString());
    Redraw();
}
