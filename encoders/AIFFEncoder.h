#pragma once

#include "encoders/KXEncoderBase.h"
#include "encoders/writers/AIFFCreator.h"

// Writes integer PCM of up to 32 bits into an AIFF file. It has no settings. Only a refused format leaves its reason in
// "Last Error".
class AIFFEncoder : public KXEncoderBase
{
public:
    using KXEncoderBase::KXEncoderBase;

    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    bool FinishBufferBased() override;

    KXString GetDisplayName() override { return EncoderNames::kAiff; }
    KXString GetExtensionWithoutDot() override { return L"aif"; }
    // In bits per second.
    int GetEstimatedBitrate() override { return static_cast<int>(m_AIFFCreator.GetAudioFormat().nAvgBytesPerSec * 8); }
    bool GetSupportStreaming() override { return true; }
    int GetConfigurableType() override { return CONFIGURABLE_NO; }

private:
    AIFFCreator m_AIFFCreator;
};
