#include "ui/report/KXInPlaceFindToolbarWnd.h"

#include "core/services/Services.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXEditCtrl.h"
#include "ui/report/KXInPlaceFindReportCtrl.h"
#include "ui/window/CGDIBuffer.h"
#include "ui/window/KXSkinningHelpers.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr int kMargin = 4;
// With its label.
constexpr int kSearchBoxWidth = 220;

} // namespace

KXTypedWndPtr<KXButton> KXInPlaceFindToolbarWnd::AddBoundButton(const wchar_t* text, KXCallbackFunction handler)
{
    KXTypedWndPtr<KXButton> button = AddButton(TranslateString(text));
    button->AddCallbackControlEvent(this, EVENT_CLICK, handler);
    return button;
}

void KXInPlaceFindToolbarWnd::OnInitialize()
{
    KXControlWnd::OnInitialize();
    m_wndClose = AddBoundButton(L"Close", &KXInPlaceFindToolbarWnd::OnButtonClickClose);
    m_wndSearch = _L(AddEdit(m_pOwner->GetInPlaceFindText()), TranslateString(L"Find:"), LABEL_LEFT_OWN_WIDTH);
    m_wndSearch->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &KXInPlaceFindToolbarWnd::OnSearchChanged);
    m_wndNext = AddBoundButton(L"Find Next (F3)", &KXInPlaceFindToolbarWnd::OnButtonClickNext);
    m_wndPrevious = AddBoundButton(L"Find Previous", &KXInPlaceFindToolbarWnd::OnButtonClickPrevious);
    m_wndAll = AddBoundButton(L"Find All", &KXInPlaceFindToolbarWnd::OnButtonClickAll);
    m_wndStatus = AddStatic({});
    m_wndStatus->SetTextFormat(TEXT_VCENTER);
    m_wndStatus->SetLineCount(1);
}

KXSize KXInPlaceFindToolbarWnd::GetIdealSize(KXWndIdealSizeInfo*)
{
    return {-1, std::max(GetEditHeight(), GetButtonHeight()) + 2 * kMargin};
}

void KXInPlaceFindToolbarWnd::OnLayout(CLayoutHelper& layout)
{
    KXControlWnd::OnLayout(layout);
    layout.CropAll(kMargin);
    LayoutControlLeft(m_wndClose, layout);
    LayoutControl(m_wndSearch,
                  layout.LayoutLeft(KXUIGlobals::GetScaled(kSearchBoxWidth), CLayoutHelper::kAll, GetBorderWidth()));
    LayoutControlLeft(m_wndNext, layout);
    LayoutControlLeft(m_wndPrevious, layout);
    LayoutControlLeft(m_wndAll, layout);
    LayoutControlRemaining(m_wndStatus, layout);
}

bool KXInPlaceFindToolbarWnd::OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse)
{
    if (IKXSkinItem* background = KXSkinningHelpers::GetValidItem(L"List", L"InPlaceFindToolbar"))
        background->Draw(buffer->GetImage(), rect);
    return KXControlWnd::OnDraw(buffer, rect, mouse);
}

void KXInPlaceFindToolbarWnd::FocusSearchBox()
{
    m_wndSearch->SetFocus();
}

KXString KXInPlaceFindToolbarWnd::GetStatus() const
{
    return m_wndStatus->GetWindowText();
}

void KXInPlaceFindToolbarWnd::SetStatus(const KXString& text)
{
    m_wndStatus->SetWindowText(text);
}

void KXInPlaceFindToolbarWnd::OnButtonClickClose()
{
    m_pOwner->InPlaceFind(/*show=*/false);
}

void KXInPlaceFindToolbarWnd::OnButtonClickNext()
{
    m_pOwner->InternalUpdateInPlaceFind(KXInPlaceFindReportCtrl::FIND_NEXT);
}

void KXInPlaceFindToolbarWnd::OnButtonClickPrevious()
{
    m_pOwner->InternalUpdateInPlaceFind(KXInPlaceFindReportCtrl::FIND_PREVIOUS);
}

void KXInPlaceFindToolbarWnd::OnButtonClickAll()
{
    m_pOwner->InternalUpdateInPlaceFind(KXInPlaceFindReportCtrl::FIND_ALL);
}

void KXInPlaceFindToolbarWnd::OnSearchChanged()
{
    m_pOwner->SetInPlaceFindText(m_wndSearch->GetWindowText());
    m_pOwner->InternalUpdateInPlaceFind(KXInPlaceFindReportCtrl::FIND_TEXT_CHANGED);
}
