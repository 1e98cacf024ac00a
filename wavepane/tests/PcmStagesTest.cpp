/*
 * Tests the separate stages of the PCM path, each on its own object: requantising with dither, the
 * speaker mixer, the reverb and the converter's interpolators. Settings come first and the call
 * that applies them second: Reset for the dither, Setup for the mixer matrix, Prepare for the
 * converter. The output blocks of Process and Mix belong to the caller, who releases them with
 * std::free. The interpolators and the reverb write into buffers the test supplies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "wavepane/pcm/DitherProcessor.h"
#include "wavepane/pcm/Mixer.h"
#include "wavepane/pcm/PcmConvert.h"
#include "wavepane/pcm/ReverbUnit.h"

using namespace PCM_CODEC;

namespace {

std::vector<uint8_t> Requantize(CDitherProcessor& d, const std::vector<uint8_t>& in)
{
    uint8_t* out = nullptr;
    const int64_t n = d.Process(in.data(), &out, static_cast<int64_t>(in.size()));
    std::vector<uint8_t> r(out, out + n);
    // The bytes are copied before the block is released.
    std::free(out);
    return r;
}

TEST(Dither, RequantisesWithoutNoise)
{
    CDitherProcessor d;
    // Without noise the result depends on the input alone and can be compared exactly.
    d.SetDitherEnabled(false);
    d.SetChannels(2);
    d.SetInputBits(16);
    d.SetOutputBits(8);
    d.Reset();
    // 32767, -32768, then a third stereo frame
    const auto r = Requantize(d, {0xFF, 0x7F, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0, 0});
    // Full scale maps evenly around 128: 32767 gives 255 and -32768 gives 1, not 0. Both are 127
    // steps from the middle.
    EXPECT_EQ(r, (std::vector<uint8_t>{255, 1, 128, 128, 128, 128}));

    CDitherProcessor up;
    up.SetDitherEnabled(false);
    up.SetChannels(1);
    up.SetInputBits(8);
    up.SetOutputBits(16);
    up.Reset();
    const auto w = Requantize(up, {128, 255});
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(static_cast<int16_t>(w[0] | w[1] << 8), 0);
    // 255 is 127 steps above the middle, and 127 / 128 of 32767 is 32511. A plain shift by 8 bits
    // would give 32512.
    EXPECT_EQ(static_cast<int16_t>(w[2] | w[3] << 8), 32511);
}

TEST(Dither, NoisePositionWraps)
{
    CDitherProcessor d;
    d.SetChannels(1);
    d.SetInputBits(16);
    d.SetOutputBits(8);
    d.Reset();
    Requantize(d, std::vector<uint8_t>(2 * 40000));
    // The position moves on by one for each sample and wraps at 32768: 40000 - 32768 = 7232.
    EXPECT_EQ(d.NoisePosition(), 7232);
}

TEST(Dither, ColouredTablesFollowTheRateBand)
{
    // The table is returned by value, since the processor ends with the call. Each call starts
    // from a new processor, so equal tables also show that their content does not vary from one
    // object to the next.
    auto table = [](int rate) {
        CDitherProcessor d;
        d.SetDitherType(3);
        d.SetSampleRate(rate);
        d.Reset();
        return d.NoiseTable();
    };
    EXPECT_EQ(table(44100), table(48000));
    EXPECT_NE(table(48000), table(96000));
    for (double v : table(96000)) ASSERT_TRUE(std::isfinite(v));
}

TEST(Dither, ShapingTypeThreeKeepsTheTable)
{
    CDitherProcessor d;
    d.SetNoiseShapingType(2);
    d.Reset();
    // Type 2 selects table B. Type 3 then leaves the choice alone, so what it yields depends on
    // the type applied before it.
    EXPECT_EQ(d.ShapingTable(), CDitherProcessor::kTableB);
    d.SetNoiseShapingType(3);
    d.Reset();
    EXPECT_EQ(d.ShapingTable(), CDitherProcessor::kTableB);
}

TEST(Dither, DitheredOutputStaysNearTheSignal)
{
    for (int type : {0, 1, 2, 3}) {
        CDitherProcessor d;
        d.SetDitherType(type);
        d.SetNoiseShaping(true);
        d.SetChannels(1);
        d.SetInputBits(16);
        d.SetOutputBits(8);
        d.Reset();
        std::vector<uint8_t> in(2 * 1000);
        for (size_t i = 0; i < 1000; ++i) {
            const int16_t v = static_cast<int16_t>(8000 * std::sin(i * 0.05));
            // Low byte first, the order the processor reads.
            in[2 * i] = static_cast<uint8_t>(v);
            in[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        const auto out = Requantize(d, in);
        ASSERT_EQ(out.size(), 1000u);
        // The error is noise around the signal: small on average, bounded per sample.
        double bias = 0, spread = 0;
        for (size_t i = 0; i < 1000; ++i) {
            // The error in 8-bit steps: 128 is taken off the output, and the input is scaled by
            // 256, so the sine peaks at about 31 steps.
            const double e = (out[i] - 128) - 8000 * std::sin(i * 0.05) / 256.0;
            bias += e;
            spread += std::fabs(e);
        }
        // The mean error must stay under half a step, which rules out a constant offset; the mean
        // size of the error may reach 6 steps, as shaped noise is louder.
        EXPECT_LT(std::fabs(bias / 1000), 0.5) << type;
        EXPECT_LT(spread / 1000, 6.0) << type;
    }
}

struct MixCase {
    uint32_t inMask;
    int inChannels;
    uint32_t outMask;
    int outChannels;
    bool asIs;
    // Only the listed gains are checked; the rest of the matrix is left open.
    std::vector<std::tuple<int, int, double>> gains;  // output speaker, input speaker, gain
};

TEST(Mixer, MatrixRules)
{
    const double r = 0.7071067811865476;
    // The mask matters as well as the count: stereo into one channel gives 0.5 each under mask 3
    // but 0.7071 each under mask 1. The row from 3 to 0x33 derives the back pair with signs: BL is
    // 1.122 * (FL - FR / 2) and BR takes FR at -1.122. A lone centre input goes to FL at 1.4142.
    const std::vector<MixCase> cases = {
        {3, 2, 3, 1, false, {{CMixer::FL, CMixer::FL, 0.5}, {CMixer::FL, CMixer::FR, 0.5}}},
        {3, 2, 1, 1, false, {{CMixer::FL, CMixer::FL, r}, {CMixer::FL, CMixer::FR, r}}},
        {3, 1, 3, 2, false, {{CMixer::FL, CMixer::FL, 1}, {CMixer::FR, CMixer::FL, 1}, {CMixer::FR, CMixer::FR, 0}}},
        {0x3F,
         6,
         3,
         2,
         false,
         {{CMixer::FL, CMixer::FC, r},
          {CMixer::FL, CMixer::BL, 1},
          {CMixer::FR, CMixer::BR, 1},
          {CMixer::FL, CMixer::LFE, 0}}},
        {3,
         2,
         0x3F,
         6,
         true,
         {{CMixer::FC, CMixer::FL, r},
          {CMixer::FC, CMixer::FR, r},
          {CMixer::BL, CMixer::FL, 1},
          {CMixer::BR, CMixer::FR, 1}}},
        {3,
         2,
         0x33,
         4,
         false,
         {{CMixer::BL, CMixer::FL, std::pow(10.0, 0.05)},
          {CMixer::BL, CMixer::FR, -std::pow(10.0, 0.05) / 2},
          {CMixer::BR, CMixer::FR, -std::pow(10.0, 0.05)}}},
        {4, 1, 1, 1, false, {{CMixer::FL, CMixer::FC, 1.4142135623730951}}},
    };
    for (const MixCase& c : cases) {
        CMixer m;
        m.SetAsIsEnabled(c.asIs);
        m.SetInputLayout(c.inMask, c.inChannels);
        m.SetOutputLayout(c.outMask, c.outChannels);
        // The matrix is built from the layouts and the as-is flag, so those are set before this
        // call.
        m.Setup(44100);
        for (auto [o, i, g] : c.gains)
            EXPECT_NEAR(m.Gain(o, i), g, 1e-12) << c.inMask << "->" << c.outMask << " " << o << "," << i;
    }
}

TEST(Mixer, OverloadScalesTheBlockToFullScale)
{
    CMixer m;
    m.SetInputLayout(0x3F, 6);
    m.SetOutputLayout(3, 2);
    m.Setup(44100);
    std::vector<int16_t> x(6 * 100, 30000);  // FL + 0.7071 FC + BL exceeds full scale in every frame
    uint8_t* out = nullptr;
    const int64_t n = m.Mix(reinterpret_cast<const uint8_t*>(x.data()), &out, static_cast<int64_t>(x.size() * 2), 16);
    // 100 frames of two 16-bit channels make 400 bytes.
    ASSERT_EQ(n, 400);
    const int16_t* y = reinterpret_cast<const int16_t*>(out);
    // Each output would be 30000 * 2.7071, about 81200. All frames are alike, so scaling the peak
    // to full scale puts every sample at 32767.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(y[i], 32767);
    std::free(out);
}

TEST(Mixer, LevelPresetOne)
{
    CMixer m;
    m.SetDbGainPreset(1);
    // 1.5849 is +4 dB and 0.3162 is -10 dB. The preset's levels can be read without a layout or
    // Setup.
    EXPECT_NEAR(m.LevelGain(CMixer::FC), 1.5849, 1e-4);
    EXPECT_NEAR(m.LevelGain(CMixer::LFE), 0.3162, 1e-4);
}

TEST(Reverb, PresetTwoRingsAndDryStart)
{
    CReverbUnit r(2);
    std::vector<double> x(200, 1000.0), y(200);
    r.Process(x.data(), 200, y.data(), 44100);
    EXPECT_EQ(r.RingLength(), 88);
    // The ring starts out silent, so the first echo arrives after one ring length of 88 samples;
    // until then the output equals the input.
    for (int i = 0; i < 88; ++i) EXPECT_EQ(y[i], 1000.0) << i;
    CReverbUnit dry(2);
    dry.SetWetPercent(0);
    dry.Process(x.data(), 200, y.data(), 44100);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(y[i], 1000.0);
    CReverbUnit low(3);
    low.Process(x.data(), 10, y.data(), 16000);
    // At a rate of 16000 the cutoff is 8000, half the rate. The rate is an argument of Process, so
    // the cutoff is read after that call.
    EXPECT_EQ(low.Cutoff(), 8000);
}

TEST(Interpolators, BlockCountsAndPhase)
{
    CPcmConvert c;
    c.SetInputFormat(22050, 1, 16, 0);
    c.SetOutputFormat(44100, 1, 16, 0);
    c.Prepare();
    std::vector<int16_t> in(100, 1000), out(400);
    // Doubling 100 samples gives 199 in the first block and 200 in later ones, as the position
    // carries over between calls. The calls must stay in this order.
    EXPECT_EQ(c.Interpolate16(in.data(), out.data(), 100, 0), 199);
    EXPECT_EQ(c.Interpolate16(in.data(), out.data(), 100, 0), 200);
    EXPECT_EQ(c.Interpolate16(in.data(), out.data(), 100, 0), 200);
    // The constant 1000 comes out at 0.999 of its level.
    EXPECT_EQ(out[50], 999);

    CPcmConvert d;
    d.SetInputFormat(44100, 1, 16, 0);
    d.SetOutputFormat(22050, 1, 16, 0);
    d.Prepare();
    // Halving has no short first block: 50 samples each time.
    for (int b = 0; b < 3; ++b) EXPECT_EQ(d.Interpolate16(in.data(), out.data(), 100, 0), 50);

    CPcmConvert w;
    w.SetInputFormat(44100, 1, 32, 0);
    w.SetOutputFormat(48000, 1, 32, 0);
    w.Prepare();
    std::vector<int32_t> x = {10, 20, 30, 40, 50, 60, 70, 80}, y(16);
    // 8 * 48000 / 44100 is about 8.7, and this first block yields 9 samples, starting with the
    // first input value unchanged.
    EXPECT_EQ(w.Interpolate32(x.data(), y.data(), 8, 0), 9);
    EXPECT_EQ(y[0], 10);
}

}  // namespace
