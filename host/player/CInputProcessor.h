#pragma once

#include "core/services/IKXPlayer.h"

class CInputProcessor final : public IKXAudioPlayerInputProcessor
{
public:
    void SetGain(double gain) override { m_dGain = gain; }
    void SetChannels(int channels) override { m_nChannels = channels; }
    // Cuts off at 1.15 times full scale.
    void Limit(double* samples, int frames) override;
    // Also bends what is left above full scale below 1.04 times it, then applies the gain.
    void Process(double* samples, int frames) override;

private:
    double m_dGain = 1;
    int m_nChannels = 1;
};
