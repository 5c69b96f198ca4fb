/*
 * Compresses one frame: a word with the checksum, a second word with a code for silence or
 * identical channels, then the range-coded residuals. Each signal passes in batches through its
 * own SignalCoder, where a predictor makes residuals and the neural filters rework them in place.
 * These stages and the entropy coder are made anew for a frame and keep state between batches, so
 * the batches must go through in order.
 */
#include "codecs/ape/FrameEncoder.h"

#include "codecs/Samples.h"
#include "codecs/ape/Crc32.h"
#include "codecs/ape/EntropyCoder.h"
#include "codecs/ape/NeuralFilter.h"
#include "codecs/ape/Predictor.h"

namespace APE
{

namespace
{

enum class SpecialCode : uint32_t
{
    None = 0,
    MonoSilence = 1,
    IdenticalChannels = 4,
    StereoSilence = 7
};

constexpr uint32_t kHasSpecialCode = 1u << 31;

using Batch = std::array<int32_t, kBatchBlocks>;

// The stages between one signal and its residuals.
class SignalCoder
{
public:
    explicit SignalCoder(int level) : m_aryFilters(CreateNeuralFilters(level)) {}

    // The result points into this object and holds until the next call.
    std::span<const int32_t> Process(std::span<const int32_t> signal, const int32_t* partner)
    {
        const std::span residuals(m_aryResiduals.data(), signal.size());
        m_Predictor.Process(signal, partner, residuals.data());
        for (const auto& filter : m_aryFilters)
            filter->Process(residuals);
        return residuals;
    }

private:
    Predictor m_Predictor;
    std::vector<std::unique_ptr<NeuralFilter>> m_aryFilters;
    Batch m_aryResiduals;
};

SpecialCode Classify(std::span<const uint8_t> pcm, const WaveFormat& format)
{
    // Samples of 8 bits are unsigned, with their middle at 0x80.
    const uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
    // Silence is tested first, as silent stereo would also pass for identical channels.
    if (std::ranges::all_of(pcm, [=](uint8_t byte) { return byte == silence; }))
        return format.channels == 1 ? SpecialCode::MonoSilence : SpecialCode::StereoSilence;
    if (format.channels == 1)
        return SpecialCode::None;

    const size_t sampleBytes = format.bitsPerSample / 8;
    for (size_t block = 0; block < pcm.size(); block += 2 * sampleBytes)
    {
        for (size_t i = block; i < block + sampleBytes; ++i)
        {
            if (pcm[i] != pcm[i + sampleBytes])
                return SpecialCode::None;
        }
    }
    return SpecialCode::IdenticalChannels;
}

void AppendWord(std::vector<uint8_t>& bytes, uint32_t word)
{
    // The high byte goes first here; FileWriter reverses whole words later.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// As much of the channel as fits a batch, from the given block on.
std::span<int32_t> ReadBatch(std::span<const uint8_t> pcm, const WaveFormat& format, size_t block, size_t channel,
                             Batch& batch)
{
    const size_t sampleBytes = format.bitsPerSample / 8;
    const size_t blockBytes = format.GetBlockBytes();
    // The last batch may be short: 1500 blocks give one of 1024 and one of 476.
    const std::span samples(batch.data(), std::min(kBatchBlocks, pcm.size() / blockBytes - block));
    codecs::ReadChannel(&pcm[block * blockBytes + channel * sampleBytes], sampleBytes, blockBytes, samples);
    return samples;
}

// Serves identical channels too, where the first stands for both.
void EncodeFirstChannel(std::span<const uint8_t> pcm, const WaveFormat& format, int level, EntropyCoder& output)
{
    static constexpr Batch kNoPartner = {};
    const auto coder = std::make_unique<SignalCoder>(level);
    Batch batch;
    for (size_t block = 0; block < pcm.size() / format.GetBlockBytes(); block += kBatchBlocks)
        output.Encode(coder->Process(ReadBatch(pcm, format, block, 0, batch), kNoPartner.data()), nullptr);
}

void EncodeStereo(std::span<const uint8_t> pcm, const WaveFormat& format, int level, EntropyCoder& output)
{
    const auto sideCoder = std::make_unique<SignalCoder>(level);
    const auto midCoder = std::make_unique<SignalCoder>(level);
    Batch leftBatch;
    Batch rightBatch;
    History<int32_t, 1> midHistory;
    for (size_t block = 0; block < pcm.size() / format.GetBlockBytes(); block += kBatchBlocks)
    {
        const std::span left = ReadBatch(pcm, format, block, 0, leftBatch);
        const std::span side = ReadBatch(pcm, format, block, 1, rightBatch);
        const std::span mid(midHistory.GetBatch(), left.size());
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Up to here `side` holds the right channel. Left 10 and right 7 give side -3 and mid
            // 10 - 1 = 9, as the division rounds towards zero. Going back, 9 + 1 is the left and
            // 10 - 3 the right.
            side[i] -= left[i];
            mid[i] = left[i] + side[i] / 2;
        }

        // A decoder gets the side first, when it knows the mid only up to the block before.
        output.Encode(sideCoder->Process(side, mid.data() - 1), midCoder->Process(mid, side.data()).data());
        // Puts the last mid before the next batch, where the side's coder reads it. This
        // overwrites the front of the history, so both signals must be processed by now.
        midHistory.Advance(mid.size());
    }
}

} // namespace

void EncodeFrame(std::span<const uint8_t> pcm, const WaveFormat& format, int level, std::vector<uint8_t>& frame)
{
    const SpecialCode code = Classify(pcm, format);
    frame.clear();
    // The checksum gives up its lowest bit, which frees the top bit for the flag.
    AppendWord(frame, Crc32(pcm) >> 1 | (code == SpecialCode::None ? 0 : kHasSpecialCode));
    if (code != SpecialCode::None)
        AppendWord(frame, static_cast<uint32_t>(code));

    EntropyCoder output(frame);
    if (code == SpecialCode::None && format.channels == 2)
        EncodeStereo(pcm, format, level, output);
    else if (code == SpecialCode::None || code == SpecialCode::IdenticalChannels)
        EncodeFirstChannel(pcm, format, level, output);
    // Needed for silence too: such a frame is two words and five bytes from the coder, 13 in all.
    output.Finish();
}

} // namespace APE
