// Flanger and chorus: where the copy of an impulse comes back, how the feedback sends it round
// again and where a constant settles, all worked from the effect's formulas.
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

// The line and its sweep: d = trunc(ms * R / 1000) cells with ms = DelayRate * 9 / 100 + 1 (flanger)
// or DelayRate * 20 / 100 + 30 (chorus); t samples after Init the copy is read at the delay
// v(t) = (sin(2 pi s t + phase) + 1) * A / 2 with s = (SweepRate * 2.9 / 100 + 0.1) / R and
// A = SweepDepth * d / 100 (s, A, phase and v in single precision).
struct Sweep {
    explicit Sweep(const FlangerParams& p)
        : d(int64_t(std::trunc((p.type == 1 ? double(p.delayRate) * 9 / 100 + 1 : double(p.delayRate) * 20 / 100 + 30) *
                               p.rate / 1000))),
          s(float((double(p.sweepRate) * 2.9 / 100 + 0.1) / p.rate)), A(float(double(p.sweepDepth) * double(d) / 100)),
          phase(float(p.sweepPhase * 2 * kPi / 360)), wet(p.mix / 100), dry(1.0f - wet),
          feedback(std::clamp(double(p.feedback / 100), -0.999, 0.999))
    {
    }
    double Delay(int64_t t) const { return float((std::sin(double(t) * 2 * kPi * s + phase) + 1) * A / 2); }

    // The copy of `line` read at t with the delay v(t), interpolated linearly: the sample written
    // tau samples earlier (0 is the current one) weighs max(0, 1 - |tau - v(t)|).
    double Copy(const std::vector<double>& line, int64_t t) const
    {
        const double v = Delay(t);
        double sum = 0;
        for (int64_t tau = int64_t(v); tau <= int64_t(v) + 1; ++tau)
            if (t - tau >= 0) sum += line[size_t(t - tau)] * std::max(0.0, 1 - std::fabs(double(tau) - v));
        return sum;
    }
    // The first d samples after Init pass dry; then (1 - m) x + m G.
    double Output(int64_t t, double x, double G) const { return t < d ? x : dry * x + wet * G; }

    int64_t d;
    float s, A, phase, wet, dry;
    double feedback;  // FeedBackGain / 100 in single precision, kept within +-0.999
};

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

class FlangerSweep : public Flanger, public ::testing::WithParamInterface<FlangerParams> {};

TEST_P(FlangerSweep, EachImpulseComesBackAtTheSweptDelay)
{
    // Impulses 23 samples apart with varying heights and signs; without feedback each one comes
    // back once, split between the two whole delays around v(t), over three seconds of the sweep.
    const FlangerParams p = GetParam();
    ASSERT_EQ(p.feedback, 0);
    const Sweep sw(p);
    std::vector<double> x(3 * p.rate, 0.0);
    for (size_t k = 0; 23 * k < x.size(); ++k) x[23 * k] = (k % 2 ? -1000.0 : 1000.0) * double(1 + k % 7);
    Configure(fx.p, p);
    const auto y = fxtest::RunBlocks(fx.p, x, {p.rate / 3, p.rate - p.rate / 3, p.rate, p.rate}, false, p.rate);
    std::vector<double> want(x.size());
    for (size_t t = 0; t < x.size(); ++t) want[t] = sw.Output(int64_t(t), x[t], sw.Copy(x, int64_t(t)));
    fxtest::ExpectWithin(y, want, 1e-12, "impulses");
}

INSTANTIATE_TEST_SUITE_P(Flanger, FlangerSweep,
                         ::testing::Values(FlangerParams{1, 50, 50, 0, 100, 100, 0, 8000},
                                           FlangerParams{1, 0, 70, 0, 100, 50, 90, 44100},
                                           FlangerParams{1, 100, 100, 0, 30, 0, 270, 8000},
                                           FlangerParams{2, 0, 50, 0, 100, 20, 0, 44100},
                                           FlangerParams{2, 100, 40, 0, 60, 100, 180, 22050},
                                           FlangerParams{2, 500, 60, 0, 100, 300, 45, 8000}));

TEST_F(Flanger, FeedbackSendsEachCopyRoundAgain)
{
    // Near the top of a slow sweep (v just under 44 samples) one impulse comes back as a train of
    // copies, the n-th scaled by f^(n-1): each pass through the line reads the last one written
    // back, f times its copy, at the swept delay.
    for (const float feedback : {60.0f, -30.0f, -80.0f, 100.0f, 250.0f, -250.0f}) {
        SCOPED_TRACE(feedback);
        const FlangerParams p{1, 50, 50, feedback, 100, 0, 90, 8000};
        const Sweep sw(p);
        ASSERT_EQ(sw.d, 44);
        const size_t t0 = 60, copies = 4, n = t0 + 44 * copies + 30;
        std::vector<double> x(n, 0.0);
        x[t0] = 10000;
        Configure(fx.p, p);
        const auto y = fxtest::RunBlocks(fx.p, x, {t0 + 50, n - t0 - 50}, false, p.rate);

        std::vector<double> G(n, 0.0), written = x;
        for (size_t c = 1; c <= copies; ++c) {
            std::vector<double> copy(n);
            for (size_t t = 0; t < n; ++t) copy[t] = sw.Copy(written, int64_t(t));
            for (size_t t = 0; t < n; ++t) G[t] += copy[t], written[t] = sw.feedback * copy[t];
            // The n-th copy carries f^(n-1) of the impulse in all.
            double sum = 0;
            for (size_t t = t0 + 44 * c - 3; t <= t0 + 44 * c + 3; ++t) sum += y[t];
            EXPECT_NEAR(sum, 0.5 * 10000 * std::pow(sw.feedback, double(c - 1)), 10) << "copy " << c;
        }
        std::vector<double> want(n);
        for (size_t t = 0; t < n; ++t) want[t] = sw.Output(int64_t(t), x[t], G[t]);
        fxtest::ExpectWithin(y, want, 1e-12, "copies");
    }
}

TEST_F(Flanger, AConstantSettlesWhereTheLoopGainPutsIt)
{
    // Whatever the delay (here v >= 1 all along), the line of a constant c settles at G = c / (1 - f)
    // and the output at (1 - m) c + m c / (1 - f).
    struct Case {
        LONG type;
        float mix, feedback;
    };
    for (const Case k : {Case{1, 30, 90}, Case{1, 50, -50}, Case{1, 70, 0}, Case{2, 60, 50}, Case{2, 100, -40}}) {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.mix << " " << k.feedback);
        const FlangerParams p{k.type, 0, k.mix, k.feedback, 100, 0, 90, 8000};
        Configure(fx.p, p);
        const std::vector<double> x(2 * 8000, 1000.0);
        const auto y = fxtest::RunBlocks(fx.p, x, {8000, 8000}, false, 8000);
        const Sweep sw(p);
        for (int64_t t = 0; t < sw.d; ++t) ASSERT_EQ(y[size_t(t)], 1000.0) << t;
        const double m = sw.wet, f = sw.feedback;
        for (size_t t = y.size() - 1000; t < y.size(); ++t)
            ASSERT_NEAR(y[t], (1 - m) * 1000 + m * 1000 / (1 - f), 1e-6) << t;
    }
}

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
