/*
 * Checks two pseudo-random sources against references computed step by step beside them: a 15-bit
 * congruence behind static calls, and a normal generator that keeps one result from each accepted
 * pair of uniform values. Both are deterministic, so the seed fixes the whole sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "sonoforge/dsp/GaussNoise.h"
#include "sonoforge/dsp/Random15.h"

namespace {

TEST(GaussNoiseTest, RandomSourceIsTheFifteenBitCongruence)
{
    CRandom15::Seed(1);
    // state = state * 214013 + 2531011, result = bits 16..30
    uint32_t state = 1;
    for (int i = 0; i < 1000; ++i) {
        state = state * 214013u + 2531011u;
        const int32_t v = CRandom15::Next();
        ASSERT_EQ(v, static_cast<int32_t>((state >> 16) & 0x7FFF));
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
    }
    CRandom15::Seed(1);
    // 1 * 214013 + 2531011 = 2745024, which shifted right by 16 bits is 41.
    EXPECT_EQ(CRandom15::Next(), 41);  // the first value after seeding with 1
}

TEST(GaussNoiseTest, MinimalStandardStepsAndPolarMethod)
{
    // Reference: s = 16807 s mod (2^31 - 1), pairs outside the unit circle drawn again, the
    // first value of each accepted pair kept.
    int64_t s = 7;
    // The product stays below 16807 * 2^31, about 3.6e13, which needs the 64-bit s.
    const auto step = [&s] { return s = (16807 * s) % 2147483647; };
    CGaussNoise g;
    g.Seed(7);
    for (int i = 0; i < 1000; ++i) {
        double x, y, q;
        do {
            x = 2.0 * step() / 2147483647 - 1;
            y = 2.0 * step() / 2147483647 - 1;
            q = x * x + y * y;
        } while (q > 1.0);
        ASSERT_DOUBLE_EQ(g.Next(), x * std::sqrt(-2 * std::log(q) / q)) << i;
    }
}

TEST(GaussNoiseTest, ZeroSeedStillEnds)
{
    CGaussNoise zero, other;
    zero.Seed(0);
    // A state of 0 would stay 0 under multiplication, so seed 0 has to stand for another one, here
    // 32768.
    other.Seed(32768);
    for (int i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(zero.Next(), other.Next());
}

TEST(GaussNoiseTest, StandardNormalMoments)
{
    CGaussNoise g;
    g.Seed(12345);
    double sum = 0, squares = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
        const double v = g.Next();
        sum += v;
        squares += v * v;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.01);
    EXPECT_NEAR(squares / n, 1.0, 0.02);
}

}  // namespace
