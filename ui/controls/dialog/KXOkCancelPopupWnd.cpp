#include "ui/controls/dialog/KXOkCancelPopupWnd.h"

#include "core/services/Services.h"
#include "ui/controls/KXButton.h"
#include "ui/controls/KXStatic.h"
#include "ui/window/KXUIGlobals.h"

#include <algorithm>

namespace
{

constexpr int kDividerHeight = 2;

} // namespace

const KXTypedWndPtr<KXButton>& KXOkCancelPopupWnd::GetButton(EButtons id) const
{
    switch (id)
    {
    case BUTTON_CANCEL:
        return m_wndCancel;
    case BUTTON_HELP:
        return m_wndHelp;
    case BUTTON_LEFT:
        return m_wndLeft;
    case BUTTON_APPLY:
        return m_wndApply;
    default:
        return m_wndOK;
    }
}

KXTypedWndPtr<KXButton> KXOkCancelPopupWnd::AddRowButton(bool shown, void (KXOkCancelPopupWnd::*onClick)())
{
    if (!shown)
        return {};
    const KXTypedWndPtr<KXButton> button = AddButton({});
    button->AddCallbackControlEvent(this, EVENT_CLICK, onClick);
    return button;
}

void KXOkCancelPopupWnd::OnInitialize()
{
    KXPopupWnd::OnInitialize();
    m_wndOK = AddRowButton(GetShowOKButton(), &KXOkCancelPopupWnd::OnButtonClickOK);
    m_wndCancel = AddRowButton(GetShowCancelButton(), &KXOkCancelPopupWnd::OnButtonClickCancel);
    m_wndApply = AddRowButton(GetShowApplyButton(), &KXOkCancelPopupWnd::OnButtonClickApply);
    m_wndHelp = AddRowButton(GetShowHelpButton(), &KXOkCancelPopupWnd::OnButtonClickHelp);
    m_wndLeft = AddRowButton(GetShowLeftButton(), &KXOkCancelPopupWnd::OnButtonClickLeft);
    if (GetDrawDividingLine())
        m_wndDivider = AddDivider();
    UpdateButtonText();
    if (m_wndOK)
        m_wndOK->SetFocus();
}

void KXOkCancelPopupWnd::UpdateButtonText()
{
    const std::pair<EButtons, const wchar_t*> standardTexts[] = {{BUTTON_OK, m_bDoneMode ? L"Done" : L"OK"},
                                                                 {BUTTON_CANCEL, L"Cancel"},
                                                                 {BUTTON_APPLY, L"Apply"},
                                                                 {BUTTON_HELP, L"Help"},
                                                                 {BUTTON_LEFT, L"Left"}};
    for (const auto& [id, text] : standardTexts)
    {
        if (const KXTypedWndPtr<KXButton>& button = GetButton(id))
            button->SetWindowText(m_mapButtonTexts.Get(id, TranslateString(text)));
    }
}

KXSize KXOkCancelPopupWnd::GetRowButtonSize() const
{
    KXSize size;
    for (KXButton* button : {m_wndOK.Get(), m_wndCancel.Get(), m_wndHelp.Get()})
    {
        const KXSize ideal = button ? button->GetIdealSize(nullptr) : KXSize();
        size = {std::max(size.cx, ideal.cx), std::max(size.cy, ideal.cy)};
    }
    return size;
}

void KXOkCancelPopupWnd::OnLayout(CLayoutHelper& layout)
{
    KXPopupWnd::OnLayout(layout);
    layout.CropAll(GetBorderWidth());

    const KXSize buttonSize = GetRowButtonSize();
    CLayoutHelper strip = layout.GetBottom(buttonSize.cy, GetBorderWidth());
    if (m_wndBottomPanel)
    {
        HideBottomRow();
        LayoutControlRemaining(m_wndBottomPanel, strip);
        for (KXButton* button : {m_wndOK.Get(), m_wndCancel.Get(), m_wndApply.Get(), m_wndHelp.Get(), m_wndLeft.Get()})
        {
            if (button)
                button->HideWindow();
        }
    }
    else
    {
        LayoutBottomRow(strip, buttonSize);
    }

    if (m_wndDivider)
    {
        const KXRect line =
            layout.LayoutBottom(KXUIGlobals::GetScaled(kDividerHeight), CLayoutHelper::kAll, GetBorderWidth(),
                                /*center=*/false, /*consume=*/true, /*noClamp=*/true);
        m_wndDivider->SetWindowPos(line, 0);
    }
}

void KXOkCancelPopupWnd::LayoutBottomRow(CLayoutHelper& strip, KXSize buttonSize)
{
    const auto layoutRight = [&](KXButton* button) {
        if (button)
        {
            LayoutControl(button,
                          strip.LayoutRight(buttonSize.cx, CLayoutHelper::kAll, GetBorderWidth(), /*center=*/false,
                                            /*consume=*/true, /*noClamp=*/true));
        }
    };
    for (KXButton* button : {m_wndHelp.Get(), m_wndApply.Get(), m_wndCancel.Get()})
        layoutRight(button);
    // The left button has its place before OK, which takes what is left when the strip is short.
    LayoutControlLeft(m_wndLeft, strip);
    layoutRight(m_wndOK.Get());
    LayoutBottomRowLeft(strip, buttonSize);
}

KXSize KXOkCancelPopupWnd::GetWindowSizeForPageSize(KXSize pageSize, bool addBorders, bool scale)
{
    KXSize size = KXPopupWnd::GetWindowSizeForPageSize(pageSize, addBorders, scale);
    size.cy += GetBorderWidth() + GetButtonHeight();
    if (GetDrawDividingLine())
        size.cy += KXUIGlobals::GetScaled(kDividerHeight) + GetBorderWidth(2);
    return size;
}

long long KXOkCancelPopupWnd::WindowProc(unsigned message, long long wParam, long long lParam)
{
    if (message != WM_KX_OK && message != WM_KX_CANCEL)
        return KXPopupWnd::WindowProc(message, wParam, lParam);
    message == WM_KX_OK ? OnOK() : OnCancel();
    return 1;
}
