#include "encoders/KXALACEncoder.h"

#include "codecs/OrderedPipeline.h"
#include "codecs/alac/ALACEncoder.h"
#include "core/files/KXFileSystem.h"
#include "core/threads/UsableProcessors.h"
#include "mp4/CMp4File.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace
{

constexpr uint32_t kFramesPerPacket = ALACSpecificConfig::kFrameLength;

constexpr size_t kFewestReorderedChannels = 3;
constexpr size_t kMostChannels = 8;

constexpr uint32_t kCentre = SPEAKER_FRONT_CENTER;
constexpr uint32_t kLeft = SPEAKER_FRONT_LEFT;
constexpr uint32_t kRight = SPEAKER_FRONT_RIGHT;
constexpr uint32_t kLeftOfCentre = SPEAKER_FRONT_LEFT_OF_CENTER;
constexpr uint32_t kRightOfCentre = SPEAKER_FRONT_RIGHT_OF_CENTER;
constexpr uint32_t kLeftSurround = SPEAKER_BACK_LEFT | SPEAKER_SIDE_LEFT;
constexpr uint32_t kRightSurround = SPEAKER_BACK_RIGHT | SPEAKER_SIDE_RIGHT;
constexpr uint32_t kCentreSurround = SPEAKER_BACK_CENTER;
constexpr uint32_t kLowFrequency = SPEAKER_LOW_FREQUENCY;

// By channel count from three: the speakers that each stored channel may stand for, in the stored order, which
// begins with the centre. Decoders take the layout from the count alone.
constexpr uint32_t kStoredSpeakers[][kMostChannels] = {
    {kCentre, kLeft, kRight},
    {kCentre, kLeft, kRight, kCentreSurround},
    {kCentre, kLeft, kRight, kLeftSurround, kRightSurround},
    {kCentre, kLeft, kRight, kLeftSurround, kRightSurround, kLowFrequency},
    {kCentre, kLeft, kRight, kLeftSurround, kRightSurround, kCentreSurround, kLowFrequency},
    {kCentre, kLeftOfCentre, kRightOfCentre, kLeft, kRight, kLeftSurround, kRightSurround, kLowFrequency},
};

// By channel count from three: the WAVE layout that the stored one stands for, taken when the input names none.
constexpr uint32_t kUsualMasks[] = {
    kLeft | kRight | kCentre,
    kLeft | kRight | kCentre | SPEAKER_BACK_CENTER,
    kLeft | kRight | kCentre | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT,
    kLeft | kRight | kCentre | kLowFrequency | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT,
    kLeft | kRight | kCentre | kLowFrequency | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT | SPEAKER_BACK_CENTER,
    kLeft | kRight | kCentre | kLowFrequency | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT | kLeftOfCentre | kRightOfCentre,
};

// For each stored channel, the place in a WAVE frame of the channel with that mask's speaker; nothing where one of
// the stored speakers is missing or doubled. A WAVE frame has its channels in the order of their bits.
std::vector<uint8_t> GetWavePlaces(std::span<const uint32_t> storedSpeakers, uint32_t mask)
{
    std::vector<uint8_t> places;
    for (const uint32_t speakers : storedSpeakers)
    {
        const uint32_t speaker = mask & speakers;
        if (std::popcount(speaker) != 1)
            return {};
        places.push_back(static_cast<uint8_t>(std::popcount(mask & (speaker - 1))));
    }
    return places;
}

// Nothing where the order stays: below three channels. An extensible format's mask is heeded where it has the
// speakers of the stored layout, with back and side surrounds alike; any other input takes the usual layout.
std::vector<uint8_t> GetWavePlaces(const tWAVEFORMATEX& format)
{
    const size_t channels = format.nChannels;
    if (channels < kFewestReorderedChannels || channels > kMostChannels)
        return {};

    const std::span storedSpeakers(kStoredSpeakers[channels - kFewestReorderedChannels], channels);
    const uint32_t mask = format.wFormatTag == WAVE_FORMAT_EXTENSIBLE
                              ? static_cast<const WAVEFORMATEXTENSIBLE&>(format).dwChannelMask
                              : 0;
    if (std::cmp_equal(std::popcount(mask), channels))
    {
        if (std::vector<uint8_t> places = GetWavePlaces(storedSpeakers, mask); !places.empty())
            return places;
    }
    return GetWavePlaces(storedSpeakers, kUsualMasks[channels - kFewestReorderedChannels]);
}

// Puts whole frames from WAVE's order of channels into the stored one.
void ReorderFromWave(std::span<const uint8_t> wave, std::span<const uint8_t> places, size_t sampleBytes,
                     uint8_t* stored)
{
    const size_t frameBytes = places.size() * sampleBytes;
    for (size_t frame = 0; frame + frameBytes <= wave.size(); frame += frameBytes)
    {
        for (size_t channel = 0; channel < places.size(); ++channel)
            std::memcpy(stored + frame + channel * sampleBytes, &wave[frame + places[channel] * sampleBytes],
                        sampleBytes);
    }
}

// Empty for a format that the codec takes.
KXString GetUnsupportedReason(const tWAVEFORMATEX& format)
{
    if (!HasFormatTag(format, WAVE_FORMAT_PCM) || ALACEncoder::GetDepthFlags(format.wBitsPerSample) == 0)
        return L"Apple Lossless takes integer samples of 16, 20, 24 or 32 bits";
    if (format.nChannels == 0 || format.nChannels > kMostChannels)
        return L"Apple Lossless takes 1 to 8 channels";
    if (format.nSamplesPerSec == 0)
        return L"the format gives no sample rate";
    return {};
}

AudioFormatDescription DescribeInput(const tWAVEFORMATEX& format)
{
    const uint32_t frameBytes = (format.wBitsPerSample + CHAR_BIT - 1) / CHAR_BIT * format.nChannels;
    return {.sampleRate = static_cast<double>(format.nSamplesPerSec),
            .formatID = AudioFormatDescription::kLinearPCM,
            .formatFlags = AudioFormatDescription::kSignedPackedFlags,
            .bytesPerPacket = frameBytes,
            .framesPerPacket = 1,
            .bytesPerFrame = frameBytes,
            .channelsPerFrame = format.nChannels,
            .bitsPerChannel = format.wBitsPerSample};
}

AudioFormatDescription DescribeOutput(const tWAVEFORMATEX& format)
{
    return {.sampleRate = static_cast<double>(format.nSamplesPerSec),
            .formatID = AudioFormatDescription::kAppleLossless,
            .formatFlags = ALACEncoder::GetDepthFlags(format.wBitsPerSample),
            .framesPerPacket = kFramesPerPacket,
            .channelsPerFrame = format.nChannels};
}

} // namespace

// Packets in the order of the stream, compressed together.
struct CPacketRun
{
    std::vector<uint8_t> pcm;
    size_t pcmBytes = 0;
    std::vector<uint8_t> packets; // Back to back.
    std::vector<int32_t> packetBytes;
    std::vector<uint8_t> ordered; // One packet in the stored order of channels.
    bool encoded = false;
};

// One file in the making. Runs of packets are compressed on worker threads, each with a codec of its own, and go to
// the container in stream order on the caller's thread.
class KXALACEncoder::CRun
{
public:
    // The codec judges the format before the destination is touched.
    bool Start(const tWAVEFORMATEX& format, const KXFilename& destination)
    {
        m_Input = DescribeInput(format);
        m_Output = DescribeOutput(format);
        if (!HasFormatTag(format, WAVE_FORMAT_PCM) || !StartCodec(m_Codec))
            return false;
        if (!m_Container.CreateALACContainer(destination, &format))
            return false;

        m_aryWavePlaces = GetWavePlaces(format);
        const size_t packetBytes = size_t{kFramesPerPacket} * m_Input.bytesPerFrame;
        m_nRunPackets = std::max<size_t>(kRunBytes / packetBytes, 1);
        const size_t runBytes = m_nRunPackets * (packetBytes + m_Codec.GetMaxPacketBytes());
        m_pPipeline = std::make_unique<codecs::OrderedPipeline<CPacketRun>>(
            codecs::PlanPipeline(GetUsableProcessorCount(), runBytes, kBudgetBytes),
            [this](CPacketRun& run, int context) { EncodeRun(run, context); },
            [this](CPacketRun& run) { return DeliverRun(run); });

        // The first codec keeps the stream's configuration; every other only compresses.
        for (int context = 1; context < m_pPipeline->GetContextCount(); ++context)
        {
            if (!StartCodec(*m_aryCodecs.emplace_back(std::make_unique<ALACEncoder>())))
                return false;
        }
        return true;
    }

    bool Encode(std::span<const uint8_t> pcm)
    {
        const size_t runBytes = m_nRunPackets * kFramesPerPacket * m_Input.bytesPerFrame;
        while (!pcm.empty())
        {
            if (!m_pFilling && !(m_pFilling = m_pPipeline->GetNext()))
                return false;
            CPacketRun& run = *m_pFilling;
            run.pcm.resize(runBytes);
            const size_t taken = std::min(pcm.size(), runBytes - run.pcmBytes);
            std::copy_n(pcm.begin(), taken, run.pcm.begin() + static_cast<ptrdiff_t>(run.pcmBytes));
            run.pcmBytes += taken;
            pcm = pcm.subspan(taken);
            if (run.pcmBytes == runBytes && !SubmitFilling())
                return false;
        }
        return !m_pPipeline->GetFailed();
    }

    // An incomplete last frame is dropped.
    bool Finish()
    {
        if (m_pFilling)
        {
            m_pFilling->pcmBytes -= m_pFilling->pcmBytes % m_Input.bytesPerFrame;
            if (m_pFilling->pcmBytes > 0 && !SubmitFilling())
                return false;
        }
        if (!m_pPipeline->Flush())
            return false;

        ALACSpecificConfig config;
        m_Codec.Finish();
        m_Codec.GetConfig(config);
        uint64_t totalBytes = m_Codec.GetTotalBytesGenerated();
        for (const auto& codec : m_aryCodecs)
        {
            codec->Finish();
            ALACSpecificConfig part;
            codec->GetConfig(part);
            config.maxFrameBytes = std::max<uint32_t>(config.maxFrameBytes, part.maxFrameBytes);
            totalBytes += codec->GetTotalBytesGenerated();
        }
        return m_Container.WriteEncodedFile(config, totalBytes);
    }

    const KXString& GetErrorText() const { return m_Container.GetErrorText(); }

private:
    // A run holds about this much PCM: enough to make a job worth handing over, few enough to share out evenly.
    static constexpr size_t kRunBytes = 128 * 1024;
    // What the runs in flight may hold at most, PCM and packets together.
    static constexpr size_t kBudgetBytes = 16 * 1024 * 1024;

    bool StartCodec(ALACEncoder& codec) const
    {
        codec.SetFrameSize(kFramesPerPacket);
        return codec.InitializeEncoder(m_Output) == ALACEncoder::Status::Ok;
    }

    bool SubmitFilling()
    {
        m_pFilling = nullptr;
        return m_pPipeline->Submit();
    }

    // On a worker: touches only the run and the codec of its context.
    void EncodeRun(CPacketRun& run, int context)
    {
        ALACEncoder& codec = context == 0 ? m_Codec : *m_aryCodecs[context - 1];
        const size_t packetBytes = size_t{kFramesPerPacket} * m_Input.bytesPerFrame;
        const size_t packets = (run.pcmBytes + packetBytes - 1) / packetBytes;
        run.packets.resize(packets * codec.GetMaxPacketBytes());
        run.packetBytes.resize(packets);
        run.ordered.resize(m_aryWavePlaces.empty() ? 0 : packetBytes);
        run.encoded = true;
        size_t written = 0;
        for (size_t i = 0; i < packets && run.encoded; ++i)
        {
            int32_t& bytes = run.packetBytes[i];
            bytes = static_cast<int32_t>(std::min(packetBytes, run.pcmBytes - i * packetBytes));
            const uint8_t* pcm = &run.pcm[i * packetBytes];
            if (!m_aryWavePlaces.empty())
            {
                ReorderFromWave({pcm, static_cast<size_t>(bytes)}, m_aryWavePlaces,
                                m_Input.bytesPerFrame / m_Input.channelsPerFrame, run.ordered.data());
                pcm = run.ordered.data();
            }
            run.encoded =
                codec.Encode(m_Input, m_Output, pcm, &run.packets[written], &bytes) == ALACEncoder::Status::Ok;
            written += static_cast<size_t>(bytes);
        }
    }

    bool DeliverRun(CPacketRun& run)
    {
        const size_t packetFrames = kFramesPerPacket;
        size_t read = 0;
        size_t framesLeft = run.pcmBytes / m_Input.bytesPerFrame;
        for (const int32_t bytes : run.packetBytes)
        {
            const auto frames = static_cast<uint32_t>(std::min(framesLeft, packetFrames));
            if (!m_Container.AddSample(&run.packets[read], static_cast<uint32_t>(bytes), frames))
                return false;
            read += static_cast<size_t>(bytes);
            framesLeft -= frames;
        }
        const bool encoded = run.encoded;
        run.pcmBytes = 0;
        return encoded;
    }

    ALACEncoder m_Codec;
    std::vector<std::unique_ptr<ALACEncoder>> m_aryCodecs; // For the contexts after the first.
    CMp4File m_Container{/*verifyLevel=*/0, /*allowMissingMdat=*/true};
    AudioFormatDescription m_Input;
    AudioFormatDescription m_Output;
    std::vector<uint8_t> m_aryWavePlaces;
    size_t m_nRunPackets = 1;
    CPacketRun* m_pFilling = nullptr;
    // Last: it delivers what it still holds to the container before that goes.
    std::unique_ptr<codecs::OrderedPipeline<CPacketRun>> m_pPipeline;
};

KXALACEncoder::KXALACEncoder(IKXEncoderCallback* callback) : KXEncoderBase(callback) {}

KXALACEncoder::~KXALACEncoder() = default;

bool KXALACEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t)
{
    CMp4File::s_RemoveCopiesOfEndedProcesses();
    m_pRun.reset();
    m_strLastError = format ? GetUnsupportedReason(*format) : KXString();
    if (!m_strLastError.IsEmpty())
        return false;
    // The file is put together in the temporary folder. Where that cannot be made the run fails at once, with the
    // cause in errno, rather than once all of the audio is in.
    const KXString folder = KXFileSystem::GetDirectoryTempKX();
    if (!KXFileSystem::MakeFolders(folder.ToFileSystemName(), S_IRWXU))
    {
        // In its own words, whatever the cause, and once.
        const int error = errno;
        KXString shown = folder;
        shown.TrimRight(L"/");
        m_strLastError = L"the temporary folder " + shown + L" cannot be made: " + KXString(std::strerror(error));
        errno = 0;
        return false;
    }
    m_pRun = std::make_unique<CRun>();
    if (format && m_pRun->Start(*format, m_strDestinationFilename))
        return true;
    m_strLastError = m_pRun->GetErrorText();
    EndRun();
    return false;
}

bool KXALACEncoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    if (!m_pRun || bytes < 0 || (!data && bytes > 0))
        return false;
    if (!m_pRun->Encode({data, static_cast<size_t>(bytes)}))
        EndRun();
    return m_pRun != nullptr;
}

bool KXALACEncoder::FinishBufferBased()
{
    const bool finished = m_pRun && m_pRun->Finish();
    if (!finished && m_pRun)
        m_strLastError = m_pRun->GetErrorText();
    EndRun();
    return finished;
}

// The reason for a failure stays in errno for the caller.
void KXALACEncoder::EndRun()
{
    const int error = errno;
    m_pRun.reset();
    errno = error;
}
