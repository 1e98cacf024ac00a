// WahWah: the swept low-pass against scipy, its cut-off and resonance read from a tone, and its
// plain error results.
#include "ChannelEffectTestUtil.h"
#include "CookbookReference.h"
#include "PythonReference.h"
#include "sonoforge/dsp/Filter.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;

struct WahParams {
    BYTE depth;
    float lfoFrequency;
    SHORT startPhase;
    float resonance;
    BYTE offset;
    DWORD rate;
};

// The cut-off in radians per sample where the LFO stands at l (-1 .. 1):
// pi e^(6 (m + (l + 1) / 2 depth (1 - m) - 1)), m the offset.
double CutOff(const WahParams& p, double l)
{
    const double depth = p.depth / 100.0, m = p.offset / 100.0;
    return kPi * std::exp(6 * (m + (l + 1) / 2 * depth * (1 - m) - 1));
}

// scipy's lfilter runs the textbook resonant low-pass over each 30-sample stretch counted from
// Init, its cut-off set where the LFO cos(phase + w (c + 1)) stands at the stretch's first sample
// c, its history carried over from the stretch before (lfiltic); the output is half filtered,
// half dry.
std::vector<double> ScipyWahWah(const WahParams& p, const std::vector<double>& x)
{
    const std::vector<double> params = {p.depth / 100.0,     double(p.lfoFrequency), p.startPhase * kPi / 180,
                                        double(p.resonance), p.offset / 100.0,       double(p.rate)};
    const auto out = pyref::Run(R"(
from scipy.signal import lfilter, lfiltic
x = load(0)
depth, freq, phase, Q, m, R = load(1)
w = 2 * np.pi * freq / R
F = np.zeros(len(x))
for c in range(0, len(x), 30):
    l = np.cos(phase + w * (c + 1))
    theta = np.pi * np.exp(6 * (m + (l + 1) / 2 * depth * (1 - m) - 1))
    alpha, cw = np.sin(theta) / (2 * Q), np.cos(theta)
    b = np.array([(1 - cw) / 2, 1 - cw, (1 - cw) / 2]) / (1 + alpha)
    a = np.array([1 + alpha, -2 * cw, 1 - alpha]) / (1 + alpha)
    past = lambda v: [v[c - 1] if c >= 1 else 0.0, v[c - 2] if c >= 2 else 0.0]
    F[c:c + 30] = lfilter(b, a, x[c:c + 30], zi=lfiltic(b, a, past(F), past(x)))[0]
save(0, 0.5 * (F + x))
)",
                                {x, params}, 1);
    return out.empty() ? std::vector<double>{} : out[0];
}

class WahWah : public fxtest::RegisteredServer {
protected:
    void SetUp() override { fx = fxtest::Create<IAudioWahWah3>(u"Sonoforge.AudioWahWah3"); }
    void Configure(const WahParams& p)
    {
        ASSERT_EQ(fx->put_Depth(p.depth), S_OK);
        ASSERT_EQ(fx->put_LFOFrequency(p.lfoFrequency), S_OK);
        ASSERT_EQ(fx->put_LFOStartPhase(p.startPhase), S_OK);
        ASSERT_EQ(fx->put_Resonance(p.resonance), S_OK);
        ASSERT_EQ(fx->put_WahFreqOffset(p.offset), S_OK);
        ASSERT_EQ(fx->Init(), S_OK);
    }
    CComPtr<IAudioWahWah3> fx;
};

class WahWahSweep : public WahWah, public ::testing::WithParamInterface<WahParams> {};

TEST_P(WahWahSweep, EqualsTheSweptLowPassFromScipy)
{
    const WahParams p = GetParam();
    Configure(p);
    const auto x = fxtest::Noise(2 * p.rate + 77, 10000, 11);
    const auto y = fxtest::RunBlocks(fx.p, x, {29, 1, 31, p.rate - 61, p.rate, 77}, false, p.rate);
    const auto want = ScipyWahWah(p, x);
    ASSERT_EQ(want.size(), x.size()) << "scipy (python3-scipy) is needed";
    fxtest::ExpectWithin(y, want, 1e-9, "wah-wah against scipy");
}

INSTANTIATE_TEST_SUITE_P(WahWah, WahWahSweep,
                         ::testing::Values(WahParams{70, 1.5f, 0, 2.5f, 30, 44100},
                                           WahParams{100, 40, 90, 10, 0, 44100}, WahParams{0, 3, 359, 0.5f, 0, 8000},
                                           WahParams{55, 0, 180, 100, 100, 22050},
                                           WahParams{100, 7.5f, 45, 0.01f, 50, 8000}));

TEST_F(WahWah, AToneAtTheCutOffComesOutResonant)
{
    // With the LFO stopped at its start phase the cut-off stays put, between pi e^(6 (m - 1)) (the
    // LFO at -1) and pi e^(6 (m + depth (1 - m) - 1)) (at +1). The resonant low-pass answers -jQ
    // at its cut-off, so a tone there comes out as half of (1 - jQ) times the tone: amplitude
    // sqrt(1 + Q^2) / 2, lagging by atan(Q).
    struct Case {
        WahParams p;
        double lfo;  // cos(start phase)
    };
    const Case cases[] = {
        {{0, 0, 0, 4, 0, 44100}, 1},      {{60, 0, 0, 2.5f, 30, 8000}, 1},      {{60, 0, 180, 2.5f, 30, 8000}, -1},
        {{100, 0, 90, 10, 50, 22050}, 0}, {{40, 0, 300, 0.5f, 10, 44100}, 0.5},
    };
    for (const Case& c : cases) {
        const double theta = CutOff(c.p, c.lfo), Q = c.p.resonance;
        const double f0 = theta * c.p.rate / (2 * kPi);
        SCOPED_TRACE(testing::Message() << "cut-off " << f0 << " Hz, Q " << Q);
        Configure(c.p);
        const auto y = fxtest::Run(fx.p, fxtest::Sine(3 * c.p.rate, f0, c.p.rate, 1000), c.p.rate);
        const auto [amplitude, phase] = cookbook::FitTone(y, f0, c.p.rate, 2 * c.p.rate);
        EXPECT_NEAR(amplitude, 1000 * std::sqrt(1 + Q * Q) / 2, 1e-4 * amplitude);
        EXPECT_NEAR(phase, -std::atan(Q), 1e-4);
    }
    // The bounds themselves: 55 Hz at 44100 Hz for no depth and no offset, pi for a full offset.
    EXPECT_NEAR(CutOff({0, 0, 0, 1, 0, 44100}, 1) * 44100 / (2 * kPi), 55, 0.5);
    EXPECT_DOUBLE_EQ(CutOff({30, 0, 0, 1, 100, 8000}, -1), kPi);
}

TEST_F(WahWah, FixedSweepIsAPlainResonantLowPass)
{
    // No depth, no offset: the cut-off stays at pi e^-6 radians per sample.
    Configure({0, 5, 0, 4, 0, 44100});
    const auto x = fxtest::Noise(20000);
    const auto y = fxtest::Run(fx.p, x);
    CFilter lp;
    const double theta = kPi * std::exp(-6.0);
    EXPECT_NEAR(theta * 44100 / (2 * kPi), 55, 0.5);
    lp.Design(CFilter::kLowPass, 0, theta * 44100 / (2 * kPi), 44100, 400);
    std::vector<double> want(x.size());
    lp.Filter(x.data(), want.data(), int32_t(x.size()));
    for (size_t i = 0; i < x.size(); ++i) want[i] = 0.5 * (want[i] + x[i]);
    fxtest::ExpectClose(y, want, 1e-7, "fixed low-pass");
}

TEST_F(WahWah, FullOffsetPutsTheCutOffAtNyquist)
{
    // theta = pi: the low-pass passes everything but the Nyquist tone.
    Configure({100, 10, 0, 2, 100, 8000});
    const auto x = fxtest::Sine(8000, 500, 8000, 1000);
    const auto y = fxtest::Run(fx.p, x, 8000);
    EXPECT_NEAR(cookbook::ToneAmplitude(y, 500, 8000), 1000, 5);
}

TEST_F(WahWah, PropertiesAndTheirLimits)
{
    BYTE b = 0;
    fx->get_Depth(&b);
    EXPECT_EQ(b, 69) << "single-precision 0.7 times 100, truncated";
    fx->get_WahFreqOffset(&b);
    EXPECT_EQ(b, 30);
    float f = 0;
    fx->get_Resonance(&f);
    EXPECT_EQ(f, 2.0f) << "2.5 reads back its integer part";
    fx->get_LFOFrequency(&f);
    EXPECT_EQ(f, 1.5f);
    LONG t = 0;
    fx->get_SmoothTime(&t);
    EXPECT_EQ(t, 50);
    VARIANT_BOOL v = 1;
    fx->get_SmoothEnabled(&v);
    EXPECT_EQ(v, 0);
    fx->get_ClippingData(&v);
    EXPECT_NE(v, 0);

    EXPECT_EQ(fx->put_LFOStartPhase(360), E_INVALIDARG);
    EXPECT_EQ(fx->put_LFOStartPhase(-1), E_INVALIDARG);
    EXPECT_EQ(fx->put_LFOStartPhase(359), S_OK);
    SHORT ph = 0;
    fx->get_LFOStartPhase(&ph);
    EXPECT_EQ(ph, 359);
    EXPECT_EQ(fx->put_Resonance(0), E_INVALIDARG);
    EXPECT_EQ(fx->put_Resonance(100.5f), E_INVALIDARG);
    EXPECT_EQ(fx->put_Resonance(100), S_OK);
    EXPECT_EQ(fx->put_Depth(101), E_INVALIDARG);
    EXPECT_EQ(fx->put_WahFreqOffset(101), E_INVALIDARG);
    EXPECT_EQ(fx->put_LFOFrequency(40.5f), E_INVALIDARG);
    EXPECT_EQ(fx->put_LFOFrequency(-1), E_INVALIDARG);
    EXPECT_EQ(fx->put_SmoothTime(-1), E_INVALIDARG);
    fx->get_Depth(&b);
    EXPECT_EQ(b, 69) << "a refused value leaves the property";
    EXPECT_EQ(fx->get_Depth(nullptr), E_INVALIDARG);
    EXPECT_EQ(fx->get_SmoothTime(nullptr), E_INVALIDARG);
    EXPECT_EQ(fx->get_LastArray(nullptr), E_INVALIDARG);
}

TEST_F(WahWah, RefusalsCarryNoErrorText)
{
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(fx->put_Depth(200), E_INVALIDARG);
    IErrorInfo* ei = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &ei), S_FALSE);
    EXPECT_EQ(ei, nullptr);

    SAFEARRAY* wrong = SafeArrayCreateVector(VT_R4, 0, 40);
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(fx->Process(&wrong, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(GetErrorInfo(0, &ei), S_FALSE);
    // Process2 answers S_FALSE and leaves the caller's array.
    SAFEARRAY* keep = wrong;
    EXPECT_EQ(fx->Process2(&wrong), S_FALSE);
    EXPECT_EQ(wrong, keep);
    SafeArrayDestroy(wrong);
}

TEST_F(WahWah, ShortArraysComeBackUnchanged)
{
    for (ULONG size : {0u, 10u, 18u}) {
        SAFEARRAY* in = EffectArray::Create(size);
        for (ULONG i = 0; i < size; ++i) EffectArray::Bytes(in)[i] = BYTE(i + 1);
        SAFEARRAY* out = nullptr;
        ASSERT_EQ(fx->Process(&in, &out), S_OK) << size;
        ASSERT_EQ(EffectArray::Size(out), size);
        if (size) {
            EXPECT_EQ(std::memcmp(EffectArray::Bytes(out), EffectArray::Bytes(in), size), 0);
        }
        SafeArrayDestroy(out);
        SafeArrayDestroy(in);
    }
}

TEST_F(WahWah, EndCrossFadeOnlyAndANewRunForgetsTheEndMark)
{
    Configure({70, 1.5f, 0, 2.5f, 30, 1000});
    fx->put_SmoothEnabled(VARIANT_TRUE);
    fx->put_SmoothTime(50);
    const auto x = fxtest::Noise(1000);
    // The wet signal of the same settings from an object without smoothing.
    auto plain = fxtest::Create<IAudioWahWah3>(u"Sonoforge.AudioWahWah3");
    plain->put_Depth(70), plain->put_LFOFrequency(1.5f), plain->put_Resonance(2.5f), plain->put_WahFreqOffset(30);
    plain->Init();
    plain->put_LastArray(VARIANT_TRUE);
    const auto wet = fxtest::Run(plain.p, x, 1000);
    fx->put_LastArray(VARIANT_TRUE);
    const auto y = fxtest::Run(fx.p, x, 1000);
    EXPECT_EQ(y[0], wet[0]) << "no start cross-fade";
    for (int i = 0; i < 950; ++i) ASSERT_NEAR(y[i], wet[i], 1e-9 * std::fabs(wet[i]) + 1e-9) << i;
    EXPECT_NEAR(y[999], std::sin(49 * kPi / 100) * x[999] + (1 - std::sin(49 * kPi / 100)) * wet[999], 1e-9);
    // Init starts a run without the last run's end mark.
    fx->Init();
    VARIANT_BOOL last = 1;
    fx->get_LastArray(&last);
    EXPECT_EQ(last, 0);
    const auto again = fxtest::Run(fx.p, x, 1000);
    fxtest::ExpectClose(again, wet, 1e-9, "second run");
}

TEST_F(WahWah, NeverEmitsNanOrInfinity)
{
    const auto x = fxtest::Noise(8000, 32767, 4);
    for (BYTE depth : {BYTE(0), BYTE(100)})
        for (float freq : {0.0f, 40.0f})
            for (float q : {1e-30f, 0.7f, 100.0f})
                for (BYTE offset : {BYTE(0), BYTE(50), BYTE(100)}) {
                    Configure({depth, freq, 0, q, offset, 8000});
                    ASSERT_TRUE(fxtest::AllFinite(fxtest::Run(fx.p, x, 8000))) << int(depth) << " " << freq << " " << q;
                }
}

}  // namespace
