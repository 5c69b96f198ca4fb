/*
 * Turns a batch of samples into residuals with two sign-adapted filters, one over the signal's own
 * past and one over its partner. Process reads both inputs into histories, then predicts each
 * sample, subtracts and nudges the weights by the residual's sign. Weights, last samples and
 * histories carry over from call to call, so batches have to come in stream order.
 */
#include "codecs/ape/Predictor.h"

#include "codecs/Samples.h"

namespace APE
{

namespace
{

using codecs::Sign;

constexpr int kWeightShift = 10;

int32_t HighPass(int32_t sample, int32_t previous)
{
    // The product is taken before the shift, which rounds down: after 100, a sample of 100 gives
    // 100 - (3100 >> 5) = 4, and after -100, a sample of -100 gives -100 + 97 = -3.
    return sample - (31 * previous >> 5);
}

// The first tap is on a value, the others on the slopes up to it, newest first. Overflow is part of the format.
template <size_t Taps>
uint32_t Weigh(const std::array<int32_t, Taps>& weights, int32_t value, const int32_t* slope)
{
    uint32_t sum = static_cast<uint32_t>(weights[0]) * static_cast<uint32_t>(value);
    for (size_t tap = 1; tap < Taps; ++tap)
        sum += static_cast<uint32_t>(weights[tap]) * static_cast<uint32_t>(*slope--);
    return sum;
}

template <size_t Taps>
void Adapt(std::array<int32_t, Taps>& weights, int32_t direction, int32_t valueSign, const int32_t* slopeSign)
{
    weights[0] += direction * valueSign;
    for (size_t tap = 1; tap < Taps; ++tap)
        weights[tap] += direction * *slopeSign--;
}

} // namespace

void Predictor::Input::Read(std::span<const int32_t> samples)
{
    int32_t* value = values.GetBatch();
    value[0] = HighPass(samples[0], lastSample);
    for (size_t i = 1; i < samples.size(); ++i)
        value[i] = HighPass(samples[i], samples[i - 1]);
    lastSample = samples.back();

    for (ptrdiff_t i = 0; i < std::ssize(samples); ++i)
    {
        // At i = 0 this reaches back to the last value of the batch before, which Advance left in
        // front of the batch.
        const int32_t slope = value[i] - value[i - 1];
        valueSigns.GetBatch()[i] = Sign(value[i]);
        slopes.GetBatch()[i] = slope;
        slopeSigns.GetBatch()[i] = Sign(slope);
    }
}

void Predictor::Input::Advance(size_t count)
{
    values.Advance(count);
    valueSigns.Advance(count);
    slopes.Advance(count);
    slopeSigns.Advance(count);
}

void Predictor::Process(std::span<const int32_t> signal, const int32_t* partner, int32_t* residuals)
{
    m_Signal.Read(signal);
    m_Partner.Read({partner, signal.size()});

    auto signalWeights = m_arySignalWeights;
    auto partnerWeights = m_aryPartnerWeights;
    for (ptrdiff_t i = 0; i < std::ssize(signal); ++i)
    {
        // The signal's taps end at i - 1 because value i is being predicted. The partner's reach
        // i, so undoing this step needs the partner's sample i first.
        const uint32_t own =
            Weigh(signalWeights, m_Signal.values.GetBatch()[i - 1], m_Signal.slopes.GetBatch() + i - 1);
        const uint32_t cross = Weigh(partnerWeights, m_Partner.values.GetBatch()[i], m_Partner.slopes.GetBatch() + i);
        // The sum wraps as unsigned, but the halving needs the sign: own = 2048 and cross = -1024
        // give 1536, which the weight shift turns into 1.
        const auto prediction = static_cast<int32_t>(own + static_cast<uint32_t>(static_cast<int32_t>(cross) >> 1));
        const int32_t residual = m_Signal.values.GetBatch()[i] - (prediction >> kWeightShift);

        const int32_t direction = Sign(residual);
        Adapt(signalWeights, direction, m_Signal.valueSigns.GetBatch()[i - 1], m_Signal.slopeSigns.GetBatch() + i - 1);
        Adapt(partnerWeights, direction, m_Partner.valueSigns.GetBatch()[i], m_Partner.slopeSigns.GetBatch() + i);
        residuals[i] = residual;
    }
    m_arySignalWeights = signalWeights;
    m_aryPartnerWeights = partnerWeights;

    m_Signal.Advance(signal.size());
    m_Partner.Advance(signal.size());
}

} // namespace APE
