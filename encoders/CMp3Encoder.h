#pragma once

#include "core/containers/KXPtr.h"
#include "core/services/IKXPlayer.h"
#include "encoders/CBlockAssembler.h"
#include "encoders/KXEncoderBase.h"
#include "encoders/writers/CEncoderPipe.h"

#include <vector>

// Pipes the PCM into the LAME program, which writes the MP3 file. The settings are those of Mp3Settings.h. A rate so
// low that LAME's own resampler would lengthen the audio is brought to MP3's lowest rate first, and an input without
// audio gets one frame of silence, as LAME makes no file that decoders read of none.
class CMp3Encoder : public KXEncoderBase, private IKXAudioPlayerFormatConverterOutput
{
public:
    using KXEncoderBase::KXEncoderBase;
    ~CMp3Encoder() override { AbandonRun(); }

    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    bool FinishBufferBased() override;
    bool Options() override;
    // Whether LAME is there. This, like a start, installs it when it is missing.
    bool Verify() override;

    KXString GetDisplayName() override { return EncoderNames::kMp3; }
    KXString GetExtensionWithoutDot() override { return L"mp3"; }
    int GetEstimatedBitrate() override;
    bool GetSupportStreaming() override { return true; }
    void LoadDefaultSettings() override;

    // The settings of a transcode profile; the defaults unless it is one of the MP3 profiles.
    void LoadSettings(int profile);

private:
    static constexpr uint64_t kUnlimitedSpace = UINT64_MAX;

    bool CreateTempFile();
    const KXString& GetOutputFilename() const;
    // The switches are the user's, without those about LAME's input, and name the LAME in use.
    KXString BuildCommand(KXString switches, bool ignoreLength) const;
    void UpdateFreeDiskSpace();
    bool Reserve(uint64_t bytes);
    bool SendToLame(const unsigned char* data, int bytes);
    bool StartRateConverter();
    bool SendSilenceWhenEmpty();
    KXString CompleteRun();
    void AbandonRun();

    bool m_bSendWAVHeader = true;
    // A budget that is charged with the PCM, which is more than the MP3 takes, and measured again when it is used up.
    uint64_t m_nFreeDiskSpace = kUnlimitedSpace;
    uint64_t m_nBytesLameWillRead = kUnlimitedSpace;
    CEncoderPipe m_EncoderPipe;
    KXString m_strTempFilename; // What LAME writes in place of a destination that is not plain ASCII.
    bool m_bBufferRefused = false;
    uint64_t m_nAudioBytesSent = 0;

    // What the resampler makes goes to LAME as 32-bit floats.
    void Insert(double* samples, int frames) override;
    int GetMaximumInsertBlocks() override { return m_bBufferRefused ? 0 : kConvertedBlockFrames; }

    static constexpr int kConvertedBlockFrames = 4096;
    KXPtr<IKXAudioPlayerFormatConverter> m_pRateConverter;
    bool m_bConvertingRate = false; // Once LAME has its header.
    CBlockAssembler m_InputFrames;
    std::vector<float> m_aryConverted;
};
