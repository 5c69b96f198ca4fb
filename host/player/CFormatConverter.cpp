#include "host/player/CFormatConverter.h"

#include "audio/ByteOrder.h"
#include "codecs/Samples.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{

constexpr int kBlockFrames = 2048;

// Designing a filter sets up a table that all of libsoxr's resamplers share, and its first use is not guarded.
std::mutex g_FilterDesignLock;

bool IsFloat(const CAudioFormat& format, int bits)
{
    return HasFormatTag(format, WAVE_FORMAT_IEEE_FLOAT) && format.wBitsPerSample == bits;
}

bool IsReadable(const CAudioFormat& format)
{
    const int bits = format.wBitsPerSample;
    const bool isInteger = HasFormatTag(format, WAVE_FORMAT_PCM) && bits >= 8 && bits <= 32;
    const bool hasFrames = format.nChannels > 0 && format.nBlockAlign == format.nChannels * (bits / 8);
    return (isInteger || IsFloat(format, 32) || IsFloat(format, 64)) && hasFrames && format.nSamplesPerSec > 0;
}

template <typename Float, typename Bits>
void ReadFloats(const uint8_t* data, std::vector<double>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::bit_cast<Float>(LoadLittleEndian<Bits>(data + i * sizeof(Bits)));
}

} // namespace

bool CFormatConverter::Initialize(const CAudioFormat& input, const CAudioFormat& output,
                                  IKXAudioPlayerFormatConverterOutput* receiver,
                                  IKXAudioPlayerInputProcessor* processor)
{
    m_pResampler.reset();
    if (!receiver || !IsReadable(input) || !IsReadable(output) || !IsFloat(output, 64) ||
        output.nChannels != input.nChannels)
        return false;

    m_InputFormat = input;
    m_pReceiver = receiver;
    m_pProcessor = processor;
    if (processor)
        processor->SetChannels(input.nChannels);

    const soxr_io_spec_t samples = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    const soxr_runtime_spec_t oneThread = soxr_runtime_spec(1);
    const std::lock_guard lock(g_FilterDesignLock);
    m_pResampler.reset(soxr_create(input.nSamplesPerSec, output.nSamplesPerSec, input.nChannels, nullptr, &samples,
                                   &quality, &oneThread));
    return m_pResampler != nullptr;
}

bool CFormatConverter::Convert(const void* data, int frames)
{
    if (!m_pResampler)
        return false;
    for (const auto* next = static_cast<const uint8_t*>(data); frames > 0;)
    {
        const int count = std::min(frames, kBlockFrames);
        ReadSamples(next, count);
        if (m_pProcessor)
            m_pProcessor->Limit(m_aryInput.data(), count);
        if (!Resample(m_aryInput.data(), count))
            return false;
        next += count * m_InputFormat.nBlockAlign;
        frames -= count;
    }
    return true;
}

bool CFormatConverter::EndOfInput(bool deliver)
{
    if (!m_pResampler || (deliver && !Resample(nullptr, 0)))
        return false;
    const std::lock_guard lock(g_FilterDesignLock);
    return soxr_clear(m_pResampler.get()) == nullptr;
}

void CFormatConverter::ReadSamples(const uint8_t* data, int frames)
{
    m_aryInput.resize(static_cast<size_t>(frames) * m_InputFormat.nChannels);
    if (IsFloat(m_InputFormat, 32))
        return ReadFloats<float, uint32_t>(data, m_aryInput);
    if (IsFloat(m_InputFormat, 64))
        return ReadFloats<double, uint64_t>(data, m_aryInput);

    const size_t sampleBytes = m_InputFormat.wBitsPerSample / 8;
    const double scale = std::ldexp(1.0, 1 - m_InputFormat.wBitsPerSample);
    m_aryIntegers.resize(m_aryInput.size());
    codecs::ReadChannel(data, sampleBytes, sampleBytes, m_aryIntegers);
    std::ranges::transform(m_aryIntegers, m_aryInput.begin(), [=](int32_t sample) { return sample * scale; });
}

// Without samples, drains the filter. A receiver that takes no more frames ends the call with false.
bool CFormatConverter::Resample(const double* samples, size_t frames)
{
    m_aryOutput.resize(size_t{kBlockFrames} * m_InputFormat.nChannels);
    size_t made = 0;
    size_t room = 0;
    do
    {
        const int wanted = m_pReceiver->GetMaximumInsertBlocks();
        if (wanted < 1)
            return false;
        room = static_cast<size_t>(std::min(wanted, kBlockFrames));
        size_t taken = 0;
        if (soxr_process(m_pResampler.get(), samples, frames, &taken, m_aryOutput.data(), room, &made))
            return false;
        if (made > 0)
            m_pReceiver->Insert(m_aryOutput.data(), static_cast<int>(made));
        samples += taken * m_InputFormat.nChannels;
        frames -= taken;
    } while (frames > 0 || made == room);
    return true;
}
