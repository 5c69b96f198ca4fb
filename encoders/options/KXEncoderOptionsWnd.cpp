#include "encoders/options/KXEncoderOptionsWnd.h"

#include "core/services/Services.h"
#include "encoders/KXEncoderBase.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/edit/KXComboBox.h"
#include "ui/window/KXUIGlobals.h"

namespace
{

constexpr int kPageWidth = 365;

} // namespace

KXString KXEncoderOptionsWnd::GetWindowName() const
{
    return m_pEncoder->GetDisplayName();
}

int KXEncoderOptionsWnd::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kPageWidth);
}

KXTypedWndPtr<KXCheckbox> KXEncoderOptionsWnd::AddSettingCheckbox(const wchar_t* text, const wchar_t* setting)
{
    return AddCheckbox(TranslateString(text), m_pEncoder->GetSettingInt(setting));
}

KXTypedWndPtr<KXComboBox> KXEncoderOptionsWnd::AddSettingCombobox(std::span<const Choice> choices,
                                                                  const wchar_t* setting)
{
    KXTypedWndPtr<KXComboBox> combobox = AddCombobox(/*listOnly=*/true);
    for (const Choice& choice : choices)
        combobox->AddChoice(TranslateString(choice.text), choice.value);
    combobox->SetTextByItemDataInt(m_pEncoder->GetSettingInt(setting));
    return combobox;
}

bool KXEncoderOptionsWnd::GetIsStoredAs(const wchar_t* setting, int value) const
{
    return !m_pEncoder->GetSetting(setting).IsEmpty() && m_pEncoder->GetSettingInt(setting) == value;
}

void KXEncoderOptionsWnd::StoreInt(const wchar_t* setting, int value)
{
    if (!GetIsStoredAs(setting, value))
        m_pEncoder->SetSettingInt(setting, value);
}

void KXEncoderOptionsWnd::StoreCheck(const KXCheckbox& checkbox, const wchar_t* setting)
{
    StoreInt(setting, checkbox.GetCheck());
}

void KXEncoderOptionsWnd::StoreChoice(KXComboBox& combobox, const wchar_t* setting, int defaultValue)
{
    if (combobox.GetIndex() >= 0)
        StoreInt(setting, combobox.GetItemDataInt());
    else if (m_pEncoder->GetSetting(setting).IsEmpty())
        m_pEncoder->SetSettingInt(setting, defaultValue);
}
