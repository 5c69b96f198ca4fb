#include "encoders/KXALACEncoder.h"

#include "codecs/alac/ALACEncoder.h"
#include "encoders/CBlockAssembler.h"
#include "mp4/CMp4File.h"

#include <bit>
#include <cstring>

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

// One file in the making.
class KXALACEncoder::CRun
{
public:
    // The codec judges the format before the destination is touched.
    bool Start(const tWAVEFORMATEX& format, const KXFilename& destination)
    {
        m_Input = DescribeInput(format);
        m_Output = DescribeOutput(format);
        m_Codec.SetFrameSize(kFramesPerPacket);
        if (!HasFormatTag(format, WAVE_FORMAT_PCM) || m_Codec.InitializeEncoder(m_Output) != ALACEncoder::Status::Ok)
            return false;

        m_aryPacket.resize(m_Codec.GetMaxPacketBytes());
        m_Assembler.Reset(kFramesPerPacket * m_Input.bytesPerFrame);
        m_aryWavePlaces = GetWavePlaces(format);
        m_aryOrdered.resize(m_aryWavePlaces.empty() ? 0 : m_Assembler.GetBlockBytes());
        return m_Container.CreateALACContainer(destination, &format);
    }

    bool Encode(std::span<uint8_t> pcm)
    {
        return m_Assembler.Feed(pcm, [this](const uint8_t* packets, size_t count) {
            for (size_t i = 0; i < count; ++i)
            {
                if (!EncodePacket(packets + i * m_Assembler.GetBlockBytes(), kFramesPerPacket))
                    return false;
            }
            return true;
        });
    }

    // An incomplete last frame is dropped.
    bool Finish()
    {
        const std::span rest = m_Assembler.GetRest();
        const auto frames = static_cast<uint32_t>(rest.size() / m_Input.bytesPerFrame);
        if (frames > 0 && !EncodePacket(rest.data(), frames))
            return false;

        m_Codec.Finish();
        ALACSpecificConfig config;
        m_Codec.GetConfig(config);
        return m_Container.WriteEncodedFile(config, m_Codec.GetTotalBytesGenerated());
    }

private:
    bool EncodePacket(const uint8_t* pcm, uint32_t frames)
    {
        auto bytes = static_cast<int32_t>(frames * m_Input.bytesPerFrame);
        if (!m_aryWavePlaces.empty())
        {
            ReorderFromWave({pcm, static_cast<size_t>(bytes)}, m_aryWavePlaces,
                            m_Input.bytesPerFrame / m_Input.channelsPerFrame, m_aryOrdered.data());
            pcm = m_aryOrdered.data();
        }
        if (m_Codec.Encode(m_Input, m_Output, pcm, m_aryPacket.data(), &bytes) != ALACEncoder::Status::Ok)
            return false;
        m_Container.AddSample(m_aryPacket.data(), bytes, frames);
        return true;
    }

    ALACEncoder m_Codec;
    CMp4File m_Container{/*verifyLevel=*/0, /*allowMissingMdat=*/true};
    AudioFormatDescription m_Input;
    AudioFormatDescription m_Output;
    CBlockAssembler m_Assembler;
    std::vector<uint8_t> m_aryPacket;
    std::vector<uint8_t> m_aryWavePlaces;
    std::vector<uint8_t> m_aryOrdered; // One packet in the stored order.
};

KXALACEncoder::KXALACEncoder(IKXEncoderCallback* callback) : KXEncoderBase(callback) {}

KXALACEncoder::~KXALACEncoder() = default;

bool KXALACEncoder::StartBufferBased(const tWAVEFORMATEX* format, int64_t)
{
    m_pRun = std::make_unique<CRun>();
    if (!format || !m_pRun->Start(*format, m_strDestinationFilename))
        m_pRun.reset();
    return m_pRun != nullptr;
}

bool KXALACEncoder::EncodeBufferBased(unsigned char* data, int bytes)
{
    if (!m_pRun || bytes < 0 || (!data && bytes > 0))
        return false;
    if (!m_pRun->Encode({data, static_cast<size_t>(bytes)}))
        m_pRun.reset();
    return m_pRun != nullptr;
}

bool KXALACEncoder::FinishBufferBased()
{
    const std::unique_ptr<CRun> run = std::move(m_pRun);
    return run && run->Finish();
}
