#include "encoders/CApeEncoder.h"

#include "core/files/KXFilename.h"
#include "core/threads/UsableProcessors.h"

namespace
{

// A fifth more than announced, to the nearest byte: a host may only have estimated the length.
int64_t GetMaxAudioBytes(int64_t totalBytes)
{
    if (totalBytes < 0 || totalBytes > INT64_MAX / 2)
        return APE::kUnknownAudioBytes;
    return totalBytes + (totalBytes + 2) / 5;
}

} // namespace

bool CApeEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes)
{
    if (!KXEncoderBase::StartBufferBased(format, totalBytes))
        return false;

    m_pAPECompress = APE::CreateIAPECompress(GetUsableProcessorCount());
    const APE::WaveFormat input{format->wFormatTag, format->nChannels, format->nSamplesPerSec, format->wBitsPerSample};
    return m_pAPECompress->Start(KXFilename(m_strDestinationFilename).GetSystemPath(), input,
                                 GetMaxAudioBytes(totalBytes), GetSettingInt(kSettingCompression)) == APE::Status::Ok;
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
    if (!APE::IsValidLevel(GetSettingInt(kSettingCompression)))
        LoadDefaultSettings();
}
