#pragma once

#include "core/app/KXTimer.h"
#include "core/containers/KXPtr.h"
#include "ui/edit/KXComboBoxController.h"
#include "ui/edit/KXEditCtrl.h"

// A single-line field with a drop-down of choices. Its text is its values joined with ";"; a choice is the current one
// when it equals the first value. A list-only box takes nothing but choices, and commits as soon as one is picked.
//
// Any change of the text, by the user or not, fires EVENT_TEXT_CHANGED.
class KXComboBox : public KXEditCtrl
{
public:
    KX_WINDOW_CLASS(KXComboBox, KXEditCtrl)

    KXComboBox();
    ~KXComboBox() override;

    using KXEditCtrl::Create;
    // The flag and the rectangle make no difference.
    bool Create(const KXWndPtr& parent, bool listOnly, bool flag, KXRect rect = {});
    bool SetController(KXComboBoxController* controller, bool owned);

    KXString GetText();
    KXString GetText(bool selectedOnly, KXEditDataModes mode) const override
    {
        return KXEditCtrl::GetText(selectedOnly, mode);
    }
    using KXEditCtrl::SetText;
    // A null array keeps what is there.
    void SetText(const KXString& text, const KXStringArray* choices, const KXStringArray* itemData);
    // For the controller to call when it has changed the values.
    void LoadTextFromController();

    void AddChoice(const KXString& text, const KXString& itemData);
    void AddChoice(const KXString& text, int itemData);
    int GetNumberChoices();
    // -1 without a current choice.
    int GetIndex();
    KXString GetItemData();
    int GetItemDataInt() { return GetItemData().GetInt(); }
    // What is not found is left out of the text, and makes these false.
    bool SetTextByIndex(int index);
    bool SetTextByItemData(const KXStringArray& data);
    bool SetTextByItemData(const KXString& data);
    bool SetTextByItemDataInt(int data);

    // Opening returns when the drop-down has closed again. After false the box may be gone.
    bool ShowDropDown(bool show, int key = KXComboBoxController::kNoKey);

    using KXEditCtrl::GetHasFocus;
    virtual bool GetHasFocus(bool includePopup) const;
    bool GetWantsSpecialKey(int key) override;
    KXSize GetIdealSize(KXWndIdealSizeInfo* info) override;
    // The width of the margins and the button, and the whole height.
    KXSize GetIdealSizeNoText();

    void OnTerminate() override;
    void OnLButtonDown(KXPoint point) override;
    void OnMouseWheel(short delta, KXPoint point) override;
    void UpdateDrawState(KXPoint mouse) override;

    void OnChange() override;
    bool ProcessKeyDown(int key, bool command, bool shift) override;
    bool ProcessDropButton() override;
    bool GetDropButtonEnabled() override { return true; }
    void ShowMenu(KXPoint screenPoint) override;
    bool GetAutoCompleteTokenChoices(KXStringArray& choices) override;

protected:
    bool RenderBackground(CGDIBuffer* buffer, KXRect rect, KXPoint mouse, bool& drawText) override;
    bool ProcessLButtonDown(KXPoint point, KXEditCtrlPosition& position) override;

private:
    KXStringArray Ask(void (KXComboBoxController::*query)(KXStringArray&));
    bool GetIsHot(KXPoint mouse) const;
    bool RunDropDown(int key);
    void SettleFocusAfterDropDown();
    bool AnnounceDropDownClosed();

    KXTimer m_timerClosed;
    KXPtr<KXComboBoxController> m_pController;
    // Set while text passes between the field and the controller, so that it is not sent back.
    bool m_bSynchronizing = false;
    bool m_bListOnly = false;
    // The last press closed the drop-down, so its release, however late, must not open it again.
    bool m_bPressedWhileOpen = false;
};
