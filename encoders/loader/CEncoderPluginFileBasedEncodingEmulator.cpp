#include "encoders/loader/CEncoderPluginFileBasedEncodingEmulator.h"

#include "core/containers/KXBuffer.h"
#include "encoders/loader/CEncoderPlugin.h"

#include <algorithm>

namespace
{

enum Message
{
    kMessageEnded = 1,    // The value tells whether every frame was encoded.
    kMessageProgress = 2, // The value is the percentage.
};

constexpr int kReadsPerSecond = 4;
constexpr int64_t kFewestFramesPerRead = 1024;
constexpr int kPercentStep = 5;

} // namespace

CWAVInfo* CEncoderPluginFileBasedEncodingEmulator::OpenSource(const KXString& filename)
{
    m_Source.SetReadOnly(true);
    return m_Source.Open(filename, /*onlyPCM=*/true, /*allChunks=*/false) == CWAVInfo::kSuccess ? &m_Source : nullptr;
}

bool CEncoderPluginFileBasedEncodingEmulator::Thread()
{
    m_nLastPercent = -1;
    const int64_t totalFrames = m_Source.GetTotalBlocks();
    const int64_t encodedFrames = totalFrames > 0 ? FeedEncoder(totalFrames) : 0;
    if (!GetCancel())
        PostProgress(100);
    PostToMainThread(kMessageEnded, encodedFrames == totalFrames);
    return true;
}

int64_t CEncoderPluginFileBasedEncodingEmulator::FeedEncoder(int64_t totalFrames)
{
    const int64_t frameBytes = m_Source.GetBlockAlign();
    if (frameBytes < 1)
        return 0;

    // A hostile rate must not ask for more than the file holds, or than one call of the encoder can take.
    const int64_t wantedFrames = std::max<int64_t>(m_Source.GetSampleRate() / kReadsPerSecond, kFewestFramesPerRead);
    const int64_t framesPerRead = std::min({wantedFrames, totalFrames, INT_MAX / frameBytes});
    KXBuffer buffer(framesPerRead * frameBytes, /*zero=*/false);

    int64_t position = 0;
    while (buffer.GetData() && position < totalFrames && !GetCancel())
    {
        long long bytes = 0;
        if (m_Source.ReadBlocks(buffer.GetData(), position, framesPerRead, &bytes, false) != CWAVInfo::kSuccess ||
            bytes < frameBytes)
            break;
        const int64_t frames = bytes / frameBytes;
        if (!m_Plugin.GetEncoder()->EncodeBufferBased(buffer.GetData(), static_cast<int>(frames * frameBytes)))
            break;
        position += frames;
        PostProgress(static_cast<int>(position * 100 / totalFrames));
    }
    return position;
}

void CEncoderPluginFileBasedEncodingEmulator::PostProgress(int percent)
{
    if (!m_pCallback || percent == m_nLastPercent || percent % kPercentStep != 0)
        return;
    m_nLastPercent = percent;
    PostToMainThread(kMessageProgress, percent);
}

int CEncoderPluginFileBasedEncodingEmulator::ProcessMainThreadMessage(int message, int64_t value)
{
    if (message == kMessageProgress && m_pCallback)
        m_pCallback->OnEncodeProgress(m_Plugin.GetEncoder(), static_cast<int>(value));
    else if (message == kMessageEnded)
        FinishRun(value != 0);
    return true;
}

void CEncoderPluginFileBasedEncodingEmulator::FinishRun(bool complete)
{
    // The first call of the callback may destroy the plug-in, and this object with it.
    IKXEncoder* encoder = m_Plugin.GetEncoder();
    IKXEncoderCallback* callback = m_pCallback;

    const bool finished = encoder->FinishBufferBased();
    if (!callback)
        return;
    if (!complete || !finished)
    {
        const KXString reason = m_Plugin.GetInfo(EncoderInfo::kLastError);
        callback->OnEncodeFailed(encoder, -1, reason.IsEmpty() ? L"Encoding error" : reason.GetString());
    }
    callback->OnEncodeFinished(encoder);
}
