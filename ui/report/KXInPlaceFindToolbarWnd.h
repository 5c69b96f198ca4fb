#pragma once

#include "ui/window/KXControlWnd.h"

class KXInPlaceFindReportCtrl;

// The find bar of a report control.
class KXInPlaceFindToolbarWnd : public KXControlWnd
{
public:
    KX_WINDOW_CLASS(KXInPlaceFindToolbarWnd, KXControlWnd)

    explicit KXInPlaceFindToolbarWnd(KXInPlaceFindReportCtrl* owner) : m_pOwner(owner) {}

    void FocusSearchBox();
    KXString GetStatus() const;
    void SetStatus(const KXString& text);

    // Deletes the bar.
    virtual void OnButtonClickClose();
    virtual void OnButtonClickNext();
    virtual void OnButtonClickPrevious();
    virtual void OnButtonClickAll();
    virtual void OnSearchChanged();

    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    void OnInitialize() override;
    void OnLayout(CLayoutHelper& layout) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;

private:
    KXTypedWndPtr<KXButton> AddBoundButton(const wchar_t* text, KXCallbackFunction handler);

    KXTypedWndPtr<KXButton> m_wndClose;
    KXTypedWndPtr<KXEditCtrl> m_wndSearch;
    KXTypedWndPtr<KXButton> m_wndNext;
    KXTypedWndPtr<KXButton> m_wndPrevious;
    KXTypedWndPtr<KXButton> m_wndAll;
    KXTypedWndPtr<KXStatic> m_wndStatus;
    KXInPlaceFindReportCtrl* m_pOwner;
};
