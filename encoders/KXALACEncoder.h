#pragma once

#include "encoders/KXEncoderBase.h"

// Writes 16-, 20-, 24- or 32-bit integer PCM in up to eight channels as Apple Lossless in an M4A file.
// Takes channels in WAVE's order and stores them in its own, which decoders read by the count alone: by the mask of
// an extensible format where it names the speakers of that layout, else as the usual WAVE layout for the count. It
// has no settings. A refused format, and a file that cannot be made or completed, leave their reason in "Last Error",
// and a failure of the system its cause in errno.
class KXALACEncoder : public KXEncoderBase
{
public:
    explicit KXALACEncoder(IKXEncoderCallback* callback);
    ~KXALACEncoder() override;

    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    // Only now does the destination become an M4A file, and a failed write show.
    bool FinishBufferBased() override;

    KXString GetDisplayName() override { return EncoderNames::kAlac; }
    KXString GetExtensionWithoutDot() override { return L"m4a"; }
    int GetEstimatedBitrate() override { return kLosslessBitrate; }
    int GetConfigurableType() override { return CONFIGURABLE_NO; }

private:
    class CRun;

    void EndRun();

    std::unique_ptr<CRun> m_pRun;
};
