/*
 * Draws points in a square until one falls inside the unit circle, then scales its x into a normal
 * value.
 */
#include "sonoforge/dsp/GaussNoise.h"

#include <cmath>

namespace {
constexpr int32_t kModulus = 2147483647;
}

void CGaussNoise::Seed(int32_t seed) { m_State = (seed == 0) ? 32768 : seed; }

int32_t CGaussNoise::Step()
{
    // Both products stay within 32 bits, as 2147483647 = 16807 * 127773 + 2836.
    int32_t s = 16807 * (m_State % 127773) - 2836 * (m_State / 127773);
    if (s < 0) s += kModulus;
    m_State = s;
    return s;
}

double CGaussNoise::Next()
{
    for (;;) {
        const double x = 2.0 * Step() / kModulus - 1.0;
        const double y = 2.0 * Step() / kModulus - 1.0;
        const double q = x * x + y * y;
        if (q > 1.0 || q == 0.0) continue;
        return x * std::sqrt(-2.0 * std::log(q) / q);
    }
}
