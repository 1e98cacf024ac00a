// Flanger and chorus against a direct re-implementation of their recursion.
#include "ChannelEffectTestUtil.h"

#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

struct FlangerParams {
    LONG type;
    float delayRate, mix, feedback, sweepDepth, sweepRate, sweepPhase;  // as put, percent and degrees
    DWORD rate;
};

// The recursion over the whole run: s[t] is the value written into the line at sample t, and the
// delayed copy interpolates between the delays floor(v) and floor(v) + 1 (delay 0 is the input).
std::vector<double> Reference(const FlangerParams& p, const std::vector<double>& x)
{
    const float m = p.mix / 100;
    const float dry = 1.0f - m;
    const double base = p.type == 1 ? double(p.delayRate) * 9 / 100 + 1 : double(p.delayRate) * 20 / 100 + 30;
    const int64_t d = int64_t(std::trunc(base * p.rate / 1000));
    const float s = float((double(p.sweepRate) * 2.9 / 100 + 0.1) / p.rate);
    const float A = float(double(p.sweepDepth) * double(d) / 100);
    const float phase = float(p.sweepPhase * 2 * kPi / 360);
    const double f = std::clamp(double(p.feedback / 100), -0.999, 0.999);
    std::vector<double> line(x.size()), y(x.size());
    for (size_t t = 0; t < x.size(); ++t) {
        const float v = float((std::sin(double(t) * 2 * kPi * s + phase) + 1) * A / 2);
        const int64_t k = int64_t(v);
        const double q = double(v) - std::trunc(double(v));
        auto at = [&](int64_t delay) {
            if (delay == 0) return x[t];
            return int64_t(t) - delay >= 0 ? line[t - delay] : 0.0;
        };
        const double lo = at(k), hi = at(k + 1);
        const double G = hi + (1 - q) * (lo - hi);
        line[t] = G * f + x[t];
        y[t] = int64_t(t) < d ? x[t] : dry * x[t] + m * G;
    }
    return y;
}

void Configure(IAudioFlanger3* fx, const FlangerParams& p)
{
    ASSERT_EQ(fx->put_TypeEffect(p.type), S_OK);
    ASSERT_EQ(fx->put_DelayRate(p.delayRate), S_OK);
    ASSERT_EQ(fx->put_MixDepth(p.mix), S_OK);
    ASSERT_EQ(fx->put_FeedBackGain(p.feedback), S_OK);
    ASSERT_EQ(fx->put_SweepDepth(p.sweepDepth), S_OK);
    ASSERT_EQ(fx->put_SweepRate(p.sweepRate), S_OK);
    ASSERT_EQ(fx->put_SweepPhase(p.sweepPhase), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
}

class Flanger : public fxtest::RegisteredServer {
protected:
    void SetUp() override
    {
        fx = fxtest::Create<IAudioFlanger3>(u"Sonoforge.AudioFlanger3");
        fx->put_SmoothEnabled(0);
    }
    CComPtr<IAudioFlanger3> fx;
};

class FlangerRecursion : public Flanger, public ::testing::WithParamInterface<FlangerParams> {};

TEST_P(FlangerRecursion, MatchesTheRecursionSampleForSample)
{
    const FlangerParams p = GetParam();
    Configure(fx.p, p);
    const auto x = fxtest::Noise(3 * p.rate, 10000, 5);
    const auto y = fxtest::RunBlocks(fx.p, x, {p.rate / 3, p.rate - p.rate / 3, p.rate, p.rate}, false, p.rate);
    fxtest::ExpectClose(y, Reference(p, x), 1e-9, "flanger");
}

INSTANTIATE_TEST_SUITE_P(Flanger, FlangerRecursion,
                         ::testing::Values(FlangerParams{1, 50, 50, 0, 100, 50, 0, 44100},
                                           FlangerParams{1, 0, 70, 60, 100, 100, 90, 44100},
                                           FlangerParams{1, 100, 100, -80, 30, 0, 270, 8000},
                                           FlangerParams{2, 0, 50, 30, 100, 20, 0, 44100},
                                           FlangerParams{2, 100, 40, 100, 60, 100, 180, 22050},
                                           FlangerParams{2, 500, 60, 250, 100, 300, 45, 8000}));

TEST_F(Flanger, LineLengthsAndTheDryStart)
{
    struct Case {
        LONG type;
        float delayRate;
        size_t d;
    };
    const auto x = fxtest::Noise(3000);
    for (const Case c : {Case{1, 0, 44}, Case{1, 100, 441}, Case{2, 0, 1323}, Case{2, 100, 2205}}) {
        Configure(fx.p, {c.type, c.delayRate, 50, 0, 50, 50, 0, 44100});
        const auto y = fxtest::Run(fx.p, x);
        for (size_t i = 0; i < c.d; ++i) ASSERT_EQ(y[i], x[i]) << c.d << " " << i;
        EXPECT_NE(y[c.d], x[c.d]) << c.d;
    }
}

TEST_F(Flanger, NoMixLeavesTheSignal)
{
    Configure(fx.p, {1, 30, 0, 50, 100, 50, 0, 44100});
    const auto x = fxtest::Noise(5000);
    EXPECT_EQ(fxtest::Run(fx.p, x), x);
}

TEST_F(Flanger, TheDelayedCopyStaysWithinTheSweptDelays)
{
    // A shallow sweep (0 to 8.8 samples of a 441-sample line) passes delay 0 at every trough and
    // every whole delay on the way: the copy must always come from the last 9 samples, never from
    // the far end of the line.
    Configure(fx.p, {1, 100, 100, 0, 2, 100, 0, 44100});
    const auto x = fxtest::Sine(2 * 44100, 30, 44100, 10000);
    const auto y = fxtest::RunBlocks(fx.p, x, {44100, 44100}, false);
    double step = 0;
    for (size_t i = 1; i < x.size(); ++i) step = std::max(step, std::fabs(x[i] - x[i - 1]));
    for (size_t i = 441; i < y.size(); ++i) ASSERT_LE(std::fabs(y[i] - x[i]), 9 * step) << i;
}

TEST_F(Flanger, NeverEmitsNanOrInfinity)
{
    const auto x = fxtest::Noise(16000, 32767, 9);
    for (LONG type : {1, 2})
        for (float delayRate : {0.0f, 100.0f, 2000.0f})
            for (float feedback : {-1000.0f, -100.0f, 0.0f, 99.0f, 100.0f, 1e6f})
                for (float depth : {0.0f, 100.0f})
                    for (float sweep : {0.0f, 100.0f, 5000.0f}) {
                        Configure(fx.p, {type, delayRate, 100, feedback, depth, sweep, 123456, 8000});
                        const auto y = fxtest::RunBlocks(fx.p, x, {8000, 8000}, false, 8000);
                        ASSERT_TRUE(fxtest::AllFinite(y))
                            << type << " " << delayRate << " " << feedback << " " << depth;
                    }
}

TEST_F(Flanger, RefusedValuesKeepThePreviousOnes)
{
    ASSERT_EQ(fx->put_MixDepth(40), S_OK);
    EXPECT_EQ(fx->put_MixDepth(150), kInvalid);
    EXPECT_EQ(fx->put_MixDepth(-1), kInvalid);
    float v = 0;
    fx->get_MixDepth(&v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(fx->put_DelayRate(-1), kInvalid);
    EXPECT_EQ(fx->put_SweepDepth(100.5f), kInvalid);
    EXPECT_EQ(fx->put_SweepDepth(-0.5f), kInvalid);
    EXPECT_EQ(fx->put_SweepRate(-3), kInvalid);
    EXPECT_EQ(fx->put_TypeEffect(0), kInvalid);
    EXPECT_EQ(fx->put_SmoothTime(-20), kInvalid);
    ASSERT_EQ(fx->put_SweepPhase(90), S_OK);
    fx->get_SweepPhase(&v);
    EXPECT_NEAR(v, 1.5708, 1e-4);
    LONG t = -1;
    fx->get_SmoothTime(&t);
    EXPECT_EQ(t, 0) << "the flanger's smoothing time starts at 0";
}

TEST_F(Flanger, ABlockBeforeTheTypeIsSetIsRefused)
{
    fx->put_DelayRate(10);
    fx->Init();
    HRESULT hr = S_OK;
    EXPECT_TRUE(fxtest::Run(fx.p, std::vector<double>(100, 1.0), 44100, 16, &hr).empty());
    EXPECT_EQ(hr, kInvalid);
}

}  // namespace
