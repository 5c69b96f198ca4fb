#pragma once

#include "core/containers/KXPropertyMap.h"
#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

#include <map>
#include <span>
#include <string>

class KXEncoderBase;

// A dialog over an encoder's settings, titled with its name. OK writes them back; Cancel writes nothing.
class KXEncoderOptionsWnd : public KXFixedSizeOkCancelPopupWnd
{
public:
    KX_WINDOW_CLASS(KXEncoderOptionsWnd, KXFixedSizeOkCancelPopupWnd)

    // The encoder outlives the window.
    explicit KXEncoderOptionsWnd(KXEncoderBase* encoder) : m_pEncoder(encoder) {}

    KXString GetWindowName() const override;
    int GetFixedWidth() const override;
    void OnInitialize() override;
    // After a window has written what the user changed into the encoder's settings: the host stores them, or the
    // window says why it could not and stays open, with the settings as they were, for the user to try again or cancel.
    void OnOK() override;

    // In the store's own words, in a message box over the window.
    static void ShowStoreProblem(const KXString& problem);

protected:
    struct Choice
    {
        const wchar_t* text;
        int value;
    };

    // These translate their texts, show what the setting means to the encoder and remember what they showed.
    KXTypedWndPtr<KXCheckbox> AddSettingCheckbox(const wchar_t* text, const wchar_t* setting);
    KXTypedWndPtr<KXComboBox> AddSettingCombobox(std::span<const Choice> choices, const wchar_t* setting);

    // OK writes a setting only where the user changed what the page showed of it: a value that was merely read is
    // left as it is stored, whatever it holds, and so is one that another window or program stored meanwhile.
    void RememberShown(const wchar_t* setting, const KXString& shown) { m_mapShown[setting] = shown; }
    bool GetIsChanged(const wchar_t* setting, const KXString& now) const;
    static KXString GetShownValue(const KXCheckbox& checkbox);
    // The index, not the text: choices may share a text.
    static KXString GetShownValue(KXComboBox& combobox);
    void StoreCheck(const KXCheckbox& checkbox, const wchar_t* setting);
    void StoreChoice(KXComboBox& combobox, const wchar_t* setting);
    void StoreText(const KXString& text, const wchar_t* setting);

    KXEncoderBase* const m_pEncoder;

private:
    std::map<std::wstring, KXString> m_mapShown;
    // The settings as the page shows them, which a try that could not be stored leaves. The page itself still reads
    // the encoder's settings each time; this copy is only what a refused OK puts back, since the next OK writes only
    // what differs from the page as shown, and a value of the refused try would otherwise stay in the settings, and be
    // stored by the next OK or kept by a Cancel.
    KXPropertyMap m_Opened;
};
