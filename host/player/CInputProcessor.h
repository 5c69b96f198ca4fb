#pragma once

#include "core/services/IKXPlayer.h"

class CInputProcessor final : public IKXAudioPlayerInputProcessor
{
public:
    void SetGain(double gain) override { m_dGain = gain; }
    void SetChannels(int channels) override { m_nChannels = channels; }
    void Limit(double* samples, int frames) override { LimitAndScale(samples, frames, 1); }
    void Process(double* samples, int frames) override { LimitAndScale(samples, frames, m_dGain); }

private:
    void LimitAndScale(double* samples, int frames, double gain) const;

    double m_dGain = 1;
    int m_nChannels = 1;
};
