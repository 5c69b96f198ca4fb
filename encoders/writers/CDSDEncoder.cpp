/*
 * Resamples PCM to 64-bit floats and modulates them into 1-bit DSD. Encode feeds the converter,
 * which calls back into Insert; that applies the gain, gathers frames in m_bufIntermediate and
 * passes each full chunk to Dispatch. Every lane modulates its own groups of channels of every
 * chunk, and the last lane to finish a chunk has Emit interleave the groups, pack them if asked,
 * and call the drain. A failure anywhere clears m_bHealthy, which stays false and makes all later
 * steps give up.
 */
#include "encoders/writers/CDSDEncoder.h"

#include "core/services/Services.h"
#include "platform/RunLoop.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace
{

// 352,800 Hz, which makes 8 DSD bits per sample at the lowest DSD rate and 64 at the highest.
constexpr int kUsualIntermediateRate = kDSD64Rate / 8;
constexpr int64_t kIntermediateGrowth = 16384;
constexpr double kPackedScale = 1.0 / (1 << 23);

// The intermediate frames of one modulation, which bound what a run holds, and those that may wait for the workers.
constexpr int64_t kChunkFrames = 16384;
constexpr size_t kChunksInFlight = 4;

// The modulator overloads not far above half of full scale.
constexpr double kInputGain = 0.5;

} // namespace

bool CDSDEncoder::Initialize(const CAudioFormat& input, int dsdRate, bool packedOutput)
{
    if (dsdRate != kDSD64Rate && dsdRate != kDSD128Rate && dsdRate != kDSD256Rate && dsdRate != kDSD512Rate)
        return false;
    SetFormats(input, dsdRate, packedOutput);
    if (input.nSamplesPerSec < kLowestInputRate)
        return false;
    m_pChannelStates = std::make_unique<DSDChannelState[]>(input.nChannels);
    // Makes the single lane that works on the caller's thread, so Encode can run without a later
    // choice of workers. It needs the formats, the ratio and the channel states set above.
    SetWorkerCount(0);

    // Stays false until the converter has accepted both formats, so Encode refuses to run after a
    // failed Initialize.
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
    // Input that already comes at the DSD byte rate keeps its rate. For DSD128, input at 705,600
    // Hz gives a ratio of 8; any other goes through 352,800 Hz with a ratio of 16.
    const int rate = input.nSamplesPerSec == static_cast<uint32_t>(byteRate) ? byteRate : kUsualIntermediateRate;
    m_nRatio = dsdRate / rate;
    m_InputFormat = input;
    m_IntermediateFormat = makeFormat(64, rate, /*extensible=*/false, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    m_DSDFormat = makeFormat(8, byteRate, /*extensible=*/true, kDSDSubformat);
    // A double carries two DSD bytes of one channel, hence half the byte rate: 176,400 Hz for
    // DSD64.
    m_PackedFormat =
        packedOutput ? makeFormat(64, byteRate / 2, /*extensible=*/true, kPackedSubformat) : CAudioFormat();
    if (!packedOutput)
        m_PackedFormat.wFormatTag = 0;
}

bool CDSDEncoder::Encode(const unsigned char* data, int frames, bool last)
{
    if (!m_bHealthy)
        return false;
    // Insert runs inside these calls and can only report a failure through m_bHealthy, which is
    // why the next step looks at it again.
    const bool converted =
        m_pFormatConverter->Convert(data, frames) && (!last || m_pFormatConverter->EndOfInput(/*deliver=*/true));
    const bool dispatched = converted && m_bHealthy && Dispatch(GetReadyFrames());
    // Runs even after a failure, so that no chunk is left in flight when Encode returns. Emit may
    // fail during it, so the result below reads m_bHealthy once more.
    const bool flushed = Flush();
    return m_bHealthy = dispatched && flushed && m_bHealthy;
}

bool CDSDEncoder::Encode(int frames, bool last)
{
    // Widened first, since 300 million frames of 8 bytes would overflow an int. A failure here
    // makes the Encode below return false before it touches the data.
    if (frames > 0 && !m_bufInput.SetSize(int64_t{frames} * m_InputFormat.nBlockAlign, /*zero=*/true))
        m_bHealthy = false;
    const bool encoded = Encode(m_bufInput.GetData(), frames, last);
    m_bufInput.Empty();
    return encoded;
}

void CDSDEncoder::SetWorkerCount(int count)
{
    const size_t groups = GetDSDGroupCount(m_InputFormat.nChannels);
    const bool threaded = count > 1 && groups > 0;
    // More workers than groups would have nothing to do: with 6 channels, so 3 groups, a count of
    // 8 gives 3 workers.
    m_nWorkers = threaded ? std::min<size_t>(static_cast<size_t>(count), groups) : 0;
    MakeLanes(std::max<size_t>(m_nWorkers, 1), threaded);
}

void CDSDEncoder::MakeLanes(size_t lanes, bool threaded)
{
    // Every Encode leaves no chunk in flight, so these deliver nothing as they end.
    m_aryLanes.clear();
    const std::span states(m_pChannelStates.get(), m_InputFormat.nChannels);
    const int ratio = m_nRatio;
    const codecs::PipelinePlan plan = threaded ? codecs::PipelinePlan{1, kChunksInFlight} : codecs::PipelinePlan{};
    for (size_t lane = 0; lane < lanes; ++lane)
    {
        const auto work = [states, ratio, lane, lanes](LaneJob& job, int) {
            Chunk& chunk = *job.chunk;
            // With 3 lanes and 8 groups, lane 1 takes groups 1, 4 and 7. No two lanes touch the
            // same channel state, so the states need no lock.
            for (size_t group = lane; group < chunk.groups.size(); group += lanes)
                ModulateDSDGroup(chunk.samples, ratio, states, group, chunk.random, chunk.groups[group].data());
        };
        // The lane that finishes a chunk last hands it on; every lane takes the chunks in the same order.
        const auto deliver = [this](LaneJob& job) {
            const std::shared_ptr<Chunk> chunk = std::move(job.chunk);
            // With 3 lanes the first two only count themselves and answer true; the third emits
            // the chunk.
            return ++chunk->lanesDone < m_aryLanes.size() || Emit(*chunk);
        };
        m_aryLanes.push_back(std::make_unique<Lane>(plan, work, deliver));
    }
}

int64_t CDSDEncoder::GetReadyFrames() const
{
    // The packed output takes bytes in twos.
    int64_t frames = m_bufIntermediate.GetSize() / m_IntermediateFormat.nBlockAlign;
    // A channel's bits must fill whole pairs of bytes. At a ratio of 8, 5 frames make 40 bits, so
    // 4 are taken and the fifth stays in m_bufIntermediate.
    if (GetIsPacked() && frames * m_nRatio % 16 != 0)
        --frames;
    return frames;
}

bool CDSDEncoder::Dispatch(int64_t frames)
{
    if (frames < 1 || !m_bHealthy)
        return m_bHealthy;
    // A run can be long at a low input rate; it gives up as soon as the application quits.
    if (platform::RunLoop::IsQuitting())
        return m_bHealthy = false;

    const size_t channels = m_InputFormat.nChannels;
    try
    {
        const auto chunk = std::make_shared<Chunk>();
        const auto* samples = reinterpret_cast<const double*>(m_bufIntermediate.GetData());
        // Copied, because the buffer is cut and filled again while the lanes still work on the
        // chunk.
        chunk->samples.assign(samples, samples + frames * static_cast<int64_t>(channels));
        chunk->frames = frames;
        // The chunk keeps the generator as it stands before its samples, and the Skip below moves
        // m_Random past all the steps they use. The next chunk therefore starts at the same point
        // whether or not this one has been modulated yet, which keeps the bytes the same for any
        // number of workers.
        chunk->random = m_Random;
        chunk->groups.resize(GetDSDGroupCount(channels));
        for (size_t group = 0; group < chunk->groups.size(); ++group)
            chunk->groups[group].resize(static_cast<size_t>(frames) * m_nRatio / 8 *
                                        GetDSDGroupChannels(channels, group));
        m_Random.Skip(GetDSDRandomSteps(chunk->samples.size(), m_nRatio));
        m_bufIntermediate.RemoveLeft(frames * m_IntermediateFormat.nBlockAlign);

        for (const std::unique_ptr<Lane>& lane : m_aryLanes)
        {
            // All lanes must get the chunk: if one missed it, lanesDone would never reach their
            // number and the chunk would never be emitted.
            LaneJob* job = lane->GetNext();
            if (!job)
                return m_bHealthy = false;
            job->chunk = chunk;
            if (!lane->Submit())
                return m_bHealthy = false;
        }
    }
    catch (const std::exception&)
    {
        // Insert calls this from within the converter, so a failed allocation becomes a failed run
        // and does not pass through the library as an exception.
        return m_bHealthy = false;
    }
    return m_bHealthy;
}

bool CDSDEncoder::Flush()
{
    bool flushed = true;
    for (const std::unique_ptr<Lane>& lane : m_aryLanes)
    {
        try
        {
            // The lane comes first in the condition, so it is flushed even when an earlier one
            // failed.
            flushed = lane->Flush() && flushed;
        }
        catch (const std::exception&)
        {
            flushed = false;
        }
    }
    return flushed;
}

bool CDSDEncoder::Emit(const Chunk& chunk)
{
    if (!m_bHealthy)
        return false;
    const size_t channels = m_InputFormat.nChannels;
    // 16,384 frames at a ratio of 16 with 6 channels make 196,608 bytes.
    const int64_t bytes = chunk.frames * m_nRatio / 8 * static_cast<int64_t>(channels);
    unsigned char* output = m_bufDSD.GetAppendBlock(bytes);
    if (!output)
        return m_bHealthy = false;
    // A single group already lies in the order of the output.
    if (chunk.groups.size() == 1)
        std::memcpy(output, chunk.groups[0].data(), static_cast<size_t>(bytes));
    for (size_t group = 0; chunk.groups.size() > 1 && group < chunk.groups.size(); ++group)
    {
        const size_t width = GetDSDGroupChannels(channels, group);
        const uint8_t* next = chunk.groups[group].data();
        // With 5 channels, group 1 fills bytes 2 and 3 of each frame of 5, and group 2 only byte
        // 4; a second byte there would land on the first channel of the next frame.
        for (unsigned char* slot = output + 2 * group; slot < output + bytes; slot += channels, next += width)
        {
            slot[0] = next[0];
            if (width == 2)
                slot[1] = next[1];
        }
    }
    // Comes before the drain, which is to find the packed bytes.
    if (GetIsPacked() && !Pack())
        return m_bHealthy = false;
    if (m_Drain && !m_Drain())
        return m_bHealthy = false;
    return true;
}

void CDSDEncoder::Insert(double* samples, int frames)
{
    if (!m_bHealthy || frames < 1)
        return;
    m_pInputProcessor->Process(samples, frames);

    // Each chunk goes to the lanes as soon as it is whole.
    const int64_t frameBytes = m_IntermediateFormat.nBlockAlign;
    const int64_t channels = m_IntermediateFormat.nChannels;
    for (int64_t left = frames; m_bHealthy && left > 0;)
    {
        // Never 0, as a full chunk is dispatched at once. With 10,000 frames waiting and 20,000
        // arriving, 6,384 complete a chunk and the other 13,616 wait.
        const int64_t room = kChunkFrames - m_bufIntermediate.GetSize() / frameBytes;
        const int64_t taken = std::min(room, left);
        if (!m_bufIntermediate.Append(samples, taken * frameBytes, kIntermediateGrowth))
            m_bHealthy = false;
        else if (taken == room)
            Dispatch(kChunkFrames);
        samples += taken * channels;
        left -= taken;
    }
}

bool CDSDEncoder::Pack()
{
    if (m_bufDSD.IsEmpty())
        return true;
    unsigned char* output = m_bufPacked.GetAppendBlock(m_bufDSD.GetSize() / 2 * int64_t{sizeof(double)});
    if (!output)
        return false;

    const int channels = m_DSDFormat.nChannels;
    // Each step reads two whole frames, so an even number must be there; GetReadyFrames and the
    // even chunk size see to that.
    for (int64_t frame = 0; frame < m_bufDSD.GetSize(); frame += 2 * channels)
    {
        for (int64_t i = frame; i < frame + channels; ++i, output += sizeof(double))
        {
            // The earlier byte goes on top: stereo bytes L0 R0 L1 R1 become the words L0L1 and
            // R0R1. Scaling 16 bits by a power of two is exact in a double.
            const double word = (m_bufDSD[i] << 8 | m_bufDSD[i + channels]) * kPackedScale;
            std::memcpy(output, &word, sizeof word);
        }
    }
    m_bufDSD.Empty();
    return true;
}
