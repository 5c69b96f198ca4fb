// The one place where the encoders meet the toolkit. Only the WAV encoder's answer tells OK from Cancel.

#include "core/app/CLogHelper.h"
#include "encoders/CApeEncoder.h"
#include "encoders/CDSDEncoderPlugin.h"
#include "encoders/CExternalEncoder.h"
#include "encoders/CFlacEncoder.h"
#include "encoders/CMp3Encoder.h"
#include "encoders/CWavEncoder.h"
#include "encoders/options/CApeEncoderOptionsWnd.h"
#include "encoders/options/CDSDEncoderOptionsWnd.h"
#include "encoders/options/CExternalEncoderOptionsWnd.h"
#include "encoders/options/CFlacEncoderOptionsWnd.h"
#include "encoders/options/CMp3EncoderOptionsWnd.h"
#include "encoders/options/CWaveAiffPluginConfigDlg.h"

namespace
{

// Only OK changes the settings. Leaving any other way takes back what the window changed, also as it opened: the MP3
// window's tidying of its mode changes no encode, and the encoder tidies again before each use, so a window that the
// user left without OK leaves the store as it was.
template <class Window>
void RunOptionsWindow(KXEncoderBase* encoder, KXPropertyMap& settings)
{
    const KXPropertyMap before = settings;
    if (Window(encoder).DoModal() != KXPopupWnd::kResultOK)
        settings = before;
}

} // namespace

bool CFlacEncoder::Options()
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::Options", /*logStartAndFinish=*/true);
    RunOptionsWindow<CFlacEncoderOptionsWnd>(this, m_Settings);
    return true;
}

bool CMp3Encoder::Options()
{
    RunOptionsWindow<CMp3EncoderOptionsWnd>(this, m_Settings);
    return true;
}

bool CExternalEncoder::Options()
{
    RunOptionsWindow<CExternalEncoderOptionsWnd>(this, m_Settings);
    return true;
}

bool CDSDEncoderPlugin::Options()
{
    RunOptionsWindow<CDSDEncoderOptionsWnd>(this, m_Settings);
    return true;
}

bool CApeEncoder::Options()
{
    RunOptionsWindow<CApeEncoderOptionsWnd>(this, m_Settings);
    return true;
}

bool CWavEncoder::Options()
{
    return CWaveAiffPluginConfigDlg().DoModal() == KXPopupWnd::kResultOK;
}
