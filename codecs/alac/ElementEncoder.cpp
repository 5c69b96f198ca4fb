/*
 * Codes one channel or pair by trying compression and falling back to verbatim samples. Write
 * unpacks the PCM into m_arySamples; WriteCompressed then splits off low bytes, mixes a pair into
 * m_aryMixed, fits a predictor to each channel and entropy-codes the residuals. The steps share
 * these member buffers and m_Element, so their order matters. A decoder meets the fields in the
 * order written: header, mixing, predictors, low bits, residuals.
 */
#include "codecs/alac/ElementEncoder.h"

#include "codecs/Samples.h"
#include "codecs/alac/Analysis.h"
#include "codecs/alac/EntropyCoder.h"

namespace alac
{

namespace
{

constexpr unsigned kFrameCountBits = 32;
constexpr unsigned kUnusedHeaderBits = 12;

// Takes 16 bits plus 16 for each coefficient, so 144 at order 8. These are the starting
// coefficients; ComputeResiduals adapts its own copy, beginning from the same values.
void WritePredictor(BitWriter& writer, const Predictor& predictor)
{
    constexpr unsigned kPlainMode = 0;
    writer.Put(kPlainMode, 4);
    writer.Put(predictor.shift, 4);
    writer.Put(kHistoryFactor, 3);
    writer.Put(predictor.order, 5);
    for (int j = 0; j < predictor.order; ++j)
        writer.PutLowBits(predictor.coefficients[j], 16);
}

} // namespace

void ElementEncoder::Write(BitWriter& writer, const Element& element)
{
    m_Element = element;
    ReadSamples();

    // The fixed fields take 3 + 4 + 12 + 1 + 2 + 1 = 23 bits; only a partial element adds the
    // 32-bit frame count, making 55.
    const size_t headerBits = Element::kMaxHeaderBits - (element.isPartial ? 0 : kFrameCountBits);
    const size_t verbatimEnd = writer.GetBitCount() + headerBits + element.frames * element.channels * element.depth;
    // The copy shares the buffer but keeps its own position and pending bits. If the attempt fails
    // or is no smaller, `writer` still stands at the element's start and the verbatim form
    // overwrites the attempt.
    BitWriter attempt = writer;
    if (WriteCompressed(attempt) && attempt.GetBitCount() < verbatimEnd)
        writer = attempt;
    else
        WriteVerbatim(writer);
}

void ElementEncoder::ReadSamples()
{
    const unsigned sampleBytes = (m_Element.depth + 7) / 8;
    const unsigned paddingBits = 8 * sampleBytes - m_Element.depth;
    for (unsigned channel = 0; channel < m_Element.channels; ++channel)
    {
        const std::span samples(m_arySamples[channel].data(), m_Element.frames);
        codecs::ReadChannel(m_Element.firstSample + channel * sampleBytes, sampleBytes, m_Element.frameBytes, samples);
        // A 20-bit sample sits in the top of 24 bits, so it moves down by 4; the arithmetic shift
        // keeps its sign. At other depths the shift is 0.
        for (int32_t& sample : samples)
            sample >>= paddingBits;
    }
}

// How many bytes of each sample are stored as they are, beside the compressed rest.
unsigned ElementEncoder::ChooseLowBytes() const
{
    // At 32 bits the lower half is always split off, leaving 16 bits to predict. At 24 bits one
    // channel that is not quiet is enough to split the low byte off both, since the header holds
    // one count for the element.
    if (m_Element.depth == 32)
        return 2;
    if (m_Element.depth != 24)
        return 0;
    for (unsigned channel = 0; channel < m_Element.channels; ++channel)
    {
        if (!IsQuiet(Used(m_arySamples[channel])))
            return 1;
    }
    return 0;
}

// Fills the channels that are predicted and returns the weight they were mixed with.
int ElementEncoder::Mix(unsigned lowBits)
{
    for (unsigned channel = 0; channel < m_Element.channels; ++channel)
    {
        for (size_t i = 0; i < m_Element.frames; ++i)
            m_aryMixed[channel][i] = m_arySamples[channel][i] >> lowBits;
    }

    auto& [first, second] = m_aryMixed;
    const int weight = m_Element.channels == 1 ? 0 : ChooseMixWeight(Used(first), Used(second));
    if (weight == 0)
        return 0;
    for (size_t i = 0; i < m_Element.frames; ++i)
    {
        const int32_t side = first[i] - second[i];
        // Reversible, because a decoder has the side value and can recompute the same rounded
        // term. With weight 2, 10 and 4 become 4 + (2 * 6 >> 2) = 7 and 6.
        first[i] = second[i] + (weight * side >> kMixShift);
        second[i] = side;
    }
    return weight;
}

void ElementEncoder::WriteHeader(BitWriter& writer, unsigned lowBytes, bool isVerbatim) const
{
    const unsigned tag = m_Element.channels - 1;
    writer.Put(tag, 3);
    writer.Put(m_Element.instance, 4);
    writer.Put(0, kUnusedHeaderBits);
    writer.Put(m_Element.isPartial, 1);
    writer.Put(lowBytes, 2);
    writer.Put(isVerbatim, 1);
    if (m_Element.isPartial)
        writer.Put(m_Element.frames, kFrameCountBits);
}

// Takes the bits from the unmixed samples, frame by frame with the channels interleaved. Passing
// the full depth therefore writes the samples whole, as WriteVerbatim does.
void ElementEncoder::WriteLowBits(BitWriter& writer, unsigned bits) const
{
    BitWriter local = writer;
    for (size_t i = 0; i < m_Element.frames; ++i)
    {
        for (unsigned channel = 0; channel < m_Element.channels; ++channel)
            local.PutLowBits(m_arySamples[channel][i], bits);
    }
    writer = local;
}

void ElementEncoder::WriteVerbatim(BitWriter& writer) const
{
    // The count of low bytes means nothing here, but FFmpeg refuses a 32-bit pair without any.
    const bool isWidePair = m_Element.depth == 32 && m_Element.channels == 2;
    WriteHeader(writer, isWidePair ? ChooseLowBytes() : 0, /*isVerbatim=*/true);
    WriteLowBits(writer, m_Element.depth);
}

bool ElementEncoder::WriteCompressed(BitWriter& writer)
{
    const unsigned lowBytes = ChooseLowBytes();
    // The difference of two channels needs one more bit than either, so a 24-bit pair with one low
    // byte split off has 24 - 8 + 1 = 17. The extra bit counts even when the weight is 0.
    const unsigned width = m_Element.depth - 8 * lowBytes + m_Element.channels - 1;
    WriteHeader(writer, lowBytes, /*isVerbatim=*/false);
    writer.Put(m_Element.channels == 1 ? 0 : kMixShift, 8);
    // Mix also fills m_aryMixed, so it must run before the predictors are fitted.
    writer.Put(Mix(8 * lowBytes), 8);

    std::array<Predictor, Element::kMaxChannels> predictors;
    for (unsigned channel = 0; channel < m_Element.channels; ++channel)
    {
        predictors[channel] = FitPredictor(Used(m_aryMixed[channel]), width);
        WritePredictor(writer, predictors[channel]);
    }
    if (lowBytes > 0)
        WriteLowBits(writer, 8 * lowBytes);

    for (unsigned channel = 0; channel < m_Element.channels; ++channel)
    {
        // Both channels use the same residual buffer, so each is written out before the next is
        // computed.
        ComputeResiduals(predictors[channel], Used(m_aryMixed[channel]), width, m_aryResiduals.data());
        if (!WriteResiduals(writer, Used(m_aryResiduals), width))
            return false;
    }
    return true;
}

} // namespace alac
