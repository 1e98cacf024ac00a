#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sonoforge/dsp/GaussNoise.h"
#include "sonoforge/dsp/NoiseProfile.h"
#include "sonoforge/dsp/SpectralGate.h"

namespace {

TEST(SpectralGateTest, LengthsAndBuiltInProfileMapping)
{
    CSpectralGate gate;
    for (int bad : {0, 1, 3, 1000, 16384, -4}) EXPECT_FALSE(gate.SetLength(bad)) << bad;
    const float* table = BuiltInNoiseProfile();
    for (int n : {2, 1024, 2048, 4096, 8192}) {
        ASSERT_TRUE(gate.SetLength(n));
        EXPECT_EQ(gate.BlockLength(), 4 * n);
        // Bin k of an n-point frame reads the entry at the same frequency.
        for (int k = 0; k < n / 2; ++k)
            ASSERT_EQ(gate.Profile()[k], table[static_cast<int64_t>(k) * 2048 / n]) << n << " " << k;
    }
    ASSERT_TRUE(gate.SetLength(2048));
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(gate.Profile()[k], table[k]);
}

TEST(SpectralGateTest, ShortRunsGiveZeros)
{
    CSpectralGate gate;
    ASSERT_TRUE(gate.SetLength(64));
    gate.SetScale(32767);
    std::vector<double> x(32, 1000.0), y(32, 7.0);
    EXPECT_EQ(gate.Run(x.data(), 32, y.data()), 0);
    for (double v : y) EXPECT_EQ(v, 0.0);
}

TEST(SpectralGateTest, LearningRefusesTooLittleOrSilentNoise)
{
    CSpectralGate gate;
    ASSERT_TRUE(gate.SetLength(256));
    gate.SetScale(32767);
    const std::vector<float> before(gate.Profile(), gate.Profile() + 128);
    std::vector<double> noise(128, 5.0), silence(4096, 0.0);
    EXPECT_FALSE(gate.Learn(noise.data(), 128));  // no more than N/2 samples: no frame
    EXPECT_FALSE(gate.Learn(silence.data(), 4096));  // no bin gets a finite value
    for (int k = 0; k < 128; ++k) EXPECT_EQ(gate.Profile()[k], before[k]);

    CGaussNoise g;
    g.Seed(3);
    std::vector<double> white(20000);
    for (double& v : white) v = 100 * g.Next();
    ASSERT_TRUE(gate.Learn(white.data(), 20000));
    // White noise of sigma s (in frame units) has the power s^2 / E per bin of the unwindowed
    // frame (E the window energy): the mean of ln of an exponential variable is ln(mean) - 0.5772.
    double window = 0;
    for (int i = 0; i < 256; ++i) {
        const double w = (1 - std::cos(2 * M_PI * i / 255)) * 0.5;
        window += w * w;
    }
    const double s = 100.0 / 32767;
    const double expect = std::log(s * s / window) - 0.5772;
    double mean = 0;
    for (int k = 1; k < 128; ++k) {
        ASSERT_TRUE(std::isfinite(gate.Profile()[k]));
        mean += gate.Profile()[k];
    }
    EXPECT_NEAR(mean / 127, expect, 0.05);
}

}  // namespace
