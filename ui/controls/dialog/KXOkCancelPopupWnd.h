#pragma once

#include "core/containers/KXMap.h"
#include "ui/controls/dialog/KXPopupBottomButtonsWnd.h"
#include "ui/controls/dialog/KXPopupWnd.h"

// A dialog with a row of buttons below a divider. DoModal gives kResultOK or kResultCancel. Posting WM_KX_OK or
// WM_KX_CANCEL acts like the button.
class KXOkCancelPopupWnd : public KXPopupWnd
{
public:
    KX_WINDOW_CLASS(KXOkCancelPopupWnd, KXPopupWnd)

    enum EButtons : int
    {
        BUTTON_OK = 1,
        BUTTON_CANCEL = 2,
        BUTTON_HELP = 9,
        BUTTON_LEFT = 100,
        BUTTON_APPLY = 101,
    };

    // Empty for a button that is not shown.
    const KXTypedWndPtr<KXButton>& GetButton(EButtons id) const;
    void UpdateButtonText();

    virtual void LayoutBottomRow(CLayoutHelper& strip, KXSize buttonSize);
    virtual void HideBottomRow() {}
    // For further controls, in what the buttons leave of the strip.
    virtual void LayoutBottomRowLeft(CLayoutHelper& /*strip*/, KXSize /*buttonSize*/) {}

    virtual bool GetShowOKButton() const { return !m_bHideOK; }
    virtual bool GetShowCancelButton() const { return !m_bDoneMode; }
    virtual bool GetShowApplyButton() const { return false; }
    virtual bool GetShowHelpButton() const { return false; }
    virtual bool GetShowLeftButton() const { return false; }
    virtual bool GetDrawDividingLine() const { return true; }

    virtual void OnApply() {}
    virtual void OnHelp() {}
    virtual void OnLeft() {}
    virtual void OnButtonClickOK() { OnOK(); }
    virtual void OnButtonClickCancel() { OnCancel(); }
    virtual void OnButtonClickApply() { OnApply(); }
    virtual void OnButtonClickHelp() { OnHelp(); }
    virtual void OnButtonClickLeft() { OnLeft(); }

    void OnOK() override { EndModal(kResultOK); }
    void OnCancel() override { EndModal(kResultCancel); }
    void OnClose() override { m_bDoneMode ? OnOK() : OnCancel(); }
    void OnInitialize() override;
    // Leaves the page in the layout.
    void OnLayout(CLayoutHelper& layout) override;
    KXSize GetWindowSizeForPageSize(KXSize pageSize, bool addBorders, bool scale) override;
    long long WindowProc(unsigned message, long long wParam, long long lParam) override;

protected:
    // To be set before the window is created. The texts, by EButtons, replace the standard ones and are not translated.
    KXMap<int, int, KXString> m_mapButtonTexts;
    // OK reads "Done", there is no Cancel, and closing the window counts as OK.
    bool m_bDoneMode = false;
    bool m_bHideOK = false;

    KXTypedWndPtr<KXButton> m_wndOK;
    KXTypedWndPtr<KXButton> m_wndCancel;
    KXTypedWndPtr<KXButton> m_wndApply;
    KXTypedWndPtr<KXButton> m_wndHelp;
    KXTypedWndPtr<KXButton> m_wndLeft;
    KXTypedWndPtr<KXStatic> m_wndDivider;
    // When set, before the first layout, it takes the place of the buttons.
    KXTypedWndPtr<KXPopupBottomButtonsWnd> m_wndBottomPanel;

private:
    KXTypedWndPtr<KXButton> AddRowButton(bool shown, void (KXOkCancelPopupWnd::*onClick)());
    KXSize GetRowButtonSize() const;
};
