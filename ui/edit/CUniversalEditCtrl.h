#pragma once

#include "core/containers/KXStringArray.h"
#include "ui/edit/IUniversalEditNotification.h"
#include "ui/window/KXControlsWnd.h"

#include <memory>

class KXComboBoxListController;
class KXListEditWnd;

// A child window that is laid over a cell to edit its value. It hosts one control, gives that control's value as
// text, and tells its owner of navigation keys and of the end of editing.
class CUniversalEditCtrl : public KXControlsWnd
{
public:
    KX_WINDOW_CLASS(CUniversalEditCtrl, KXControlsWnd)

    enum class EEndResults
    {
        Undecided,
        Cancelled,
        Saved,
    };

    // A colour of kDefaultColor, or one less, is the skin's.
    CUniversalEditCtrl(unsigned textColor, unsigned backColor, bool readOnly, bool wantsReturn);
    ~CUniversalEditCtrl() override;

    // An existing control keeps its settings, and stays its owner's. False when there can be no window.
    bool CreateEditControl(KXWndPtr parent, bool multiLine, KXEditCtrl* existing, bool password, bool textFilter);
    // The rectangle is in the parent.
    bool Show(KXRect rect, bool growToIdeal, bool focus);

    // The values, joined with ";".
    KXString GetText();
    bool GetText(KXStringArray& values);
    bool SetText(const KXString& text, KXStringArray* choices);
    bool SetText(const KXStringArray& values, KXStringArray* choices);

    void SetNotificationTarget(IUniversalEditNotification* target) { m_pNotify = target; }
    EEndResults GetEndResult() const { return m_nEndResult; }
    const KXTypedWndPtr<KXEditCtrl>& GetEdit() const { return m_wndEdit; }

    void SetFocus() override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    bool PreTranslateMessage(KXMsg* message) override;
    bool OnDraw(CGDIBuffer* buffer, KXRect rect, KXPoint mouse) override;
    void OnLayout(CLayoutHelper& layout) override;
    void OnSetFocus(const KXWndPtr& previous) override;
    void OnTerminate() override;

    // For the events of the hosted control.
    virtual void OnEditControlChange();
    virtual void OnEditControlKillFocus();
    virtual void OnComboBoxValueChange() { Notify(UNIVERSAL_EDIT_CHANGED); }
    virtual void OnCheckValueChange() { Notify(UNIVERSAL_EDIT_CHANGED); }
    virtual void OnComboBoxBeforeShowDropdown() { Notify(UNIVERSAL_EDIT_BEFORE_DROPDOWN); }
    virtual void OnSave();
    virtual void OnCancel();
    virtual void OnControlLostFocus();
    virtual void OnListControlChanged() { Notify(UNIVERSAL_EDIT_CHANGED); }

protected:
    // Only the first two can be created here. For the others a derived class has to supply the control.
    enum class EEditorModes
    {
        SingleLine,
        MultiLine,
        Combo,
        ListEdit,
        ComboKeepingArrows,
        SecondCombo,
        ThirdCombo,
        Check,
    };

    bool CreateContainer(const KXWndPtr& parent);

    bool m_bCreated = false;
    EEditorModes m_nMode = EEditorModes::SingleLine;
    uint32_t m_nTextColor;
    uint32_t m_nBackColor;
    bool m_bOpenDropDownOnShow = false;
    KXTypedWndPtr<KXEditCtrl> m_wndEdit;
    KXTypedWndPtr<KXCheckbox> m_wndCheck;
    KXTypedWndPtr<KXListEditWnd> m_wndListEdit;
    KXTypedWndPtr<KXComboBox> m_wndCombo;
    std::unique_ptr<KXComboBoxListController> m_pChoiceController;

private:
    bool GetIsEditMode() const { return m_nMode == EEditorModes::SingleLine || m_nMode == EEditorModes::MultiLine; }
    bool GetIsComboMode() const;
    bool GetIsTextMode() const { return GetIsEditMode() || m_nMode == EEditorModes::ListEdit; }
    KXWndPtr GetHostedControl() const;
    bool GetIsOwnersKey(int key) const;
    bool ProcessTab(KXMsg* message);
    bool Notify(UNIVERSAL_EDIT_NOTIFICATIONS code, long long value = 0);

    KXRect m_rcLastLayout;
    // The focus changes that SetFocus causes are no loss of the focus.
    bool m_bFocusing = false;
    bool m_bReadOnly;
    bool m_bWantsReturn;
    IUniversalEditNotification* m_pNotify = nullptr;
    EEndResults m_nEndResult = EEndResults::Undecided;
};
