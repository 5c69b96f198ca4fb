#pragma once

#include "encoders/KXEncoderBase.h"
#include "encoders/writers/CWAVCreator.h"

// Writes the PCM unchanged into a WAVE file or, by its settings, without a header and big-endian. Only a refused format
// leaves its reason in "Last Error".
class CWavEncoder : public KXEncoderBase
{
public:
    static constexpr const wchar_t* kSettingNoHeader = L"NOHDR";
    static constexpr const wchar_t* kSettingL16 = L"L16";
    static constexpr const wchar_t* kSettingL24 = L"L24";

    using KXEncoderBase::KXEncoderBase;

    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    bool FinishBufferBased() override;
    bool Options() override;

    KXString GetDisplayName() override { return EncoderNames::kWav; }
    KXString GetExtensionWithoutDot() override;
    // In bits per second.
    int GetEstimatedBitrate() override { return static_cast<int>(m_WAVCreator.GetAudioFormat().nAvgBytesPerSec * 8); }
    bool GetSupportStreaming() override { return true; }
    bool GetUncompressedWaveOutput() override { return true; }

private:
    bool GetIsHeaderless() const { return GetSettingInt(kSettingNoHeader) == 1; }

    CWAVCreator m_WAVCreator;
};
