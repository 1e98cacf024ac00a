/*
 * Checks the block sizes, tone accuracy and output length of CBlockResampler. A run is Setup for a
 * pair of rates, then Process calls that append finished samples to one vector, then Finish, which
 * adds the rest. The input and output sizes stand in the same ratio as the rates, so the expected
 * total length follows from the rates and the input length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "sonoforge/dsp/BlockResampler.h"

namespace {

constexpr uint32_t kRates[] = {6000,  8000,  11025, 12000, 16000, 22050,  24000,
                               32000, 44100, 48000, 88200, 96000, 176400, 192000};

TEST(BlockResamplerTest, EveryPairKeepsTheRateRatio)
{
    for (uint32_t from : kRates) {
        for (uint32_t to : kRates) {
            int ni = -1, no = -1;
            ASSERT_TRUE(CBlockResampler::BlockSizes(from, to, &ni, &no));
            if (from == to) {
                EXPECT_EQ(ni, 0);
                EXPECT_EQ(no, 0);
                continue;
            }
            EXPECT_EQ(static_cast<int64_t>(ni) * to, static_cast<int64_t>(no) * from) << from << " " << to;
            // Frames advance by half a block, 147 in and 160 out for sizes 294 and 320, so both
            // sizes must divide by two.
            EXPECT_EQ(ni % 2, 0);
            EXPECT_EQ(no % 2, 0);
        }
    }
    int ni, no;
    EXPECT_FALSE(CBlockResampler::BlockSizes(37800, 44100, &ni, &no));
    EXPECT_FALSE(CBlockResampler::BlockSizes(44100, 37800, &ni, &no));
    ASSERT_TRUE(CBlockResampler::BlockSizes(8000, 6000, &ni, &no));
    EXPECT_EQ(ni, 80);
    EXPECT_EQ(no, 60);
}

// A tone through each kind of transform (matrix, power of two, large table) keeps amplitude and
// frequency in the interior, and the run totals input * No / Ni.
TEST(BlockResamplerTest, ToneKeepsLevelAndFrequency)
{
    struct Case {
        uint32_t from, to;
    } cases[] = {{44100, 48000}, {22050, 44100}, {48000, 8000}, {44100, 11025}, {16000, 11025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CBlockResampler r;
        ASSERT_TRUE(r.Setup(c.from, c.to));
        const double f = 500.0;
        const int n = static_cast<int>(c.from) / 2;
        std::vector<double> x(n), y;
        int64_t total = 0;
        for (int b = 0; b < 3; ++b) {
            // The phase runs on over total, so the joins between blocks add no jump.
            for (int i = 0; i < n; ++i) x[i] = 10000 * std::sin(2 * M_PI * f * (total + i) / c.from);
            r.Process(x.data(), n, y);
            total += n;
        }
        r.Finish(y);
        // The expected length is rounded to nearest: 66150 samples from 44100 to 11025 Hz make
        // 16537.5, so 16538.
        EXPECT_EQ(static_cast<int64_t>(y.size()), (total * c.to + c.from / 2) / c.from);
        double maxErr = 0;
        for (size_t k = y.size() / 4; k < 3 * y.size() / 4; ++k)
            maxErr = std::max(maxErr, std::fabs(y[k] - 10000 * std::sin(2 * M_PI * f * k / c.to)));
        EXPECT_LT(maxErr, 10.0);
    }
}

TEST(BlockResamplerTest, FirstBlockOf44100GivesWholeFrames)
{
    CBlockResampler r;
    ASSERT_TRUE(r.Setup(44100, 48000));
    EXPECT_EQ(r.InputSize(), 294);
    EXPECT_EQ(r.OutputSize(), 320);
    std::vector<double> x(44100, 1000.0), y;
    r.Process(x.data(), 44100, y);
    // A frame needs 294 samples and starts 147 after the one before, so (44100 - 294) / 147 + 1 =
    // 299 fit.
    EXPECT_EQ(y.size(), 299u * 160u);  // 299 frames; the rest waits for the next block
    r.Process(x.data(), 44100, y);
    EXPECT_EQ(y.size(), 299u * 160u + 300u * 160u);
    r.Finish(y);
    EXPECT_EQ(y.size(), 96000u);
}

}  // namespace
