#include "encoders/options/CExternalEncoderOptionsWnd.h"

#include "core/app/HostHelpers.h"
#include "core/services/Services.h"
#include "encoders/CExternalEncoder.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/controls/KXStatic.h"
#include "ui/edit/KXFilenameWnd.h"
#include "ui/window/ControlEvents.h"
#include "ui/window/KXUIGlobals.h"

namespace
{

using Encoder = CExternalEncoder;

constexpr int kPageWidth = 585;
constexpr const wchar_t* kProgramFilter = L"Executable Files (*.exe;*.bat)|*.exe;*.bat|All Files (*.*)|*.*|";

// The encoder itself reads neither.
constexpr const wchar_t* kSettingLongFilenames = L"Support Long Filenames";
constexpr const wchar_t* kSettingHideWindow = L"Hide Command window";

struct KnownProgram
{
    const wchar_t* key; // Anywhere in the path, folders too. The first row that matches holds.
    const wchar_t* parameters;
    bool longFilenames;
    const wchar_t* extension;
};

constexpr KnownProgram kKnownPrograms[] = {
    {L"x3enc", L"%IN %OUT -b128000", false, L"mp3"},
    {L"blade", L"-128 -q %IN %OUT", true, L"mp3"},
    {L"gogo", L"%IN %OUT -b 128 -nopsy", true, L"mp3"},
    {L"lame", L"%IN %OUT -b 128", true, L"mp3"},
    {L"mppenc", L"%IN %OUT -v", true, L"mpc"},
    {L"wm8eutil", L"-input %IN -output %OUT -profile a128", true, L"wma"},
};

} // namespace

int CExternalEncoderOptionsWnd::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kPageWidth);
}

void CExternalEncoderOptionsWnd::OnInitializeFixedSize(CLayoutHelper& layout)
{
    const auto labelled = [this](const auto& control, const wchar_t* label) {
        return _L(control, TranslateString(label), LABEL_LEFT);
    };

    const KXFilename program = KXFilename::FromLiteral(m_pEncoder->GetSetting(Encoder::kSettingProgramPath));
    m_pFilenameProgram = labelled(AddFilenameWnd(program, EKXFilenameWndStyles::File, kProgramFilter), L"Filename:");
    m_pFilenameProgram->GetEdit()->AddCallbackControlEvent(this, EVENT_TEXT_CHANGED,
                                                           &CExternalEncoderOptionsWnd::OnFilenameChanged);

    m_pEditParameters = labelled(AddEdit(m_pEncoder->GetSetting(Encoder::kSettingParameters)), L"Parameters:");
    const KXWndPtr note =
        labelled(AddStaticSmall(TranslateString(L"(use %IN for source file and %OUT for output file)")), L"");

    m_pComboExtension = labelled(AddCombobox(/*listOnly=*/false), L"Extension:");
    for (const wchar_t* extension : {L"mp3", L"ogg", L"aac"})
        m_pComboExtension->AddChoice(extension, KXString());
    // Given as the field's own text, not as a list of values, so that the field answers with the stored text to the
    // byte, a line break too, as the other fields do.
    m_pComboExtension->SetWindowText(m_pEncoder->GetSetting(Encoder::kSettingExtension));

    m_pCheckLongFilenames = AddSettingCheckbox(L"Encoder supports long filenames", kSettingLongFilenames);
    m_pCheckSourceAsIs = AddSettingCheckbox(L"Use source file as-is", Encoder::kSettingSourceAsIs);
    m_pCheckHideWindow = AddSettingCheckbox(L"Hide command window", kSettingHideWindow);
    m_pEditBitrate = labelled(AddEdit(KXIntString(m_pEncoder->GetEstimatedBitrate())), L"Bitrate:");

    UpdateLabelsForUniform();
    const KXWndPtr rows[] = {m_pFilenameProgram, m_pEditParameters,     note,
                             m_pComboExtension,  m_pCheckLongFilenames, m_pCheckSourceAsIs,
                             m_pCheckHideWindow, m_pEditBitrate};
    for (const KXWndPtr& row : rows)
        LayoutControlTop(row, layout);

    RememberShown(Encoder::kSettingProgramPath, GetProgramPath());
    RememberShown(Encoder::kSettingParameters, m_pEditParameters->GetWindowText());
    RememberShown(Encoder::kSettingExtension, m_pComboExtension->GetWindowText());
    RememberShown(Encoder::kSettingBitrate, m_pEditBitrate->GetWindowText());
}

// The box's own text would be cut at a ";" that follows an extension. Left as it opened, the box names the stored
// program even where it had to spell the name otherwise.
KXString CExternalEncoderOptionsWnd::GetProgramPath() const
{
    const KXString stored = m_pEncoder->GetSetting(Encoder::kSettingProgramPath);
    const KXString path = m_pFilenameProgram->GetEdit()->GetWindowText();
    return path == KXFilename::FromLiteral(stored).GetFilename() ? stored : path;
}

void CExternalEncoderOptionsWnd::OnFilenameChanged()
{
    const KXString path = GetProgramPath().Lower();
    for (const KnownProgram& program : kKnownPrograms)
    {
        if (path.Find(program.key) < 0)
            continue;
        m_pEditParameters->SetWindowText(program.parameters);
        m_pCheckLongFilenames->SetCheck(program.longFilenames);
        m_pComboExtension->SetWindowText(program.extension);
        return;
    }
}

void CExternalEncoderOptionsWnd::OnOK()
{
    const KXString path = GetProgramPath();
    const KXString parameters = m_pEditParameters->GetWindowText();
    const KXString extension = m_pComboExtension->GetWindowText();
    if (path.IsEmpty() || parameters.IsEmpty() || extension.IsEmpty())
    {
        IMB(TranslateString(L"External encoder path and parameters cannot be empty."), TranslateString(L"Warning"));
        return;
    }

    StoreText(path, Encoder::kSettingProgramPath);
    StoreText(parameters, Encoder::kSettingParameters);
    StoreText(extension, Encoder::kSettingExtension);
    StoreCheck(*m_pCheckLongFilenames, kSettingLongFilenames);
    StoreCheck(*m_pCheckSourceAsIs, Encoder::kSettingSourceAsIs);
    StoreCheck(*m_pCheckHideWindow, kSettingHideWindow);
    // The field shows the estimate that the encoder gives for a stored value that is no number, or 0.
    if (const KXString bitrate = m_pEditBitrate->GetWindowText(); GetIsChanged(Encoder::kSettingBitrate, bitrate))
        m_pEncoder->SetSettingInt(Encoder::kSettingBitrate, bitrate.GetInt());
    KXEncoderOptionsWnd::OnOK();
}
