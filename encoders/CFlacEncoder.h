/*
 * Drives libFLAC through the start, encode and finish calls of KXEncoderBase and gets the
 * compressed stream back through the library's callbacks. Inheriting Stream privately lets the
 * class override those callbacks without offering the library's interface to hosts. The file,
 * metadata and sample buffers are members because they have to last from one call to the next.
 */
#pragma once

#include "core/files/KXFile.h"
#include "encoders/CBlockAssembler.h"
#include "encoders/KXEncoderBase.h"

#include <FLAC++/encoder.h>
#include <memory>

class CLogHelper;

// Writes 8-, 16- or 24-bit integer PCM as FLAC or Ogg FLAC. Every failure leaves its reason in "Last Error".
class CFlacEncoder : public KXEncoderBase, private FLAC::Encoder::Stream
{
public:
    static constexpr const wchar_t* kSettingQuality = L"Quality";
    static constexpr const wchar_t* kSettingVerify = L"Verify";
    static constexpr const wchar_t* kSettingAddPadding = L"AddPB";
    static constexpr const wchar_t* kSettingAddSeekTable = L"AddST";
    static constexpr const wchar_t* kSettingOgg = L"Ogg";
    static constexpr int kDefaultQuality = 6;

    explicit CFlacEncoder(IKXEncoderCallback* callback);
    // Members are destroyed before the Stream base, so a stream still open after this body would
    // outlive the file and metadata it uses.
    ~CFlacEncoder() override;

    bool StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes) override;
    bool EncodeBufferBased(unsigned char* data, int bytes) override;
    bool FinishBufferBased() override;
    bool Options() override;

    KXString GetDisplayName() override { return EncoderNames::kFlac; }
    KXString GetExtensionWithoutDot() override { return GetIsOgg() ? L"ogg" : L"flac"; }
    int GetEstimatedBitrate() override { return kLosslessBitrate; }
    void LoadDefaultSettings() override;

private:
    static constexpr size_t kBufferFrames = 2048;

    enum class EStage
    {
        NeverStarted,
        Running,
        Finished,
    };

    struct WRITEID
    {
        bool m_bError = false; // Once set, nothing more of this run reaches the file.
        KXFile m_File;
    };

    struct MetadataDeleter
    {
        void operator()(FLAC__StreamMetadata* block) const;
    };

    FLAC__StreamEncoderSeekStatus seek_callback(FLAC__uint64 offset) override;
    FLAC__StreamEncoderTellStatus tell_callback(FLAC__uint64* offset) override;
    FLAC__StreamEncoderWriteStatus write_callback(const FLAC__byte buffer[], size_t bytes, uint32_t samples,
                                                  uint32_t frame) override;
    // libFLAC reads back its own output only for Ogg, where it rewrites the first pages once the
    // totals are known.
    FLAC__StreamEncoderReadStatus read_callback(FLAC__byte buffer[], size_t* bytes) override;

    bool GetIsOgg() const { return GetSettingInt(kSettingOgg) != 0; }
    KXString GetUnsupportedReason(const tWAVEFORMATEX& format) const;
    bool Configure(const CLogHelper& log, int64_t totalFrames);
    bool SetMetadata(const CLogHelper& log, int64_t totalFrames);
    bool SetSeekTable(int64_t totalFrames, uint32_t sampleRate);
    bool Initialize(const CLogHelper& log);
    bool ProcessFrames(const uint8_t* frames, size_t count);
    KXString EndStream();
    bool EndLastPage();
    bool Fail(const CLogHelper& log, const KXString& reason);

    WRITEID m_WriteID;
    // libFLAC keeps pointers to metadata blocks, not copies, so this and m_Padding must stay alive
    // and in place until the stream is finished.
    std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter> m_SeekTable;
    FLAC__StreamMetadata m_Padding = {};
    CBlockAssembler m_InputBuffer;
    // One row per channel, as libFLAC takes samples: 8 rows of 2,048 four-byte values put 64 KiB
    // inside each object.
    FLAC__int32 m_ChannelBuffers[FLAC__MAX_CHANNELS][kBufferFrames];
    FLAC__int32* m_ChannelPointers[FLAC__MAX_CHANNELS];
    EStage m_Stage = EStage::NeverStarted;
    bool m_bAnyFrames = false;
};
