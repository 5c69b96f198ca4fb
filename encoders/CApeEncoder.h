#pragma once

#include "codecs/ape/APECompress.h"
#include "encoders/KXEncoderBase.h"

// Writes plain 8-, 16- or 24-bit integer PCM in one or two channels as Monkey's Audio. Only a refused format leaves
// its reason in "Last Error".
class CApeEncoder : public KXEncoderBase
{
public:
    static constexpr const wchar_t* kSettingCompression = L"Compression";
    static constexpr int kDefaultCompression = APE::kLevelNormal;

    using KXEncoderBase::KXEncoderBase;

    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    bool FinishBufferBased() override;
    bool Options() override;

    KXString GetDisplayName() override { return EncoderNames::kApe; }
    KXString GetExtensionWithoutDot() override { return L"ape"; }
    int GetEstimatedBitrate() override { return kLosslessBitrate; }
    void LoadDefaultSettings() override;
    void ValidateSettings() override;

private:
    std::unique_ptr<APE::IAPECompress> m_pAPECompress;
};
