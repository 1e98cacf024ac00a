// WahWah against a direct re-implementation of its recursion, and its plain error results.
#include "ChannelEffectTestUtil.h"
#include "CookbookReference.h"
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

// Every 30 samples counted from Init the low-pass is redesigned at the LFO's cut-off; the output
// is half the filtered and half the dry sample.
std::vector<double> Reference(const WahParams& p, const std::vector<double>& x)
{
    const double depth = p.depth / 100.0, m = p.offset / 100.0, phase = p.startPhase * kPi / 180;
    const double w = 2 * kPi * double(p.lfoFrequency) / p.rate;
    double b0 = 0, b1 = 0, b2 = 0, a0 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<double> y(x.size());
    for (size_t c = 0; c < x.size(); ++c) {
        if (c % 30 == 0) {
            const double l = std::cos(phase + w * double(c + 1));
            const double theta = kPi * std::exp(6 * (m + (l + 1) / 2 * depth * (1 - m) - 1));
            const double alpha = std::sin(theta) / (2 * double(p.resonance));
            b0 = b2 = (1 - std::cos(theta)) / 2;
            b1 = 1 - std::cos(theta);
            a0 = 1 + alpha;
            a1 = -2 * std::cos(theta);
            a2 = 1 - alpha;
        }
        const double F = (b0 * x[c] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
        x2 = x1, x1 = x[c], y2 = y1, y1 = F;
        y[c] = 0.5 * (F + x[c]);
    }
    return y;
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

class WahWahRecursion : public WahWah, public ::testing::WithParamInterface<WahParams> {};

TEST_P(WahWahRecursion, MatchesTheRecursionSampleForSample)
{
    const WahParams p = GetParam();
    Configure(p);
    const auto x = fxtest::Noise(2 * p.rate + 77, 10000, 11);
    const auto y = fxtest::RunBlocks(fx.p, x, {29, 1, 31, p.rate - 61, p.rate, 77}, false, p.rate);
    fxtest::ExpectClose(y, Reference(p, x), 1e-9, "wahwah");
}

INSTANTIATE_TEST_SUITE_P(WahWah, WahWahRecursion,
                         ::testing::Values(WahParams{70, 1.5f, 0, 2.5f, 30, 44100},
                                           WahParams{100, 40, 90, 10, 0, 44100}, WahParams{0, 3, 359, 0.5f, 0, 8000},
                                           WahParams{55, 0, 180, 100, 100, 22050},
                                           WahParams{100, 7.5f, 45, 0.01f, 50, 8000}));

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
    const auto wet = Reference({70, 1.5f, 0, 2.5f, 30, 1000}, x);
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
