/*
 * Encodes PCM buffers to native or Ogg FLAC through libFLAC's stream encoder, which calls back to
 * write, seek, tell and read in m_WriteID.m_File. A start checks the format, sets up encoder and
 * metadata, and only then empties the destination and initializes the stream. Buffers are cut into
 * whole frames, spread over one array for each channel and passed to process(). EndStream finishes
 * libFLAC and closes the file, whether after a normal run, a failed initialization or in the
 * destructor. File errors met in the callbacks gather in m_bError, and m_Stage tells whether a
 * stream is open.
 */
#include "encoders/CFlacEncoder.h"

#include "audio/ByteOrder.h"
#include "core/app/CLogHelper.h"

#include <FLAC/metadata.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <ogg/ogg.h>
#include <vector>

namespace
{

// Lets tags grow later without the audio behind them having to move.
constexpr uint32_t kPaddingBytes = 4096;

// A short file gets a seek point for each second, a very short one a single point in the middle.
constexpr int64_t kFewestSecondsForSpacedPoints = 3;
constexpr int64_t kMostSecondsForPointEachSecond = 10;
constexpr uint32_t kSeekPointsOfLongFile = 100;
constexpr int kUnsignedZero = 128; // Of 8-bit samples, which alone are stored unsigned.

// Wider samples are signed: the shift left puts their sign bit on top, and the arithmetic shift
// back copies it down. The 24-bit bytes FF FF FF load as 0x00FFFFFF, become 0xFFFFFF00 and end as
// -1. An 8-bit 0 becomes -128.
template <size_t Width>
FLAC__int32 LoadSample(const uint8_t* bytes)
{
    if constexpr (Width == 1)
        return bytes[0] - kUnsignedZero;
    constexpr int kUnusedBits = 32 - 8 * Width;
    return static_cast<int32_t>(LoadLittleEndian<uint32_t, Width>(bytes) << kUnusedBits) >> kUnusedBits;
}

// Goes through the frames once for each channel, stepping over the other channels' samples. In
// 16-bit stereo the right channel starts at byte 2 and steps by 4. Each buffer needs room for
// `count` samples.
template <size_t Width>
void Deinterleave(const uint8_t* frames, size_t count, size_t channels, FLAC__int32* const* buffers)
{
    for (size_t channel = 0; channel < channels; ++channel)
    {
        const uint8_t* sample = frames + channel * Width;
        FLAC__int32* buffer = buffers[channel];
        for (size_t i = 0; i < count; ++i, sample += channels * Width)
            buffer[i] = LoadSample<Width>(sample);
    }
}

const char* BoolText(bool value)
{
    return value ? "True" : "False";
}

KXString DescribeFailure(FLAC__StreamEncoderState state)
{
    return KXFormatString(L"Failed to process data correctly (state: %s)", FLAC__StreamEncoderStateString[state]);
}

} // namespace

CFlacEncoder::CFlacEncoder(IKXEncoderCallback* callback) : KXEncoderBase(callback)
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::CFlacEncoder", /*logStartAndFinish=*/true);
    // process() takes an array of channel pointers, which is filled once here and serves every
    // chunk.
    std::copy(std::begin(m_ChannelBuffers), std::end(m_ChannelBuffers), m_ChannelPointers);
}

CFlacEncoder::~CFlacEncoder()
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::~CFlacEncoder", /*logStartAndFinish=*/true);
    // Left to libFLAC's own destructor, the last frame would go to callbacks that no longer exist.
    if (m_Stage == EStage::Running)
        EndStream();
}

void CFlacEncoder::LoadDefaultSettings()
{
    SetSettingInt(kSettingQuality, kDefaultQuality);
    SetSettingInt(kSettingVerify, 0);
    SetSettingInt(kSettingAddPadding, 1);
    SetSettingInt(kSettingAddSeekTable, 1);
    SetSettingInt(kSettingOgg, 0);
}

bool CFlacEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t totalBytes)
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::StartBufferBased", /*logStartAndFinish=*/true);
    // A start during a run is refused before anything of that run's stream or file is touched.
    // is_valid() is false when libFLAC could not allocate its encoder.
    if (m_Stage == EStage::Running || !is_valid())
        return Fail(log, L"settings error");
    if (!KXEncoderBase::StartBufferBased(format, totalBytes))
        return false;

    // libFLAC would refuse some of these too, but only after the destination has been emptied.
    if (const KXString reason = GetUnsupportedReason(*format); !reason.IsEmpty())
        return Fail(log, reason);

    // A negative length counts as 0, which libFLAC takes for unknown and for which SetMetadata
    // adds no seek table. The division relies on GetUnsupportedReason having refused a frame size
    // of 0. 1,764,000 bytes in frames of 4 are 441,000 frames.
    const int64_t totalFrames = std::max<int64_t>(totalBytes, 0) / m_AudioFormat.nBlockAlign;
    log.Log("Blocks: %d", totalFrames);
    // The result is held back so that SetMetadata runs even after a refused setting. Either
    // failure ends the start while the destination is still untouched.
    const bool configured = Configure(log, totalFrames);
    if (!SetMetadata(log, totalFrames) || !configured)
        return Fail(log, L"settings error");

    // Ogg pages are read back when the header is rewritten.
    if (!m_WriteID.m_File.Open(m_strDestinationFilename, GetIsOgg() ? KXFile::AccessReadWrite : KXFile::AccessWrite,
                               GetIsOgg() ? KXFile::ShareReadWrite : KXFile::ShareWrite, KXFile::CreateAlways))
        return Fail(log, KXFormatString(L"Failed to create / open output file:\r\n%s", m_strDestinationFilename));
    // Must be cleared before Initialize, which already writes the stream's header through
    // write_callback, and that refuses all writes while the flag is set.
    m_WriteID.m_bError = false;

    if (!Initialize(log))
    {
        // Closes the file and takes libFLAC back to its uninitialized state, so that another start
        // can configure it. m_Stage is not Running yet, so the destructor will not end the stream
        // again.
        EndStream();
        return Fail(log, L"Failed to init");
    }
    // Drops the part of a frame that an earlier run may have left.
    m_InputBuffer.Reset(m_AudioFormat.nBlockAlign);
    m_Stage = EStage::Running;
    m_bAnyFrames = false;
    return true;
}

bool CFlacEncoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::EncodeBuffer");
    if (bytes == 0)
        return true;
    // If a first start has failed, its reason stays in the last error. After a finished run the
    // call gets past this line, and fails below on libFLAC's state.
    if (m_Stage == EStage::NeverStarted)
        return false;
    if (!data || bytes < 0)
        return Fail(log, L"Failed to format input samples");

    const auto process = [this](const uint8_t* frames, size_t count) { return ProcessFrames(frames, count); };
    // Feed joins frames that are split between buffers. With frames of 4 bytes, a buffer of 6
    // passes on one frame and holds 2 bytes; the next 6 bytes complete that frame and give one
    // more.
    if (get_state() != FLAC__STREAM_ENCODER_OK || !m_InputBuffer.Feed({data, static_cast<size_t>(bytes)}, process))
        return Fail(log, DescribeFailure(get_state()));
    return true;
}

bool CFlacEncoder::FinishBufferBased()
{
    const CLogHelper log(LOG_CATEGORY_FLAC, "CFlacEncoder::FinishBufferBased", /*logStartAndFinish=*/true);
    if (m_Stage != EStage::Running)
        return Fail(log, DescribeFailure(get_state()));

    // Set before the stream ends, so that even a failed end is not repeated by the destructor or a
    // second finish.
    m_Stage = EStage::Finished;
    const KXString failure = EndStream();
    return failure.IsEmpty() || Fail(log, failure);
}

// Empty for a format that the encoder takes. Otherwise what it takes, which tells a user more than that the header is
// not supported; a channel count or a rate that libFLAC would refuse is named here too, before the file is made.
KXString CFlacEncoder::GetUnsupportedReason(const tWAVEFORMATEX& format) const
{
    // ProcessFrames chooses its sample loader by these three sizes, so a further size needs a
    // loader there too.
    const int bits = m_AudioFormat.wBitsPerSample;
    if (!HasFormatTag(format, WAVE_FORMAT_PCM) || (bits != 8 && bits != 16 && bits != 24))
        return L"FLAC takes integer samples of 8, 16 or 24 bits";
    if (m_AudioFormat.nChannels == 0 || m_AudioFormat.nChannels > FLAC__MAX_CHANNELS)
        return L"FLAC takes 1 to 8 channels";
    // Configure asks for the streamable subset, with which libFLAC refuses other rates at
    // initialization. 88,200 Hz passes as a multiple of 10, while 88,201 Hz does not.
    if (!FLAC__format_sample_rate_is_subset(m_AudioFormat.nSamplesPerSec))
        return L"FLAC takes rates up to 65,535 Hz, and multiples of 10 Hz up to 655,350 Hz";
    if (m_AudioFormat.nBlockAlign == 0)
        return L"the format gives no size of a frame";
    return {};
}

bool CFlacEncoder::Configure(const CLogHelper& log, int64_t totalFrames)
{
    // libFLAC accepts these settings only while no stream is initialized. The first refusal skips
    // the rest.
    const bool configured = set_bits_per_sample(m_AudioFormat.wBitsPerSample) &&
                            set_channels(m_AudioFormat.nChannels) && set_sample_rate(m_AudioFormat.nSamplesPerSec) &&
                            set_total_samples_estimate(totalFrames) && set_streamable_subset(true) &&
                            set_verify(GetSettingInt(kSettingVerify) != 0) &&
                            set_compression_level(static_cast<uint32_t>(GetSettingInt(kSettingQuality)));
    log.Log(configured ? "Successfully completed Encoder setup" : "WARNING - error in Encoder setup");
    return configured;
}

bool CFlacEncoder::SetMetadata(const CLogHelper& log, int64_t totalFrames)
{
    log.Log("Setting up MetaData blocks");
    // libFLAC keeps pointers to the blocks until the stream is finished, and fills in the seek
    // points as it encodes. The blocks are therefore members, not locals.
    std::vector<FLAC__StreamMetadata*> blocks;

    const bool addSeekTable = totalFrames != 0 && GetSettingInt(kSettingAddSeekTable) != 0;
    log.Log(addSeekTable ? "Adding SeekTable" : "Not Adding SeekTable");
    if (addSeekTable)
    {
        if (!SetSeekTable(totalFrames, get_sample_rate()))
            return false;
        blocks.push_back(m_SeekTable.get());
    }

    const bool addPadding = GetSettingInt(kSettingAddPadding) != 0;
    log.Log(addPadding ? "    Adding Padding Block" : "Not Adding Padding Block");
    if (addPadding)
    {
        m_Padding.type = FLAC__METADATA_TYPE_PADDING;
        // The length leaves out the block's own header of 4 bytes.
        m_Padding.length = kPaddingBytes;
        blocks.push_back(&m_Padding);
    }

    // Also without blocks, so that libFLAC forgets those of a start that failed.
    return set_metadata(blocks.data(), static_cast<uint32_t>(blocks.size()));
}

// Makes a template of target frames, whose file offsets libFLAC fills in during encoding. At
// 44,100 Hz, 88,200 frames are 2 seconds and get one point at frame 44,100; 5 seconds get 5
// points, and 11 seconds get 100.
bool CFlacEncoder::SetSeekTable(int64_t totalFrames, uint32_t sampleRate)
{
    const CLogHelper log(LOG_CATEGORY_FLAC,
                         KXFormatString(L"EncoderImpl::SetSeekTable(&st, %d, %d)", totalFrames, sampleRate));
    m_SeekTable.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE));
    FLAC__StreamMetadata* table = m_SeekTable.get();
    if (!table)
        return false;

    // Part of a second is dropped, so 2.9 seconds still count as a very short file.
    const int64_t seconds = totalFrames / sampleRate;
    const auto points =
        seconds > kMostSecondsForPointEachSecond ? kSeekPointsOfLongFile : static_cast<uint32_t>(seconds);
    const bool filled = seconds >= kFewestSecondsForSpacedPoints
                            ? FLAC__metadata_object_seektable_template_append_spaced_points(table, points, totalFrames)
                            : FLAC__metadata_object_seektable_template_append_point(table, totalFrames / 2);
    // libFLAC refuses a table whose points are out of order or repeated; compacting removes the
    // repeated ones.
    return filled && FLAC__metadata_object_seektable_template_sort(table, /*compact=*/true);
}

bool CFlacEncoder::Initialize(const CLogHelper& log)
{
    log.Log("Initializing the encoder with the following settings:");
    log.Log("bits per sample = %d", get_bits_per_sample());
    log.Log("channel         = %d", get_channels());
    log.Log("sample rate     = %d", get_sample_rate());
    log.Log("verify          = %s", BoolText(get_verify()));
    log.Log("ogg             = %s", BoolText(GetIsOgg()));

    if (!GetIsOgg())
        return init() == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    // Ogg tells the streams in one file apart by serial number, so files that may later be joined
    // should not all carry the same one.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return set_ogg_serial_number(std::rand()) && init_ogg() == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
}

bool CFlacEncoder::ProcessFrames(const uint8_t* frames, size_t count)
{
    // Indexed by bytes per sample less one: 8 bits take entry 0 and 24 bits entry 2.
    // GetUnsupportedReason keeps other sizes away.
    constexpr decltype(&Deinterleave<1>) kByWidth[] = {Deinterleave<1>, Deinterleave<2>, Deinterleave<3>};
    const auto deinterleave = kByWidth[m_AudioFormat.wBitsPerSample / 8 - 1];

    // EndStream needs this to know whether an Ogg stream got a last page from its audio.
    m_bAnyFrames |= count > 0;
    while (count > 0)
    {
        // A run may be longer than the channel buffers, so it goes through them in chunks, the
        // last of which may be shorter.
        const size_t taken = std::min(count, kBufferFrames);
        deinterleave(frames, taken, m_AudioFormat.nChannels, m_ChannelPointers);
        // The count is in frames, that is, samples of one channel, not of all together.
        if (!process(m_ChannelPointers, static_cast<uint32_t>(taken)))
            return false;
        frames += taken * m_AudioFormat.nBlockAlign;
        count -= taken;
    }
    return true;
}

// Leaves libFLAC ready for another run and the file closed. Gives the reason when the file is not complete.
KXString CFlacEncoder::EndStream()
{
    // finish() reports only its own failure, not an earlier one, and needs a second call to leave the failed state.
    FLAC__StreamEncoderState state = get_state();
    if (!finish())
    {
        // The failure may have come up only in finish(), so the state is read again before the
        // second call resets it.
        state = get_state();
        finish();
    }
    else if (GetIsOgg() && !m_bAnyFrames)
    {
        // Comes after finish(), which may still rewrite the header pages, and before the file is
        // closed.
        m_WriteID.m_bError |= !EndLastPage();
    }
    // The operator does not skip its right side, so the file is closed even after an earlier
    // error. A failed close counts like a failed write.
    m_WriteID.m_bError |= !m_WriteID.m_File.Close();

    // libFLAC's own state goes first. A file error that it did not notice, as in EndLastPage or
    // the close, is reported as the state that it uses for failed callbacks.
    if (state != FLAC__STREAM_ENCODER_OK)
        return DescribeFailure(state);
    return m_WriteID.m_bError ? DescribeFailure(FLAC__STREAM_ENCODER_CLIENT_ERROR) : KXString();
}

// libFLAC ends an Ogg stream on the page of its last frame, so one without frames would have no last page. The header
// pages of such a stream are all there is, and few.
bool CFlacEncoder::EndLastPage()
{
    // Byte 5 of an Ogg page header holds its flags, of which this one ends the stream.
    constexpr size_t kHeaderTypeAt = 5;
    constexpr unsigned char kLastPage = 0x04;

    KXFile& file = m_WriteID.m_File;
    const long long length = file.GetLength();
    // The whole file is read into memory at once, and its length has to fit the narrower types of
    // the calls below.
    if (length <= 0 || length > std::numeric_limits<int>::max() || file.SetPosition(0) != 0)
        return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // Frees the buffer on every way out. `last` points into that buffer, so it must not be used
    // after this function.
    const std::unique_ptr<ogg_sync_state, decltype(&ogg_sync_clear)> owner(&sync, ogg_sync_clear);
    char* bytes = ogg_sync_buffer(&sync, static_cast<long>(length));
    unsigned read = 0;
    if (!bytes || !file.Read(bytes, static_cast<unsigned>(length), read) || read != length ||
        ogg_sync_wrote(&sync, static_cast<long>(length)) != 0)
        return false;

    // Every byte belongs to a whole page, and the last one is marked so.
    ogg_page page = {}, last = {};
    long long offset = 0, lastOffset = -1;
    // pageseek gives a page's size, 0 when no whole page is left, or a negative count of bytes
    // skipped to find one. Pages of 79 and 200 bytes move `offset` to 79 and then 279, and leave
    // `lastOffset` at 79.
    for (long taken = 0; (taken = ogg_sync_pageseek(&sync, &page)) != 0; offset += taken)
    {
        if (taken < 0)
            return false;
        last = page;
        lastOffset = offset;
    }
    // An incomplete page at the end leaves `offset` short of the length.
    if (lastOffset < 0 || offset != length)
        return false;
    last.header[kHeaderTypeAt] |= kLastPage;
    // The checksum covers the flags, so it is computed after the change. It lies in the header
    // itself, and the body is unchanged, so writing back the header is enough.
    ogg_page_checksum_set(&last);
    return file.SetPosition(lastOffset) == lastOffset &&
           file.Write(last.header, static_cast<unsigned>(last.header_len));
}

// The result is false in every case, so that callers can log, keep the reason and return in one
// statement.
bool CFlacEncoder::Fail(const CLogHelper& log, const KXString& reason)
{
    m_strLastError = reason;
    log.Log("ERROR - %s", reason);
    return false;
}

void CFlacEncoder::MetadataDeleter::operator()(FLAC__StreamMetadata* block) const
{
    FLAC__metadata_object_delete(block);
}

// libFLAC seeks back at the end of a stream to complete the header and the seek table.
FLAC__StreamEncoderSeekStatus CFlacEncoder::seek_callback(FLAC__uint64 offset)
{
    return m_WriteID.m_File.SetPosition(static_cast<long long>(offset)) < 0 ? FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR
                                                                            : FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus CFlacEncoder::tell_callback(FLAC__uint64* offset)
{
    const long long position = m_WriteID.m_File.GetPosition();
    if (position < 0)
        return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
    *offset = static_cast<FLAC__uint64>(position);
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

FLAC__StreamEncoderWriteStatus CFlacEncoder::write_callback(const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t)
{
    // After one failed write the later ones are refused too, so nothing is written behind a gap.
    // The flag also lets EndStream report the failure.
    if (!m_WriteID.m_bError && m_WriteID.m_File.Write(buffer, static_cast<unsigned>(bytes)))
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    m_WriteID.m_bError = true;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

FLAC__StreamEncoderReadStatus CFlacEncoder::read_callback(FLAC__byte buffer[], size_t* bytes)
{
    KXFile& file = m_WriteID.m_File;
    unsigned read = 0;
    // `bytes` brings the room in the buffer and takes back the count that was read. An earlier
    // error skips the read and leaves that count at 0.
    m_WriteID.m_bError = m_WriteID.m_bError || !file.Read(buffer, static_cast<unsigned>(*bytes), read);
    *bytes = read;
    if (m_WriteID.m_bError)
        return FLAC__STREAM_ENCODER_READ_STATUS_ABORT;
    // A read that just reaches the end already reports it, along with the bytes that it got.
    return file.GetPosition() == file.GetLength() ? FLAC__STREAM_ENCODER_READ_STATUS_END_OF_STREAM
                                                  : FLAC__STREAM_ENCODER_READ_STATUS_CONTINUE;
}
