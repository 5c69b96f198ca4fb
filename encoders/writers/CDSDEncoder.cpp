#include "encoders/writers/CDSDEncoder.h"

#include "core/services/Services.h"

#include <cstring>

namespace
{

constexpr int kUsualIntermediateRate = kDSD64Rate / 8;
constexpr int64_t kIntermediateGrowth = 16384;
constexpr double kPackedScale = 1.0 / (1 << 23);

// The modulator overloads not far above half of full scale.
constexpr double kInputGain = 0.5;

} // namespace

bool CDSDEncoder::Initialize(const CAudioFormat& input, int dsdRate, bool packedOutput)
{
    if (dsdRate != kDSD64Rate && dsdRate != kDSD128Rate && dsdRate != kDSD256Rate && dsdRate != kDSD512Rate)
        return false;
    SetFormats(input, dsdRate, packedOutput);
    m_pChannelStates = std::make_unique<DSDChannelState[]>(input.nChannels);

    m_bHealthy = false;
    m_pInputProcessor.Assign(CreateKXAudioPlayerInputProcessor(IKXAudioPlayerInputProcessor::kGainType, nullptr));
    m_pFormatConverter.Assign(CreateKXAudioPlayerFormatConverter());
    if (!m_pInputProcessor || !m_pFormatConverter)
        return false;
    m_pInputProcessor->SetGain(kInputGain);
    return m_bHealthy = m_pFormatConverter->Initialize(m_InputFormat, m_IntermediateFormat, this, m_pInputProcessor);
}

void CDSDEncoder::SetFormats(const CAudioFormat& input, int dsdRate, bool packedOutput)
{
    const auto makeFormat = [&](int bits, int rate, bool extensible, const GUID& subformat) {
        CAudioFormat format;
        format.SetFormatWithLayout(bits, rate, input.nChannels, 0, extensible, subformat, /*setChannels=*/true);
        return format;
    };

    const int byteRate = dsdRate / 8;
    const int rate = input.nSamplesPerSec == static_cast<uint32_t>(byteRate) ? byteRate : kUsualIntermediateRate;
    m_nRatio = dsdRate / rate;
    m_InputFormat = input;
    m_IntermediateFormat = makeFormat(64, rate, /*extensible=*/false, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    m_DSDFormat = makeFormat(8, byteRate, /*extensible=*/true, kDSDSubformat);
    m_PackedFormat =
        packedOutput ? makeFormat(64, byteRate / 2, /*extensible=*/true, kPackedSubformat) : CAudioFormat();
    if (!packedOutput)
        m_PackedFormat.wFormatTag = 0;
}

bool CDSDEncoder::Encode(const unsigned char* data, int frames, bool last)
{
    if (!m_bHealthy)
        return false;
    const bool converted =
        m_pFormatConverter->Convert(data, frames) && (!last || m_pFormatConverter->EndOfInput(/*deliver=*/true));
    return m_bHealthy = converted && m_bHealthy && Modulate() && (!GetIsPacked() || Pack());
}

bool CDSDEncoder::Encode(int frames, bool last)
{
    if (frames > 0 && !m_bufInput.SetSize(int64_t{frames} * m_InputFormat.nBlockAlign, /*zero=*/true))
        m_bHealthy = false;
    const bool encoded = Encode(m_bufInput.GetData(), frames, last);
    m_bufInput.Empty();
    return encoded;
}

void CDSDEncoder::Insert(double* samples, int frames)
{
    if (!m_bHealthy || frames < 1)
        return;
    m_pInputProcessor->Process(samples, frames);
    m_bHealthy =
        m_bufIntermediate.Append(samples, int64_t{frames} * m_IntermediateFormat.nBlockAlign, kIntermediateGrowth);
}

bool CDSDEncoder::Modulate()
{
    // The packed output takes bytes in twos.
    int64_t frames = m_bufIntermediate.GetSize() / m_IntermediateFormat.nBlockAlign;
    if (GetIsPacked() && frames * m_nRatio % 16 != 0)
        --frames;
    if (frames < 1)
        return true;

    const int64_t samples = frames * m_IntermediateFormat.nChannels;
    unsigned char* output = m_bufDSD.GetAppendBlock(samples * m_nRatio / 8);
    if (!output)
        return false;
    const std::span input(reinterpret_cast<const double*>(m_bufIntermediate.GetData()), samples);
    ModulateDSD(input, m_nRatio, {m_pChannelStates.get(), m_InputFormat.nChannels}, m_Random, output);
    m_bufIntermediate.RemoveLeft(frames * m_IntermediateFormat.nBlockAlign);
    return true;
}

bool CDSDEncoder::Pack()
{
    if (m_bufDSD.IsEmpty())
        return true;
    unsigned char* output = m_bufPacked.GetAppendBlock(m_bufDSD.GetSize() / 2 * int64_t{sizeof(double)});
    if (!output)
        return false;

    const int channels = m_DSDFormat.nChannels;
    for (int64_t frame = 0; frame < m_bufDSD.GetSize(); frame += 2 * channels)
    {
        for (int64_t i = frame; i < frame + channels; ++i, output += sizeof(double))
        {
            const double word = (m_bufDSD[i] << 8 | m_bufDSD[i + channels]) * kPackedScale;
            std::memcpy(output, &word, sizeof word);
        }
    }
    m_bufDSD.Empty();
    return true;
}
