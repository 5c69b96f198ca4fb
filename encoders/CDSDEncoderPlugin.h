#pragma once

#include "core/services/IKXReader.h"
#include "encoders/CBlockAssembler.h"
#include "encoders/KXEncoderBase.h"
#include "encoders/writers/CDSDEncoder.h"
#include "encoders/writers/DSFHeader.h"

// Converts integer or floating-point PCM of up to six channels to DSD in a DSF file. A start empties "Last Error", and
// only a refused format leaves its reason there.
class CDSDEncoderPlugin : public KXEncoderBase
{
public:
    static constexpr const wchar_t* kSettingSampleRate = L"SampleRate";
    static constexpr int kDefaultSampleRate = kDSD64Rate;

    using KXEncoderBase::KXEncoderBase;

    // Without a format, that of the last start holds.
    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    // After a failure, the rest of the run fails too.
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    bool FinishBufferBased() override;
    bool Options() override;

    KXString GetDisplayName() override { return EncoderNames::kDsd; }
    KXString GetExtensionWithoutDot() override { return L"dsf"; }
    int GetEstimatedBitrate() override { return 2 * kDSD64Rate / 1000; }
    void LoadDefaultSettings() override;
    void ValidateSettings() override;

private:
    bool CreateFile(int dsdRate);
    bool EncodeFrames(const uint8_t* frames, size_t count);
    bool OutputFromEncoder(bool final);
    bool CompleteHeader();
    bool Write(const void* data, size_t bytes);

    KXReaderPtr m_pReader;
    std::unique_ptr<CDSDEncoder> m_pDSDEncoder;
    CAudioFormat m_PCMFormat;
    CAudioFormat m_DSDFormat;
    DSFHeader m_DSFHeader;
    int64_t m_nBytesPerChannel = 0; // Without the padding of the last block.
    CBlockAssembler m_Frames;
    bool m_bRunning = false;
};
