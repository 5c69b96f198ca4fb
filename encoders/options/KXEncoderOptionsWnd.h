#pragma once

#include "ui/controls/dialog/KXFixedSizeOkCancelPopupWnd.h"

#include <span>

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

protected:
    struct Choice
    {
        const wchar_t* text;
        int value;
    };

    // These translate their texts and show the setting.
    KXTypedWndPtr<KXCheckbox> AddSettingCheckbox(const wchar_t* text, const wchar_t* setting);
    KXTypedWndPtr<KXComboBox> AddSettingCombobox(std::span<const Choice> choices, const wchar_t* setting);

    // Whether the stored value already reads as the number, whatever it holds beside it.
    bool GetIsStoredAs(const wchar_t* setting, int value) const;
    // A stored value that already reads as the number stays as it was written, whatever it holds beside the number.
    void StoreInt(const wchar_t* setting, int value);
    void StoreCheck(const KXCheckbox& checkbox, const wchar_t* setting);
    // When nothing is chosen the setting stays as it is or, when there is none, gets the default: a 0 would make a
    // level that the encoder reads (FLAC takes 9 as 8) its fastest, and give a rate or a compression that no encode
    // takes.
    void StoreChoice(KXComboBox& combobox, const wchar_t* setting, int defaultValue);

    KXEncoderBase* const m_pEncoder;
};
