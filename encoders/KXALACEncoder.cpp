#include "encoders/KXALACEncoder.h"

#include "codecs/alac/ALACEncoder.h"
#include "encoders/CBlockAssembler.h"
#include "mp4/CMp4File.h"

namespace
{

constexpr uint32_t kFramesPerPacket = ALACSpecificConfig::kFrameLength;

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
