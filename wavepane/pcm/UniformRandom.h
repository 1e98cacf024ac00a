// Uniform noise on [-1, 1].
#pragma once

#include "wavepane/pcm/RandomNumber.h"

namespace PCM_CODEC::DITHERNG {

// Sums two successive steps, each scaled to [0, 1], and subtracts 1, so values near 0 are
// likeliest.
class UniformRandom : public RandomNumber {
public:
    double Next() override
    {
        const uint32_t a = Step();
        const uint32_t b = Step();
        return a * K + b * K - 1.0;
    }
};

}  // namespace PCM_CODEC::DITHERNG
