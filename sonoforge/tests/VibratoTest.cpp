// Vibrato: the gain 1 + depth sin(phase) of an LFO whose phase runs on across blocks, and its period
// and depth read back from the output.
#include "ChannelEffectTestUtil.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

struct Block {
    size_t length;
    float frequency;  // SweepFrequency put before the block
};

// The gain at every sample of the run: 1 + depth sin(phase), the phase starting at SweepPhase and
// growing by 2 pi f / R per sample, f being the frequency of the block the sample is in (f / R in
// single precision).
std::vector<double> Gains(float depthPercent, float phaseDegrees, DWORD rate, const std::vector<Block>& blocks)
{
    const double depth = float(depthPercent / 100);
    double phase = float(phaseDegrees * 2 * kPi / 360);
    std::vector<double> g;
    for (const Block& b : blocks) {
        const double step = 2 * kPi * double(b.frequency / float(rate));
        for (size_t i = 0; i < b.length; ++i) g.push_back(1 + depth * std::sin(phase + double(i) * step));
        phase += double(b.length) * step;
    }
    return g;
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

class VibratoGain : public Vibrato, public ::testing::WithParamInterface<VibratoCase> {};

TEST_P(VibratoGain, TheGainFollowsOneLfoAcrossBlocks)
{
    const VibratoCase c = GetParam();
    size_t total = 0;
    for (const Block& b : c.blocks) total += b.length;
    const auto x = fxtest::Noise(total, 10000, 3);
    ASSERT_EQ(fx->put_SweepDepth(c.depth), S_OK);
    ASSERT_EQ(fx->put_SweepPhase(c.phase), S_OK);
    fx->Init();
    const auto y = RunBlocks(c.blocks, x, c.rate);
    const auto g = Gains(c.depth, c.phase, c.rate, c.blocks);
    ASSERT_EQ(y.size(), total);
    for (size_t i = 0; i < total; ++i) ASSERT_NEAR(y[i], g[i] * x[i], 1e-9 * 10000) << i;
}

INSTANTIATE_TEST_SUITE_P(Vibrato, VibratoGain,
                         ::testing::Values(VibratoCase{50, 0, 44100, {{500, 5}, {500, 5}}},
                                           VibratoCase{100, 270, 44100, {{44100, 3.3f}, {44100, 3.3f}, {1000, 3.3f}}},
                                           VibratoCase{30, 45, 8000, {{8000, 7}, {3, 7}, {7997, 7}, {8000, 7}}},
                                           VibratoCase{80, 720, 22050, {{22050, 2}, {22050, 11}, {22050, 0.5f}}},
                                           VibratoCase{100, -90, 44100, {{44100, 20}, {44100, 20}, {44100, 20}}}));

TEST_F(Vibrato, PeriodAndDepthReadFromTheOutput)
{
    // A constant through the vibrato: its deviation from the input swings between -depth and
    // +depth and, starting at 90 degrees, crosses zero at R / (4 f) and every R / (2 f) after.
    struct Case {
        float depth, frequency;
        DWORD rate;
    };
    for (const Case c : {Case{30, 1, 8000}, Case{100, 5, 44100}, Case{60, 20.5f, 22050}, Case{5, 0.75f, 8000}}) {
        SCOPED_TRACE(testing::Message() << c.depth << " " << c.frequency << " " << c.rate);
        fx->put_SweepDepth(c.depth);
        fx->put_SweepFrequency(c.frequency);
        fx->put_SweepPhase(90);
        fx->Init();
        const std::vector<double> x(4 * c.rate, 1000.0);
        const auto y = fxtest::RunBlocks(fx.p, x, {c.rate, 3 * c.rate}, false, c.rate);
        std::vector<double> crossings;
        double high = -1, low = 1;
        for (size_t t = 0; t < y.size(); ++t) {
            const double e = y[t] / 1000 - 1;
            high = std::max(high, e), low = std::min(low, e);
            if (t == 0) continue;
            const double before = y[t - 1] / 1000 - 1;
            if ((before > 0) != (e > 0)) crossings.push_back(double(t - 1) + before / (before - e));
        }
        const double half = c.rate / (2 * double(c.frequency));
        ASSERT_EQ(crossings.size(), size_t(std::floor(double(y.size()) / half + 0.5)));
        for (size_t k = 0; k < crossings.size(); ++k) ASSERT_NEAR(crossings[k], half * (double(k) + 0.5), 0.01) << k;
        EXPECT_NEAR(high, c.depth / 100, 1e-5);
        EXPECT_NEAR(low, -c.depth / 100, 1e-5);
    }
}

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
