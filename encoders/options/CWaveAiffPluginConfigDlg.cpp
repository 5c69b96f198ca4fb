#include "encoders/options/CWaveAiffPluginConfigDlg.h"

#include "core/app/COptionsHelper.h"
#include "core/services/Services.h"
#include "encoders/options/KXEncoderOptionsWnd.h"
#include "tags/CIFFInfo.h"
#include "ui/controls/KXCheckbox.h"
#include "ui/window/KXUIGlobals.h"

namespace
{

constexpr int kPageWidth = 400;

} // namespace

KXString CWaveAiffPluginConfigDlg::GetWindowName() const
{
    return TranslateString(L"WAVE/AIFF plugin configuration");
}

int CWaveAiffPluginConfigDlg::GetFixedWidth() const
{
    return KXUIGlobals::GetScaled(kPageWidth);
}

void CWaveAiffPluginConfigDlg::OnInitializeFixedSize(CLayoutHelper& layout)
{
    const bool writeTags = COptionsHelper(CIFFInfo::kOptionsKey).Get(CIFFInfo::kOptionDoNotWriteTags, 0) == 0;
    m_pCheckWriteTags = AddCheckbox(
        TranslateString(L"Write tags to WAVE/AIFF files (may not be compatible with all players)"), writeTags);
    LayoutControlTop(m_pCheckWriteTags, layout);
    m_nShownCheck = m_pCheckWriteTags->GetCheck();
}

void CWaveAiffPluginConfigDlg::OnOK()
{
    // Only a change is stored: an untouched OK leaves whatever value, or none, the store holds. A change that cannot be
    // stored keeps the dialog open, for the user to try again or cancel.
    if (m_pCheckWriteTags && m_pCheckWriteTags->GetCheck() != m_nShownCheck)
    {
        COptionsHelper key(CIFFInfo::kOptionsKey);
        const int doNotWrite = m_pCheckWriteTags->GetCheck() == KXCheckbox::kUnchecked ? 1 : 0;
        const KXString problem =
            key.TryTransact([&] { return key.Set(CIFFInfo::kOptionDoNotWriteTags, doNotWrite) != 0; });
        if (!problem.IsEmpty())
            return KXEncoderOptionsWnd::ShowStoreProblem(problem);
    }
    KXFixedSizeOkCancelPopupWnd::OnOK();
}
