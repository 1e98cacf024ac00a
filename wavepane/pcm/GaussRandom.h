// Gaussian noise by the polar method.
#pragma once

#include <cmath>

#include "wavepane/pcm/RandomNumber.h"

namespace PCM_CODEC::DITHERNG {

class GaussRandom : public RandomNumber {
public:
    double Next() override
    {
        double c, d, s;
        // Pairs outside the unit circle are drawn again, and so is s == 0, where the logarithm and
        // the division would fail. The value for d is not kept.
        do {
            const uint32_t u1 = Step();
            const uint32_t u2 = Step();
            c = 2.0 * u1 * K - 1.0;
            d = 2.0 * u2 * K - 1.0;
            s = c * c + d * d;
        } while (s > 1.0 || s == 0.0);
        return c * std::sqrt(-2.0 * std::log(s) / s);
    }
};

}  // namespace PCM_CODEC::DITHERNG
