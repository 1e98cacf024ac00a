// Reverb: the comb lines, low-pass and all-passes as a chain of textbook filters run by scipy.
#include "ChannelEffectTestUtil.h"
#include "CookbookReference.h"
#include "PythonReference.h"

#include <cmath>

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

struct ReverbParams {
    float delayTime, mix, feedback, reverbGain, reverbFreq;  // as put
    LONG taps;
    DWORD rate;
};

void Configure(IAudioReverb3* fx, const ReverbParams& p)
{
    ASSERT_EQ(fx->put_DelayTime(p.delayTime), S_OK);
    ASSERT_EQ(fx->put_MixDepth(p.mix), S_OK);
    ASSERT_EQ(fx->put_FeedBackGain(p.feedback), S_OK);
    ASSERT_EQ(fx->put_ReverbrationGain(p.reverbGain), S_OK);
    ASSERT_EQ(fx->put_ReverbrationFrequency(p.reverbFreq), S_OK);
    ASSERT_EQ(fx->put_nTapDelay(p.taps), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
}

class Reverb : public fxtest::RegisteredServer {
protected:
    void SetUp() override
    {
        fx = fxtest::Create<IAudioReverb3>(u"Sonoforge.AudioReverb3");
        fx->put_SmoothEnabled(0);
    }
    CComPtr<IAudioReverb3> fx;
};

// The same chain for any settings, as the effect derives it from them: L = trunc(R * DelayTime /
// 1000) in single precision, comb feedback rg and all-pass coefficient g below 0.999, the cut-off
// no higher than R / 2 (where the low-pass passes everything), the low-pass history starting at
// the run's first sample, no comb input without taps and no wet path without a line.
std::vector<double> ScipyReverb(const ReverbParams& p, const std::vector<double>& x)
{
    const double L = std::trunc(double(float(p.rate) * p.delayTime / 1000.0f));
    const double rg = std::min(double(p.reverbGain / 100), 0.999), g = std::min(double(p.feedback / 100), 0.999);
    const float wet = p.mix / 100, dry = 1.0f - wet;
    const double fc = double(p.rate / 2) < double(p.reverbFreq) ? p.rate * 0.5 : double(p.reverbFreq);
    const std::vector<double> params = {L, double(p.taps), rg, g, wet, dry, fc, double(p.rate)};
    const auto out = pyref::Run(R"(
from scipy.signal import bilinear, lfilter, lfiltic
x = load(0)
L, n, rg, g, m, dry, fc, fs = load(1)
L = int(L)
if L == 0:
    y = dry * x
else:
    M = np.zeros(len(x))
    if n > 0:
        comb = np.zeros(L + 1); comb[0], comb[L] = 1, -rg
        M[L:] = lfilter([1.0], comb, x)[:-L]
    if fc < fs / 2:
        wa = 2 * fs * np.tan(np.pi * fc / fs)
        b, a = bilinear([1.0], [1 / wa ** 2, 1 / (0.5 * wa), 1.0], fs)
    else:
        b, a = [1.0], [1.0]
    F = lfilter(b, a, M, zi=lfiltic(b, a, [x[0]] * 2, [x[0]] * 2))[0]
    num = np.zeros(L + 1); num[0], num[L] = -g, 1
    den = np.zeros(L + 1); den[0], den[L] = 1, -g
    G = lfilter(num, den, lfilter(num, den, F))
    y = dry * x + m * G
    y[:L] = x[:L]
save(0, y)
)",
                                {x, params}, 1);
    return out.empty() ? std::vector<double>{} : out[0];
}

class ReverbChain : public Reverb, public ::testing::WithParamInterface<ReverbParams> {};

TEST_P(ReverbChain, EqualsTheFilterChainFromScipy)
{
    const ReverbParams p = GetParam();
    Configure(fx.p, p);
    const auto x = fxtest::Noise(3 * p.rate, 10000, 7);
    const auto y = fxtest::RunBlocks(fx.p, x, {1000, p.rate - 1000, p.rate, 1, p.rate - 1}, false, p.rate);
    const auto want = ScipyReverb(p, x);
    ASSERT_EQ(want.size(), x.size()) << "scipy (python3-scipy) is needed";
    // A cut-off at R / 2 leaves the biquad's two poles on z = -1 against its two zeros: the
    // rounding of the effect's direct form drifts slowly there.
    const bool halfRate = double(p.rate / 2) <= double(p.reverbFreq);
    fxtest::ExpectWithin(y, want, halfRate ? 1e-8 : 1e-9, "reverb against scipy");
}

// The same reverb as a chain of textbook filters, computed by scipy: every comb line holds
// w[i] = x[i] + rg w[i - L] and is read L samples late, the low-pass is the bilinear transform
// (prewarped) of 1 / (s^2 / w0^2 + s / (Q w0) + 1) with Q = 0.5, and each all-pass is
// (z^-L - g) / (1 - g z^-L); the first L samples are dry.
TEST_F(Reverb, EqualsCombLowPassAndAllPassesFromScipy)
{
    const ReverbParams p{25, 50, 25, 50, 1000, 4, 8000};  // L = 200 samples
    Configure(fx.p, p);
    auto x = fxtest::Noise(2 * p.rate, 10000, 11);
    x[0] = 0;  // the low-pass starts from rest
    const auto y = fxtest::RunBlocks(fx.p, x, {p.rate, p.rate}, false, p.rate);
    const auto ref = pyref::Run(R"(
from scipy.signal import bilinear, lfilter
x = load(0)
L, rg, g, m, fc, fs = 200, 0.5, 0.25, 0.5, 1000.0, 8000.0
comb = np.zeros(L + 1); comb[0], comb[L] = 1, -rg
w = lfilter([1.0], comb, x)
M = np.concatenate([np.zeros(L), w[:-L]])
wa = 2 * fs * np.tan(np.pi * fc / fs)
b, a = bilinear([1.0], [1 / wa ** 2, 1 / (0.5 * wa), 1.0], fs)
F = lfilter(b, a, M)
num = np.zeros(L + 1); num[0], num[L] = -g, 1
den = np.zeros(L + 1); den[0], den[L] = 1, -g
G = lfilter(num, den, lfilter(num, den, F))
y = (1 - m) * x + m * G
y[:L] = x[:L]
save(0, y)
)",
                                {x}, 1);
    ASSERT_EQ(ref.size(), 1u) << "scipy (python3-scipy) is needed";
    fxtest::ExpectClose(y, ref[0], 1e-9, "reverb against scipy");
}

INSTANTIATE_TEST_SUITE_P(
    Reverb, ReverbChain,
    ::testing::Values(ReverbParams{100, 50, 50, 70, 5000, 10, 44100}, ReverbParams{30, 100, 0, 0, 22050, 1, 22050},
                      ReverbParams{57.3f, 35, 80, 95, 1200, 7, 44100}, ReverbParams{250, 60, 30, 50, 3000, 20, 8000},
                      ReverbParams{20, 80, 100, 100, 30000, 3, 8000}, ReverbParams{0, 40, 50, 50, 2000, 10, 44100},
                      ReverbParams{80, 50, 60, 60, 4000, 0, 16000}));

TEST_F(Reverb, NoDelayLeavesTheDryShareOnly)
{
    Configure(fx.p, {0, 40, 50, 50, 2000, 10, 44100});
    const auto x = fxtest::Noise(5000);
    const auto y = fxtest::Run(fx.p, x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], double(1.0f - 0.4f) * x[i]) << i;
}

TEST_F(Reverb, FirstLineLengthOfARunPassesDry)
{
    Configure(fx.p, {100, 50, 50, 70, 5000, 10, 44100});
    const auto x = fxtest::Noise(10000);
    const auto y = fxtest::RunBlocks(fx.p, x, {3000, 7000}, false);
    for (size_t i = 0; i < 4410; ++i) ASSERT_EQ(y[i], x[i]) << i;
    EXPECT_NE(y[4410], x[4410]);
}

TEST_F(Reverb, EveryTapCountOfOneOrMoreGivesTheSameOutput)
{
    const auto x = fxtest::Noise(3 * 44100);
    Configure(fx.p, {100, 50, 50, 70, 5000, 1, 44100});
    const auto one = fxtest::RunBlocks(fx.p, x, {44100, 44100, 44100}, false);
    for (LONG taps : {2, 10, 20}) {
        Configure(fx.p, {100, 50, 50, 70, 5000, taps, 44100});
        fxtest::ExpectClose(fxtest::RunBlocks(fx.p, x, {44100, 44100, 44100}, false), one, 1e-12, "taps");
    }
}

TEST_F(Reverb, CutOffAboveHalfTheRateIsLowered)
{
    Configure(fx.p, {50, 50, 50, 50, 30000, 4, 44100});
    fxtest::Run(fx.p, fxtest::Noise(1000));
    float f = 0;
    fx->get_ReverbrationFrequency(&f);
    EXPECT_EQ(f, 22050.0f);
}

TEST_F(Reverb, LiveChangesOfTheLineLengthAndTapCountStayInsideTheLines)
{
    Configure(fx.p, {200, 50, 60, 80, 4000, 10, 44100});
    const auto x = fxtest::Noise(44100);
    struct Live {
        float delayTime;
        LONG taps;
    };
    for (const Live l : {Live{200, 10}, Live{13, 10}, Live{13, 20}, Live{0.5f, 20}, Live{400, 1}, Live{1, 3}}) {
        fx->put_DelayTime(l.delayTime);
        fx->put_nTapDelay(l.taps);
        const auto y = fxtest::Run(fx.p, x);
        ASSERT_EQ(y.size(), x.size());
        ASSERT_TRUE(fxtest::AllFinite(y)) << l.delayTime;
    }
}

TEST_F(Reverb, NeverEmitsNanOrInfinity)
{
    const auto x = fxtest::Noise(16000, 32767, 2);
    for (float delay : {0.0f, 0.1f, 1.0f, 100.0f})
        for (float feedback : {0.0f, 99.0f, 100.0f, 1e6f})
            for (float reverbGain : {0.0f, 100.0f})
                for (float freq : {0.0f, 1.0f, 4000.0f, 1e9f}) {
                    Configure(fx.p, {delay, 100, feedback, reverbGain, freq, 10, 8000});
                    const auto y = fxtest::RunBlocks(fx.p, x, {8000, 8000}, false, 8000);
                    ASSERT_TRUE(fxtest::AllFinite(y)) << delay << " " << feedback << " " << reverbGain << " " << freq;
                }
}

TEST_F(Reverb, RefusedValuesKeepThePreviousOnes)
{
    ASSERT_EQ(fx->put_MixDepth(40), S_OK);
    EXPECT_EQ(fx->put_MixDepth(120), kInvalid);
    float v = 0;
    fx->get_MixDepth(&v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(fx->put_DelayTime(-1), kInvalid);
    EXPECT_EQ(fx->put_FeedBackGain(-1), kInvalid);
    EXPECT_EQ(fx->put_ReverbrationGain(101), kInvalid);
    EXPECT_EQ(fx->put_ReverbrationGain(-1), kInvalid);
    EXPECT_EQ(fx->put_ReverbrationFrequency(-1), kInvalid);
    EXPECT_EQ(fx->put_nTapDelay(-1), kInvalid);
    EXPECT_EQ(fx->put_nTapDelay(21), kInvalid) << "there are 20 tap slots";
    EXPECT_EQ(fx->put_nTapDelay(20), S_OK);
    EXPECT_EQ(fx->put_SmoothTime(-1), kInvalid);
    LONG n = 0;
    fx->get_nTapDelay(&n);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(fx->put_FeedBackGain(500), S_OK) << "no upper limit on the all-pass coefficient";
    fx->get_FeedBackGain(&v);
    EXPECT_FLOAT_EQ(v, 5.0f);
}

}  // namespace
