// Noise with a triangular density on [-1, 1].
#pragma once

#include "wavepane/pcm/RandomNumber.h"

namespace PCM_CODEC::DITHERNG {

class TriangleRandom : public RandomNumber {
public:
    double Next() override
    {
        const double a = Step() * K;
        const double b = Step() * K;
        return a < b ? a : -b;
    }
};

}  // namespace PCM_CODEC::DITHERNG
