/*
 * Supplies what the encoders' option pages share: controls filled from a setting, a record of what
 * they showed, and an OK that writes back differences. The Add functions fill that record under
 * the setting's name, and the Store functions compare a control with it before they touch the
 * encoder. A derived window therefore calls its Store functions first and this OnOK afterwards,
 * which hands the settings to the store and closes the window on success.
 */
#include "encoders/options/KXEncoderOptionsWnd.h"

#include "core/app/HostHelpers.h"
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

void KXEncoderOptionsWnd::OnInitialize()
{
    KXFixedSizeOkCancelPopupWnd::OnInitialize();
    // The copy includes what a derived constructor has done to the settings, such as the MP3
    // window's Normalize.
    m_Opened = m_pEncoder->GetSettings();
}

void KXEncoderOptionsWnd::OnOK()
{
    // An empty text means success. Otherwise the return skips the base's OnOK, which would close
    // the window.
    if (const KXString problem = m_pEncoder->StoreAcceptedSettings(); !problem.IsEmpty())
    {
        m_pEncoder->SetSettings(m_Opened);
        ShowStoreProblem(problem);
        return;
    }
    KXFixedSizeOkCancelPopupWnd::OnOK();
}

// Every encoder takes a switch that is not 0 as on, so a 6 shows checked as a 1 does, and a click unchecks it.
KXTypedWndPtr<KXCheckbox> KXEncoderOptionsWnd::AddSettingCheckbox(const wchar_t* text, const wchar_t* setting)
{
    const int check = m_pEncoder->GetSettingInt(setting) != 0 ? KXCheckbox::kChecked : KXCheckbox::kUnchecked;
    KXTypedWndPtr<KXCheckbox> checkbox = AddCheckbox(TranslateString(text), check);
    RememberShown(setting, GetShownValue(*checkbox));
    return checkbox;
}

KXTypedWndPtr<KXComboBox> KXEncoderOptionsWnd::AddSettingCombobox(std::span<const Choice> choices,
                                                                  const wchar_t* setting)
{
    KXTypedWndPtr<KXComboBox> combobox = AddCombobox(/*listOnly=*/true);
    for (const Choice& choice : choices)
        combobox->AddChoice(TranslateString(choice.text), choice.value);
    combobox->SetTextByItemDataInt(m_pEncoder->GetSettingInt(setting));
    RememberShown(setting, GetShownValue(*combobox));
    return combobox;
}

void KXEncoderOptionsWnd::ShowStoreProblem(const KXString& problem)
{
    // Turns "disk is full" into "Disk is full." for the message box; an empty text gets no full
    // stop.
    KXString text = problem;
    if (!text.IsEmpty())
        text = KXString(text.Left(1)).Upper() + text.Mid(1) + L'.';
    IMB(text, TranslateString(L"Cannot store the settings"));
}

// A setting that was never remembered counts as changed, so a control without a RememberShown call
// is written at each OK.
bool KXEncoderOptionsWnd::GetIsChanged(const wchar_t* setting, const KXString& now) const
{
    const auto shown = m_mapShown.find(setting);
    return shown == m_mapShown.end() || shown->second != now;
}

KXString KXEncoderOptionsWnd::GetShownValue(const KXCheckbox& checkbox)
{
    return KXIntString(checkbox.GetCheck());
}

KXString KXEncoderOptionsWnd::GetShownValue(KXComboBox& combobox)
{
    return KXIntString(combobox.GetIndex());
}

// Compares the final state alone: a stored 6 stays 6 even if the user cleared the box and checked
// it again.
void KXEncoderOptionsWnd::StoreCheck(const KXCheckbox& checkbox, const wchar_t* setting)
{
    if (GetIsChanged(setting, GetShownValue(checkbox)))
        m_pEncoder->SetSettingInt(setting, checkbox.GetCheck());
}

void KXEncoderOptionsWnd::StoreChoice(KXComboBox& combobox, const wchar_t* setting)
{
    // A negative index means that nothing is selected, so there is no item whose value could be
    // stored.
    if (combobox.GetIndex() >= 0 && GetIsChanged(setting, GetShownValue(combobox)))
        m_pEncoder->SetSettingInt(setting, combobox.GetItemDataInt());
}

void KXEncoderOptionsWnd::StoreText(const KXString& text, const wchar_t* setting)
{
    if (GetIsChanged(setting, text))
        m_pEncoder->SetSetting(setting, text);
}
