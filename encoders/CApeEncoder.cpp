/*
 * Feeds PCM buffers to a Monkey's Audio compressor that each start creates anew for the processors
 * at hand. The compressor judges the format itself, and only its refusal is turned into a text for
 * the user. Encoding and finishing fail as long as no start has made a compressor.
 */
#include "encoders/CApeEncoder.h"

#include "core/files/KXFilename.h"
#include "core/threads/UsableProcessors.h"

namespace
{

// A fifth more than announced, to the nearest byte: a host may only have estimated the length.
int64_t GetMaxAudioBytes(int64_t totalBytes)
{
    // The limit keeps the sum below from overflowing. 1,000 bytes give 1,000 + 1,002 / 5 = 1,200,
    // and 3 bytes give 3 + 5 / 5 = 4.
    if (totalBytes < 0 || totalBytes > INT64_MAX / 2)
        return APE::kUnknownAudioBytes;
    return totalBytes + (totalBytes + 2) / 5;
}

// What the compressor takes, for a format that it refused.
KXString GetUnsupportedReason(const tWAVEFORMATEX& format)
{
    if (format.wFormatTag == WAVE_FORMAT_EXTENSIBLE)
        return L"Monkey's Audio takes a plain format record, not an extensible one";
    if (format.wFormatTag != WAVE_FORMAT_PCM ||
        (format.wBitsPerSample != 8 && format.wBitsPerSample != 16 && format.wBitsPerSample != 24))
        return L"Monkey's Audio takes integer samples of 8, 16 or 24 bits";
    if (format.nChannels != 1 && format.nChannels != 2)
        return L"Monkey's Audio takes one or two channels";
    // Reached only when tag, sample size and channels all pass, so the rate is what remains to
    // blame.
    return L"the format gives no sample rate";
}

} // namespace

bool CApeEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes)
{
    if (!KXEncoderBase::StartBufferBased(format, totalBytes))
        return false;

    m_pAPECompress = APE::CreateIAPECompress(GetUsableProcessorCount());
    const APE::WaveFormat input{format->wFormatTag, format->nChannels, format->nSamplesPerSec, format->wBitsPerSample};
    const APE::Status status = m_pAPECompress->Start(KXFilename(m_strDestinationFilename).GetSystemPath(), input,
                                                     GetMaxAudioBytes(totalBytes), GetSettingInt(kSettingCompression));
    // Other failures, such as a file that cannot be made, set no reason here.
    if (status == APE::Status::BadFormat)
        m_strLastError = GetUnsupportedReason(*format);
    return status == APE::Status::Ok;
}

bool CApeEncoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    return m_pAPECompress && m_pAPECompress->AddData(data, bytes) == APE::Status::Ok;
}

bool CApeEncoder::FinishBufferBased()
{
    return m_pAPECompress && m_pAPECompress->Finish() == APE::Status::Ok;
}

void CApeEncoder::LoadDefaultSettings()
{
    SetSettingInt(kSettingCompression, kDefaultCompression);
}

void CApeEncoder::ValidateSettings()
{
    // An unknown level is replaced by the default.
    if (!APE::IsValidLevel(GetSettingInt(kSettingCompression)))
        LoadDefaultSettings();
}
