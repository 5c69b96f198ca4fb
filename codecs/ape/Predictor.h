#pragma once

#include "codecs/ape/Batch.h"

#include <cstdint>
#include <span>

namespace APE
{

// The stage that every level has: a fixed high-pass, then nine adaptive taps on the signal and on its partner.
class Predictor
{
public:
    // Takes a batch. `partner` and `residuals` are as long as `signal`.
    void Process(std::span<const int32_t> signal, const int32_t* partner, int32_t* residuals);

private:
    static constexpr int kSignalTaps = 4;
    static constexpr int kPartnerTaps = 5;

    // One input after the high-pass.
    struct Input
    {
        void Read(std::span<const int32_t> samples);
        void Advance(size_t count);

        int32_t lastSample = 0;
        History<int32_t, 1> values;
        History<int32_t, 1> valueSigns;
        History<int32_t, kPartnerTaps> slopes;
        History<int32_t, kPartnerTaps> slopeSigns;
    };

    Input m_Signal;
    Input m_Partner;
    std::array<int32_t, kSignalTaps> m_arySignalWeights = {360, 317, -109, 98};
    std::array<int32_t, kPartnerTaps> m_aryPartnerWeights = {};
};

} // namespace APE
