#include "encoders/writers/CDSDEncoder.h"

#include "core/services/Services.h"

#include <algorithm>
#include <cstring>
#include <new>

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
    if (!Resample(data, frames, last))
        return false;
    if (m_pWorkers)
        return BeginModulation() && EndModulation();
    return m_bHealthy = Modulate() && (!GetIsPacked() || Pack());
}

bool CDSDEncoder::Resample(const unsigned char* data, int frames, bool last)
{
    if (!m_bHealthy)
        return false;
    const bool converted =
        m_pFormatConverter->Convert(data, frames) && (!last || m_pFormatConverter->EndOfInput(/*deliver=*/true));
    return m_bHealthy = converted && m_bHealthy;
}

bool CDSDEncoder::EncodeSlices(const unsigned char* data, int64_t frames, int sliceFrames,
                               const std::function<bool()>& drain)
{
    const int64_t sliceBytes = int64_t{sliceFrames} * m_InputFormat.nBlockAlign;
    if (!m_pWorkers)
    {
        for (int64_t done = 0; done < frames; done += sliceFrames, data += sliceBytes)
        {
            if (!Encode(data, static_cast<int>(std::min<int64_t>(sliceFrames, frames - done)), /*last=*/false) ||
                !drain())
                return false;
        }
        return true;
    }

    // While the workers modulate a slice and have the next waiting, the caller resamples the one after it and drains
    // the one before it, once for each slice, as above.
    bool flowing = true;
    for (int64_t done = 0; flowing && done < frames; done += sliceFrames, data += sliceBytes)
    {
        flowing = Resample(data, static_cast<int>(std::min<int64_t>(sliceFrames, frames - done)), /*last=*/false);
        if (GetRunsInFlight() == kRunsInFlight)
            flowing = EndModulation() && flowing && drain();
        flowing = flowing && BeginModulation();
    }
    while (GetRunsInFlight() > 0)
        flowing = EndModulation() && flowing && drain();
    return flowing;
}

void CDSDEncoder::SetWorkerCount(int count)
{
    m_pWorkers.reset();
    m_nRunsBegun = m_nRunsEnded = 0;
    const size_t groups = GetDSDGroupCount(m_InputFormat.nChannels);
    if (count > 1 && groups > 0)
        m_pWorkers = std::make_unique<CDSDWorkers>(std::min<size_t>(static_cast<size_t>(count), groups));
    if (m_pWorkers && m_pWorkers->GetThreadCount() == 0)
        m_pWorkers.reset();
}

int64_t CDSDEncoder::GetReadyFrames() const
{
    // The packed output takes bytes in twos.
    int64_t frames = m_bufIntermediate.GetSize() / m_IntermediateFormat.nBlockAlign;
    if (GetIsPacked() && frames * m_nRatio % 16 != 0)
        --frames;
    return frames;
}

bool CDSDEncoder::BeginModulation()
{
    // Every slice has its run, perhaps of no frames, so that the runs and the drains keep step.
    const int64_t frames = std::max<int64_t>(GetReadyFrames(), 0);
    ModulationRun& run = m_aryRuns[m_nRunsBegun % kRunsInFlight];
    const size_t channels = m_InputFormat.nChannels;
    const int64_t frameBytes = m_IntermediateFormat.nBlockAlign;
    run.samples.Swap(m_bufIntermediate);
    m_bufIntermediate.Empty();

    // What waits for a later run goes back.
    const int64_t rest = run.samples.GetSize() - frames * frameBytes;
    if (rest > 0 && !m_bufIntermediate.Append(run.samples.GetData() + frames * frameBytes, rest, kIntermediateGrowth))
        return m_bHealthy = false;
    run.samples.SetSize(frames * frameBytes);
    run.frames = frames;
    run.random = m_Random;
    m_Random.Skip(GetDSDRandomSteps(static_cast<size_t>(frames) * channels, m_nRatio));

    const size_t groups = GetDSDGroupCount(channels);
    try
    {
        run.groups.resize(groups);
        for (size_t group = 0; group < groups; ++group)
            run.groups[group].resize(static_cast<size_t>(frames) * m_nRatio / 8 * GetDSDGroupChannels(channels, group));
    }
    catch (const std::bad_alloc&)
    {
        return m_bHealthy = false;
    }

    const std::span samples(reinterpret_cast<const double*>(run.samples.GetData()),
                            static_cast<size_t>(frames) * channels);
    const std::span states(m_pChannelStates.get(), channels);
    const int ratio = m_nRatio;
    m_pWorkers->Give(
        [&run, samples, states, ratio](size_t group) {
            ModulateDSDGroup(samples, ratio, states, group, run.random, run.groups[group].data());
        },
        frames > 0 ? groups : 0);
    ++m_nRunsBegun;
    return true;
}

bool CDSDEncoder::EndModulation()
{
    if (GetRunsInFlight() == 0)
        return m_bHealthy;
    m_pWorkers->WaitFor(m_nRunsEnded);
    const ModulationRun& run = m_aryRuns[m_nRunsEnded++ % kRunsInFlight];

    const size_t channels = m_InputFormat.nChannels;
    const int64_t bytes = run.frames * m_nRatio / 8 * static_cast<int64_t>(channels);
    unsigned char* output = bytes > 0 ? m_bufDSD.GetAppendBlock(bytes) : nullptr;
    if (bytes > 0 && !output)
        return m_bHealthy = false;
    if (bytes > 0 && run.groups.size() == 1)
        std::memcpy(output, run.groups[0].data(), static_cast<size_t>(bytes));
    for (size_t group = 0; bytes > 0 && run.groups.size() > 1 && group < run.groups.size(); ++group)
    {
        const size_t width = GetDSDGroupChannels(channels, group);
        const uint8_t* next = run.groups[group].data();
        for (unsigned char* slot = output + 2 * group; slot < output + bytes; slot += channels, next += width)
        {
            slot[0] = next[0];
            if (width == 2)
                slot[1] = next[1];
        }
    }
    return m_bHealthy = m_bHealthy && (!GetIsPacked() || Pack());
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
    const int64_t frames = GetReadyFrames();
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
