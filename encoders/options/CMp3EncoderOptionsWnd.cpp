/*
 * Lets the user build a LAME command line from a VBR preset or a bit rate, or type it, and writes
 * the result into the encoder's settings. The constructor saves three raw settings and then
 * normalises them; the layout derives the opening mode from the stored line, creates the controls
 * and records what they show. From then on each change of a radio button or choice runs UpdateUI,
 * which enables the controls of the selected mode and recomposes the line in the edit box. That
 * box is thus the meeting point of all three modes, and OnOK takes the line from it, whichever
 * mode made it.
 */
#include "encoders/options/CMp3EncoderOptionsWnd.h"

#include "core/services/Services.h"
#include "encoders/KXEncoderBase.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/edit/KXComboBox.h"
#include "ui/window/ControlEvents.h"
#include "ui/window/KXUIGlobals.h"

using namespace Mp3Settings;

namespace
{

constexpr int kPageWidth = 385;

// A constant 192 gives "lame.exe --preset cbr 192", otherwise "lame.exe --preset 192".
// GetShownLine compares stored lines with this text as a whole, so after a change of the format,
// lines stored before would open as custom ones.
KXString ComposeBitrateLine(bool constant, int bitrate)
{
    return KXFormatString(L"lame.exe --preset %s%d", constant ? "cbr " : "", bitrate);
}

// Both the combo box and the search in GetShownLine use this list, so a rate that is offered is
// also recognised in a stored line. A translation of the text has to remain a list of numbers
// separated by semicolons.
KXNumberArray<int> GetBitrateChoices()
{
    KXNumberArray<int> bitrates;
    bitrates.InitFromList(TranslateString(L"32;64;96;128;160;192;256;320"), L";");
    return bitrates;
}

} // namespace

// Members are initialised before the body runs, so the three copies hold the values from before
// Normalize. OnOK needs them to put the raw values back.
CMp3EncoderOptionsWnd::CMp3EncoderOptionsWnd(KXEncoderBase* encoder)
    : KXEncoderOptionsWnd(encoder),
      m_strStoredMode(encoder->GetSetting(kMode)),
      m_strStoredBitrate(encoder->GetSetting(kBitrate)),
      m_strStoredForceCBR(encoder->GetSetting(kForceCBR))
{
    Normalize(*encoder);
}

int CMp3EncoderOptionsWnd::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kPageWidth);
}

void CMp3EncoderOptionsWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    m_aryModeRadios.SetSeparatorLines(true);
    m_aryModeRadios.Add(TranslateString(L"VBR Encoding"), kModeVBR,
                        TranslateString(L"This uses L.A.M.E., the highest quality MP3 encoder.  VBR modes provide the "
                                        L"best trade-off between quality and space used."));
    m_aryModeRadios.Add(TranslateString(L"CBR / ABR Encoding"), kModeBitrate,
                        TranslateString(L"This uses L.A.M.E., the highest quality MP3 encoder."));
    m_aryModeRadios.Add(TranslateString(L"Custom Command Line Switches (advanced)"), kModeCustom);
    const ShownLine shown = GetShownLine();
    m_aryModeRadios.SelectByItemDataInt(shown.mode);
    // Attached after the selection is made, because UpdateUI uses the combo boxes, the check box
    // and the edit box, which are created only below.
    m_aryModeRadios.AddCallbackForChange(this, &CMp3EncoderOptionsWnd::OnModeChanged);

    AddVBRControls(layout);
    AddBitrateControls(layout, shown);
    AddCustomControls(layout);

    m_pComboVBRQuality->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &CMp3EncoderOptionsWnd::OnControlChanged);
    m_pComboBitrate->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED, &CMp3EncoderOptionsWnd::OnControlChanged);
    m_pCheckForceCBR->AddCallbackControlEvent(this, EVENT_CLICK, &CMp3EncoderOptionsWnd::OnControlChanged);
    UpdateUI();

    // Recorded after UpdateUI, which may have rewritten the command line; recorded earlier, the
    // page's own text could pass for a change by the user in OnOK.
    RememberShown(kMode, KXIntString(m_aryModeRadios.GetSelectedItemDataInt()));
    RememberShown(kBitrate, GetShownValue(*m_pComboBitrate));
    // Replaces what AddSettingCheckbox remembered, since AddBitrateControls may have set the check
    // from the command line afterwards.
    RememberShown(kForceCBR, GetShownValue(*m_pCheckForceCBR));
    RememberShown(kVBRQualityMode, GetShownValue(*m_pComboVBRQuality));
    RememberShown(kCommandLine, m_pEditCommandLine->GetWindowText());
}

// Only the command line decides the encode, so the page opens on the mode whose choices give the stored line, and
// where none does, on the line itself. A stored mode that the line does not bear out (a bit rate with a VBR preset's
// line, a mode that is none of the three) would show choices that the encode does not use, and OK would then change
// the encode.
CMp3EncoderOptionsWnd::ShownLine CMp3EncoderOptionsWnd::GetShownLine() const
{
    const int mode = m_pEncoder->GetSettingInt(kMode);
    const KXString line = m_pEncoder->GetSetting(kCommandLine);
    // A stored custom mode stands even if its line equals one that a preset or a bit rate would
    // give.
    if (mode == kModeCustom)
        return {kModeCustom};
    if (CLameVBRQualityArray().FindSwitches(line) >= 0)
        return {kModeVBR};
    // For "lame.exe --preset cbr 192" the try with 192 and false fails and the one with true
    // matches, giving the bit rate mode, 192 and constant. A rate outside the list, such as 200,
    // matches nothing and opens as custom.
    for (const int bitrate : GetBitrateChoices())
    {
        for (const bool constant : {false, true})
        {
            if (line == ComposeBitrateLine(constant, bitrate))
                return {kModeBitrate, bitrate, constant};
        }
    }
    return {kModeCustom};
}

void CMp3EncoderOptionsWnd::AddVBRControls(CLayoutHelper& layout)
{
    m_aryModeRadios.LayoutTopByItemDataInt(kModeVBR, layout);
    const CLayoutHelperRadioIndent indent(layout);

    m_pComboVBRQuality = _L(AddCombobox(/*listOnly=*/true), TranslateString(L"Target Quality:"), LABEL_LEFT_OWN_WIDTH);
    LayoutControlTop(m_pComboVBRQuality, layout);
    const CLameVBRQualityArray presets;
    // Added in the order of the array, because GetVBRQuality uses the index in the combo box as an
    // index into the presets.
    for (const CLameVBRQuality* preset : presets)
        m_pComboVBRQuality->AddChoice(preset->m_strName, KXString());
    m_pComboVBRQuality->SetTextByIndex(presets.FindSwitchesOrDefault(m_pEncoder->GetSetting(kCommandLine)));
}

void CMp3EncoderOptionsWnd::AddBitrateControls(CLayoutHelper& layout, const ShownLine& shown)
{
    m_aryModeRadios.LayoutTopByItemDataInt(kModeBitrate, layout);
    const CLayoutHelperRadioIndent indent(layout);

    m_pComboBitrate = _L(AddCombobox(/*listOnly=*/true), TranslateString(L"Target Bitrate:"), LABEL_LEFT_OWN_WIDTH);
    LayoutControlTop(m_pComboBitrate, layout);
    const KXNumberArray<int> bitrates = GetBitrateChoices();
    for (const int bitrate : bitrates)
        m_pComboBitrate->AddChoice(KXFormatString(L"%d kbps", bitrate), bitrate);
    // In the other modes the line names no listed rate, so the stored setting fills the box. One
    // that is not in the list, say 200, shows as kDefaultBitrate, and an untouched OK does not
    // store that substitute.
    const int stored = shown.mode == kModeBitrate ? shown.bitrate : m_pEncoder->GetSettingInt(kBitrate);
    m_pComboBitrate->SetTextByItemDataInt(bitrates.Find(stored) >= 0 ? stored : kDefaultBitrate);

    m_pCheckForceCBR = AddSettingCheckbox(L"Restrict encoder to constant bitrate (CBR Encoding)", kForceCBR);
    // The line outranks the stored switch here: if it contains the "cbr" part, the box is checked
    // even where the setting is 0.
    if (shown.mode == kModeBitrate)
        m_pCheckForceCBR->SetCheck(shown.constant ? KXCheckbox::kChecked : KXCheckbox::kUnchecked);
    LayoutControlTop(m_pCheckForceCBR, layout);
}

void CMp3EncoderOptionsWnd::AddCustomControls(CLayoutHelper& layout)
{
    m_aryModeRadios.LayoutTopByItemDataInt(kModeCustom, layout);
    const CLayoutHelperRadioIndent indent(layout);

    m_pEditCommandLine = _L(AddEdit({}), TranslateString(L"Command Line:"), LABEL_LEFT_OWN_WIDTH);
    LayoutControlTop(m_pEditCommandLine, layout);
    m_pEditCommandLine->SetWindowText(m_pEncoder->GetSetting(kCommandLine));
}

bool CMp3EncoderOptionsWnd::UpdateUI()
{
    const int mode = m_aryModeRadios.GetSelectedItemDataInt();
    m_aryModeRadios.DisableExplanationsOfUnselectedChoices();
    EnableControl(m_pComboVBRQuality, mode == kModeVBR);
    EnableControl(m_pComboBitrate, mode == kModeBitrate);
    EnableControl(m_pCheckForceCBR, mode == kModeBitrate);
    EnableControl(m_pEditCommandLine, mode == kModeCustom);

    // The custom mode has no branch, so the text stays: a user who switches from a preset to
    // custom starts editing from that preset's switches. In the bit rate mode the number is read
    // from the shown text, such as "192 kbps".
    if (mode == kModeVBR)
        m_pEditCommandLine->SetWindowText(GetVBRQuality().m_strSwitches);
    else if (mode == kModeBitrate)
        m_pEditCommandLine->SetWindowText(
            ComposeBitrateLine(m_pCheckForceCBR->GetCheck() != 0, m_pComboBitrate->GetWindowText().GetInt()));
    return true;
}

// Without a combo box, or with nothing valid selected in it, the stored command line decides. The
// preset is returned as a copy, because the array lives only as long as this call.
CLameVBRQuality CMp3EncoderOptionsWnd::GetVBRQuality() const
{
    const CLameVBRQualityArray presets;
    const int shown = m_pComboVBRQuality ? m_pComboVBRQuality->GetIndex() : -1;
    return *presets[presets.GetIsValidIndex(shown)
                        ? shown
                        : presets.FindSwitchesOrDefault(m_pEncoder->GetSetting(kCommandLine))];
}

// The mode is the stored one, which the radio buttons do not alter before OnOK, while the preset
// comes from the combo box once it exists.
int CMp3EncoderOptionsWnd::GetBitrate() const
{
    return m_pEncoder->GetSettingInt(kMode) == kModeVBR ? GetVBRQuality().m_nBitrate : GetEstimatedBitrate(*m_pEncoder);
}

// A line that changed is stored with the mode that made it and the choices that it was made of, so that the mode and
// the bit rate that the encoder estimates from say what the line does. Whatever else the user left stays as stored,
// untidied: the encoder tidies it again before each encode, and the stored value may be another window's change.
void CMp3EncoderOptionsWnd::OnOK()
{
    // These must come before the conditional writes below, which would otherwise be overwritten
    // with the old values.
    m_pEncoder->SetSetting(kMode, m_strStoredMode);
    m_pEncoder->SetSetting(kBitrate, m_strStoredBitrate);
    m_pEncoder->SetSetting(kForceCBR, m_strStoredForceCBR);
    const int mode = m_aryModeRadios.GetSelectedItemDataInt();
    const KXString line = m_pEditCommandLine->GetWindowText();
    // Going from 128 to 192 in the bit rate mode makes UpdateUI recompose the line, so it differs
    // from the remembered one and the mode, rate, switch and line are all written together.
    const bool made = GetIsChanged(kMode, KXIntString(mode)) || GetIsChanged(kCommandLine, line);
    if (made)
        m_pEncoder->SetSettingInt(kMode, mode);
    // The second test catches a rate that the user changed before moving to another mode: it is
    // stored too, though the line is not made of it. What is stored is the shown text, "192 kbps"
    // for instance.
    if (const KXString choice = m_pComboBitrate->GetWindowText();
        (made && mode == kModeBitrate) || GetIsChanged(kBitrate, GetShownValue(*m_pComboBitrate)))
        m_pEncoder->SetSetting(kBitrate, choice);
    if ((made && mode == kModeBitrate) || GetIsChanged(kForceCBR, GetShownValue(*m_pCheckForceCBR)))
        m_pEncoder->SetSettingInt(kForceCBR, m_pCheckForceCBR->GetCheck());
    if ((made && mode == kModeVBR) || GetIsChanged(kVBRQualityMode, GetShownValue(*m_pComboVBRQuality)))
        m_pEncoder->SetSettingInt(kVBRQualityMode, m_pComboVBRQuality->GetIndex());
    if (made)
        m_pEncoder->SetSetting(kCommandLine, line);
    // Comes last, since it stores the encoder's settings as they stand at this point.
    KXEncoderOptionsWnd::OnOK();
}
