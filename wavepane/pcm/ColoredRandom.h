// Gaussian noise through a 6th-order pole-zero filter chosen by the sample rate.
#pragma once

#include "wavepane/pcm/GaussRandom.h"

namespace PCM_CODEC::DITHERNG {

class ColoredRandom : public GaussRandom {
public:
    explicit ColoredRandom(int sampleRate);
    double Next() override;

private:
    const double* m_A = nullptr;  // a1 .. a6
    const double* m_B = nullptr;  // b0 .. b6
    double m_W[7] = {};
};

}  // namespace PCM_CODEC::DITHERNG
