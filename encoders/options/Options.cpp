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

bool CFlacEncoder::Options()
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::Options", /*logStartAndFinish=*/true);
    CFlacEncoderOptionsWnd(this).DoModal();
    return true;
}

bool CMp3Encoder::Options()
{
    CMp3EncoderOptionsWnd(this).DoModal();
    return true;
}

bool CExternalEncoder::Options()
{
    CExternalEncoderOptionsWnd(this).DoModal();
    return true;
}

bool CDSDEncoderPlugin::Options()
{
    CDSDEncoderOptionsWnd(this).DoModal();
    return true;
}

bool CApeEncoder::Options()
{
    CApeEncoderOptionsWnd(this).DoModal();
    return true;
}

bool CWavEncoder::Options()
{
    return CWaveAiffPluginConfigDlg().DoModal() == KXPopupWnd::kResultOK;
}
