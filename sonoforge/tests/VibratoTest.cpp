// Vibrato against a direct re-implementation of its block recursion.
#include "ChannelEffectTestUtil.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

struct Block {
    size_t length;
    float frequency;  // SweepFrequency put before the block
};

// The running phase of the recursion: P = SweepPhase for the first block, then
// D * w + SweepPhase after it, and D * w + P - 2 pi floor(P / 2 pi) after every later block.
std::vector<double> Reference(float depthPercent, float phaseDegrees, DWORD rate, const std::vector<Block>& blocks,
                              const std::vector<double>& x)
{
    const double depth = float(depthPercent / 100);
    const float phase = float(phaseDegrees * 2 * kPi / 360);
    std::vector<double> y;
    double running = 0;
    size_t at = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        const float R = float(rate);
        const float s = blocks[b].frequency / R;
        const double w = 2 * kPi * s;
        const double P = b == 0 ? phase : running;
        for (size_t i = 0; i < blocks[b].length; ++i) y.push_back((std::sin(i * w + P) * depth + 1) * x[at + i]);
        const double D = double(blocks[b].length);
        running = b == 0 ? D * w + phase : D * w + P - 2 * kPi * std::floor(P / (2 * kPi));
        at += blocks[b].length;
    }
    return y;
}

class Vibrato : public fxtest::RegisteredServer {
protected:
    void SetUp() override
    {
        fx = fxtest::Create<IAudioVibrato3>(u"Sonoforge.AudioVibrato3");
        fx->put_SmoothEnabled(0);
    }
    std::vector<double> RunBlocks(const std::vector<Block>& blocks, const std::vector<double>& x, DWORD rate)
    {
        std::vector<double> y;
        size_t at = 0;
        for (const Block& b : blocks) {
            fx->put_SweepFrequency(b.frequency);
            auto part = fxtest::Run(fx.p, std::vector<double>(x.begin() + at, x.begin() + at + b.length), rate);
            y.insert(y.end(), part.begin(), part.end());
            at += b.length;
        }
        return y;
    }
    CComPtr<IAudioVibrato3> fx;
};

struct VibratoCase {
    float depth, phase;
    DWORD rate;
    std::vector<Block> blocks;
};

class VibratoRecursion : public Vibrato, public ::testing::WithParamInterface<VibratoCase> {};

TEST_P(VibratoRecursion, MatchesTheRecursionSampleForSample)
{
    const VibratoCase c = GetParam();
    size_t total = 0;
    for (const Block& b : c.blocks) total += b.length;
    const auto x = fxtest::Noise(total, 10000, 3);
    ASSERT_EQ(fx->put_SweepDepth(c.depth), S_OK);
    ASSERT_EQ(fx->put_SweepPhase(c.phase), S_OK);
    fx->Init();
    fxtest::ExpectClose(RunBlocks(c.blocks, x, c.rate), Reference(c.depth, c.phase, c.rate, c.blocks, x), 1e-9,
                        "vibrato");
}

INSTANTIATE_TEST_SUITE_P(Vibrato, VibratoRecursion,
                         ::testing::Values(VibratoCase{50, 0, 44100, {{500, 5}, {500, 5}}},
                                           VibratoCase{100, 270, 44100, {{44100, 3.3f}, {44100, 3.3f}, {1000, 3.3f}}},
                                           VibratoCase{30, 45, 8000, {{8000, 7}, {3, 7}, {7997, 7}, {8000, 7}}},
                                           VibratoCase{80, 720, 22050, {{22050, 2}, {22050, 11}, {22050, 0.5f}}},
                                           VibratoCase{100, -90, 44100, {{44100, 20}, {44100, 20}, {44100, 20}}}));

TEST_F(Vibrato, EdgeCasesOfDepthFrequencyAndPhase)
{
    const auto x = fxtest::Noise(2000);
    // No depth: the signal is untouched.
    fx->put_SweepDepth(0);
    fx->put_SweepFrequency(5);
    fx->Init();
    EXPECT_EQ(fxtest::Run(fx.p, x), x);
    // Full depth at 270 degrees: the first sample of a run is silent.
    fx->put_SweepDepth(100);
    fx->put_SweepPhase(270);
    fx->Init();
    auto y = fxtest::Run(fx.p, x);
    EXPECT_NEAR(y[0], 0, 1e-9 * std::fabs(x[0]));
    // No frequency: one constant gain 1 + depth sin(phase) over the run.
    fx->put_SweepDepth(50);
    fx->put_SweepPhase(30);
    fx->put_SweepFrequency(0);
    fx->Init();
    y = fxtest::RunBlocks(fx.p, x, {700, 1300}, false);
    const double gain = 1 + double(0.5f) * std::sin(double(float(30 * 2 * kPi / 360)));
    for (size_t i = 0; i < x.size(); ++i) ASSERT_DOUBLE_EQ(y[i], gain * x[i]) << i;
    float v = 0;
    fx->put_SweepPhase(180);
    fx->get_SweepPhase(&v);
    EXPECT_NEAR(v, 3.14159, 1e-5);
}

TEST_F(Vibrato, NeverEmitsNanOrInfinity)
{
    const auto x = fxtest::Noise(4000, 32767);
    for (float depth : {0.0f, 100.0f, 5000.0f})
        for (float freq : {0.0f, 1.0f, 4000.0f, 1e6f, 3e38f})
            for (float phase : {0.0f, -1e6f, 1e7f}) {
                fx->put_SweepDepth(depth);
                fx->put_SweepFrequency(freq);
                fx->put_SweepPhase(phase);
                fx->Init();
                ASSERT_TRUE(fxtest::AllFinite(fxtest::RunBlocks(fx.p, x, {1000, 3000}, false, 8000)))
                    << depth << " " << freq << " " << phase;
            }
}

TEST_F(Vibrato, RefusedValuesKeepThePreviousOnes)
{
    ASSERT_EQ(fx->put_SweepDepth(40), S_OK);
    EXPECT_EQ(fx->put_SweepDepth(-1), kInvalid);
    EXPECT_EQ(fx->put_SweepFrequency(-0.1f), kInvalid);
    EXPECT_EQ(fx->put_SmoothTime(-5), kInvalid);
    float v = 0;
    fx->get_SweepDepth(&v);
    EXPECT_FLOAT_EQ(v, 0.4f);
}

}  // namespace
