// Fade, Normalize, Invert, Reverse and Silence.
#include "ChannelEffectTestUtil.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;

// Share of the incoming signal in a cross-fade of n samples. It starts at exactly 0 and stays just
// short of 1: for n = 20 it is 0 at i = 0, 0.7071 at i = 10 and 0.9969 at i = 19.
double Weight(int i, int n) { return std::sin(i * kPi / (2.0 * n)); }

class SampleEffects : public fxtest::RegisteredServer {};

TEST_F(SampleEffects, InvertTwiceIsTheIdentity)
{
    auto inv = fxtest::Create<IAudioInvert3>(u"Sonoforge.AudioInvert3");
    // With smoothing off no dry samples are blended in at the edges, so the exact comparisons
    // below can cover the whole block.
    inv->put_SmoothEnabled(0);
    for (size_t n : {1u, 7u, 1000u, 44100u}) {
        const auto x = fxtest::Noise(n, 30000, unsigned(n));
        inv->Init();
        const auto once = fxtest::Run(inv.p, x);
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(once[i], -x[i]);
        inv->Init();
        EXPECT_EQ(fxtest::Run(inv.p, once), x) << n;
    }
}

TEST_F(SampleEffects, ReverseOfOneToFour)
{
    auto rev = fxtest::Create<IAudioReverse3>(u"Sonoforge.AudioReverse3");
    rev->put_SmoothEnabled(0);
    rev->Init();
    EXPECT_EQ(fxtest::Run(rev.p, {1, 2, 3, 4}), (std::vector<double>{4, 3, 2, 1}));
    // Each block on its own.
    EXPECT_EQ(fxtest::Run(rev.p, {5, 6, 7}), (std::vector<double>{7, 6, 5}));
}

TEST_F(SampleEffects, ReverseCrossFadesWithTheDrySamplesOfTheSamePositions)
{
    auto rev = fxtest::Create<IAudioReverse3>(u"Sonoforge.AudioReverse3");
    // 20 ms at the 1000 Hz passed to Run is 20 samples, which stays under the quarter-block limit
    // of 25.
    rev->put_SmoothTime(20);
    rev->Init();
    // Marks the one block as the last too, so both its head and its tail are cross-faded.
    rev->put_LastArray(VARIANT_TRUE);
    std::vector<double> x(100);
    for (int i = 0; i < 100; ++i) x[i] = i + 1;
    const auto y = fxtest::Run(rev.p, x, 1000);
    const int n = 20;
    for (int i = 0; i < 100; ++i) {
        double want = x[99 - i];
        // At i = 10 the dry sample is 11 and the reversed one 90, giving 0.2929 * 11 + 0.7071 * 90
        // = 66.86.
        if (i < n) want = (1 - Weight(i, n)) * x[i] + Weight(i, n) * want;
        if (i >= 100 - n) {
            // The weight restarts at 0 at sample 80 and now belongs to the dry signal. Sample 80
            // is therefore still fully reversed (20), while sample 99 is almost dry: 0.9969 * 100
            // + 0.0031 * 1 = 99.69.
            const double w = Weight(i - (100 - n), n);
            want = w * x[i] + (1 - w) * want;
        }
        ASSERT_NEAR(y[i], want, 1e-12) << i;
    }
}

TEST_F(SampleEffects, SilenceFadesOutAndBackIn)
{
    auto sil = fxtest::Create<IAudioSilence3>(u"Sonoforge.AudioSilence3");
    sil->put_SmoothEnabled(1);
    sil->put_SmoothTime(20);
    sil->Init();
    sil->put_LastArray(VARIANT_TRUE);
    const auto x = fxtest::Noise(100, 1000, 4);
    const auto y = fxtest::Run(sil.p, x, 1000);
    ASSERT_EQ(y.size(), 100u);
    // Exact equality holds here because the silent signal has weight 0 at the first sample.
    EXPECT_EQ(y[0], x[0]);
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(y[i], (1 - Weight(i, 20)) * x[i], 1e-12) << i;
    for (int i = 20; i < 80; ++i) EXPECT_EQ(y[i], 0.0) << i;
    // The wet signal is zero, so only the dry share is left: y[80] is 0 and y[99] is 0.9969 of its
    // input.
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(y[80 + i], Weight(i, 20) * x[80 + i], 1e-12) << i;

    sil->put_SmoothEnabled(0);
    sil->Init();
    EXPECT_EQ(fxtest::Run(sil.p, x, 1000), std::vector<double>(100, 0.0));
}

// `factor` is what the effect does to a constant block far from the edges.
template <class I>
void ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag(const char16_t* progId, double factor)
{
    auto p = fxtest::Create<I>(progId);
    p->Init();
    SAFEARRAY* header = fxtest::MakeArray({});
    SAFEARRAY* out = nullptr;
    // Process hands back a separate array and leaves the input with the caller, so both are
    // destroyed below.
    ASSERT_EQ(p->Process(&header, &out), S_OK);
    ASSERT_EQ(EffectArray::Size(out), 18u);
    EXPECT_EQ(std::memcmp(EffectArray::Bytes(out), EffectArray::Bytes(header), 18), 0);
    SafeArrayDestroy(out);
    SafeArrayDestroy(header);
    // The head cross-fade still happens: the first sample of the next block is dry.
    const auto y = fxtest::Run(p.p, std::vector<double>(1000, 1000.0), 1000);
    // If the empty array had used up the first-block flag, Invert would give -1000 here instead of
    // the dry 1000.
    EXPECT_NEAR(y[0], 1000.0, 1e-9);
    EXPECT_NEAR(y[500], 1000.0 * factor, 0.01);
}

TEST_F(SampleEffects, HeaderOnlyArraysComeBackAsCopiesAndKeepTheFirstBlockFlag)
{
    ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag<IAudioInvert3>(u"Sonoforge.AudioInvert3", -1);
    ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag<IAudioSilence3>(u"Sonoforge.AudioSilence3", 0);
    ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag<IAudioReverse3>(u"Sonoforge.AudioReverse3", 1);
    ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag<IAudioFade3>(u"Sonoforge.AudioFade3", 1);
    // The constant 1000 is itself the peak, so it is raised to 32767. Reverse leaves a constant as
    // it is, and Fade starts out with both levels at 100, hence their factor of 1.
    ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag<IAudioNormalize3>(u"Sonoforge.AudioNormalize3", 32767.0 / 1000);
    ExpectHeaderOnlyCopyKeepingTheFirstBlockFlag<IAudioBandFilters3>(u"Sonoforge.AudioBandFilters3", 0);
}

// One fade over a single block of n samples. left and right are gains in percent, so 100 leaves
// the signal unchanged.
struct FadeCase {
    const char* what;
    float left, right;
    bool first;  // the block is the first of a run
    size_t n;
};

class FadeGains : public fxtest::RegisteredServer, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadeGains, GainRunsLinearlyFromLeftToRight)
{
    const FadeCase c = GetParam();
    auto fade = fxtest::Create<IAudioFade3>(u"Sonoforge.AudioFade3");
    // The start ramp and the head cross-fade come with the first-block flag, that is with smoothing.
    fade->put_SmoothEnabled(c.first ? 1 : 0);
    fade->put_SmoothTime(20);
    fade->Init();
    // This block goes through before the levels are set, so that they apply only to the block
    // under test, which is then a later one.
    if (!c.first) fxtest::Run(fade.p, std::vector<double>(16, 1.0), 1000);  // the run's first block
    fade->put_pcAmplifyLeft(c.left);
    fade->put_pcAmplifyRight(c.right);
    const auto y = fxtest::Run(fade.p, std::vector<double>(c.n, 1000.0), 1000);
    const double L = c.left / 100.0, Rt = c.right / 100.0;
    // The ramp rises from unity gain over rate * T / 1000 samples, at most a quarter block.
    const size_t R = c.first ? std::min<size_t>(c.n / 4, 20) : 0;
    std::vector<double> want(c.n);
    // Dividing by R - 1 puts the last ramp sample exactly on the left level: with left = 200 and R
    // = 10 it runs from 1000 to 2000. A first block of 4 to 7 samples would make R = 1 and divide
    // 0 by 0, so new cases must avoid those sizes.
    for (size_t i = 0; i < R; ++i) want[i] = 1000 * (1 + (L - 1) * double(i) / double(R - 1));
    const size_t M = c.n - R;
    // Both ends are hit exactly. From 20 to 180 over 9 samples the gain moves by 160 / 8 = 20
    // percent a sample, giving 200, 400, up to 1800. A single sample has no distance to travel and
    // takes the left level.
    for (size_t h = 0; h < M; ++h) want[R + h] = 1000 * (M > 1 ? L + (Rt - L) * double(h) / double(M - 1) : L);
    // The head cross-fade is applied on top of the ramp. For left = 200, R = 10 and i = 5 the ramp
    // gives 1555.6, and blending with the dry 1000 at weight 0.7071 gives 1392.8.
    for (size_t i = 0; i < R; ++i) want[i] = (1 - Weight(int(i), int(R))) * 1000 + Weight(int(i), int(R)) * want[i];
    for (size_t i = 0; i < c.n; ++i) ASSERT_NEAR(y[i], want[i], 1e-9) << c.what << " " << i;
    EXPECT_NEAR(y.back(), 1000 * (M > 1 ? Rt : L), 1e-9) << c.what;
}

INSTANTIATE_TEST_SUITE_P(SampleEffects, FadeGains,
                         ::testing::Values(FadeCase{"later block, 100 to 0", 100, 0, false, 50},
                                           FadeCase{"later block, 20 to 180", 20, 180, false, 9},
                                           FadeCase{"one sample", 40, 60, false, 1},
                                           FadeCase{"first block, ramp of 20", 50, 50, true, 200},
                                           FadeCase{"first block, ramp a quarter block", 200, 0, true, 40}));

TEST_F(SampleEffects, FadeGainsJoinAcrossBlockBoundaries)
{
    // A fade over three blocks as the host drives it: each block gets its own two levels.
    auto fade = fxtest::Create<IAudioFade3>(u"Sonoforge.AudioFade3");
    fade->put_SmoothEnabled(1);
    fade->put_SmoothTime(20);
    fade->Init();
    const size_t n = 1000;
    // Four levels bound three blocks: block b runs from levels[b] to levels[b + 1], so neighbours
    // share a level.
    const float levels[] = {100, 70, 30, 0};
    std::vector<double> y;
    for (int b = 0; b < 3; ++b) {
        fade->put_pcAmplifyLeft(levels[b]);
        fade->put_pcAmplifyRight(levels[b + 1]);
        if (b == 2) fade->put_LastArray(VARIANT_TRUE);
        auto part = fxtest::Run(fade.p, std::vector<double>(n, 1.0), 1000);
        y.insert(y.end(), part.begin(), part.end());
    }
    // The shared level appears twice, as the last sample of one block and the first of the next,
    // so the joint has no jump.
    EXPECT_NEAR(y[999], 0.7, 1e-12);
    EXPECT_NEAR(y[1000], 0.7, 1e-12);
    EXPECT_NEAR(y[1999], 0.3, 1e-12);
    EXPECT_NEAR(y[2000], 0.3, 1e-12);
    EXPECT_NEAR(y[1500], 0.7 - 0.4 * 500.0 / 999, 1e-12);
    // The end cross-fade brings the last block back towards the dry signal.
    EXPECT_NEAR(y[2999], Weight(19, 20) * 1.0, 1e-12);
    // The first level is 100, so the start ramp is flat and both the dry and the faded signal are
    // 1 here.
    EXPECT_NEAR(y[0], 1.0, 1e-12);
}

TEST_F(SampleEffects, FadeReadsBackItsLevels)
{
    auto fade = fxtest::Create<IAudioFade3>(u"Sonoforge.AudioFade3");
    float l = 0, r = 0;
    fade->get_pcAmplifyLeft(&l);
    fade->get_pcAmplifyRight(&r);
    EXPECT_EQ(l, 100.0f);
    EXPECT_EQ(r, 100.0f);
    fade->put_pcAmplifyLeft(-25);
    fade->get_pcAmplifyLeft(&l);
    // A negative level is kept as given, unlike the normalization target, which is limited to 0 to
    // 100.
    EXPECT_EQ(l, -25.0f);
}

class Normalize : public fxtest::RegisteredServer {
protected:
    void SetUp() override
    {
        fx = fxtest::Create<IAudioNormalize3>(u"Sonoforge.AudioNormalize3");
        fx->put_SmoothEnabled(0);
        // The smoothing time still matters with smoothing off: it sets how long the gain takes to
        // move from one block's value to the next.
        fx->put_SmoothTime(20);
    }
    CComPtr<IAudioNormalize3> fx;
};

TEST_F(Normalize, FirstBlockIsScaledToFullScale)
{
    fx->put_pcNormalization(100);
    fx->Init();
    std::vector<double> x(1000);
    // The wrap at 32385 keeps these whole numbers between -16000 and 16384, so the 16384 planted
    // below is the peak.
    for (size_t i = 0; i < x.size(); ++i) x[i] = -16000 + std::fmod(i * 37.0, 32385.0);
    x[10] = 16384;
    x[11] = -16000;
    const auto y = fxtest::Run(fx.p, x);
    // The peak is a power of two, so the quotient is exact even in float and the samples can be
    // compared for equality.
    const double G = double(32767.0f / 16384.0f);
    EXPECT_NEAR(G, 1.99994, 1e-5);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], G * x[i]) << i;
}

TEST_F(Normalize, AllZeroBlockStaysZero)
{
    fx->Init();
    EXPECT_EQ(fxtest::Run(fx.p, std::vector<double>(500, 0.0)), std::vector<double>(500, 0.0));
    // A silent block has no peak to divide by. The second run, without Init, checks that the gain
    // carried over from the first is still usable.
    EXPECT_EQ(fxtest::Run(fx.p, std::vector<double>(500, 0.0)), std::vector<double>(500, 0.0));
}

TEST_F(Normalize, GainRisesByAtMostHalfPerBlockAlongATransition)
{
    fx->Init();
    const size_t n = 44100;
    // 441 Hz at 44100 Hz has a period of 100 samples, so index 25 is a crest.
    auto loud = fxtest::Sine(n, 441, 44100, 16384);
    auto quiet = fxtest::Sine(n, 441, 44100, 4096);
    auto peak = [](const std::vector<double>& v) {
        return std::max(*std::max_element(v.begin(), v.end()), -*std::min_element(v.begin(), v.end()));
    };
    const auto y1 = fxtest::Run(fx.p, loud);
    const double G1 = double(32767.0f / float(peak(loud)));
    EXPECT_NEAR(y1[25], G1 * loud[25], 1e-9);
    const auto y2 = fxtest::Run(fx.p, quiet);
    // The first gain is about 2 and the quiet block alone would ask for about 8, but a rise is
    // held to 1.5 times the previous gain, here about 3.
    const double G2 = std::min(double(32767.0f / float(peak(quiet))), 1.5 * G1);
    EXPECT_NEAR(G2, 1.5 * G1, 1e-12) << "its own gain would be 4 times the first block's";
    // 20 ms at 44100 Hz. The gain climbs in 881 equal steps and reaches G2 on the last of these
    // samples.
    const size_t R = 882;
    for (size_t k = 0; k < R; ++k) ASSERT_NEAR(y2[k], (G1 + k * (G2 - G1) / (R - 1)) * quiet[k], 1e-9) << k;
    for (size_t k = R; k < n; ++k) ASSERT_NEAR(y2[k], G2 * quiet[k], 1e-9) << k;
    // It may fall without limit.
    const auto y3 = fxtest::Run(fx.p, loud);
    EXPECT_NEAR(y3[n / 2 + 25], G1 * loud[n / 2 + 25], 1e-9);
}

TEST_F(Normalize, TargetIsLimitedToFullScale)
{
    struct Case {
        float put;
        float readBack;
        double peak;
    };
    for (const Case c : {Case{150, 100, 32767}, Case{50, 50, 16383.5}, Case{-20, 0, 0}}) {
        fx->put_pcNormalization(c.put);
        // Each case starts a new run, so its gain is not held back by the gain of the case before.
        fx->Init();
        auto x = fxtest::Sine(1000, 441, 44100, 1000);
        const auto y = fxtest::Run(fx.p, x);
        float v = -1;
        fx->get_pcNormalization(&v);
        EXPECT_EQ(v, c.readBack) << c.put;
        double peak = 0;
        for (double s : y) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(peak, c.peak, 0.01) << c.put;
    }
}

TEST_F(Normalize, DcOffsetIsRemovedFromEveryBlockAndTheOutputStaysWithinFullScale)
{
    fx->put_DCBiasAdjust(VARIANT_TRUE);
    fx->Init();
    const size_t n = 44100;
    auto x = fxtest::Sine(n, 441, 44100, 10000);
    // The signal now spans -7000 to 13000. With the offset removed the peak is 10000 and the gain
    // 3.2767; left in, it would scale to a mean of about 7560.
    for (auto& s : x) s += 3000;
    for (int block = 0; block < 3; ++block) {
        const auto y = fxtest::Run(fx.p, x);
        double mean = 0, peak = 0;
        // Sample 900 lies past the 882-sample gain transition, and the remaining 43200 samples are
        // 432 full periods, over which the sine averages to zero.
        for (size_t i = 900; i < n; ++i) mean += y[i] / double(n - 900);  // whole periods
        for (double s : y) peak = std::max(peak, std::fabs(s));
        EXPECT_NEAR(mean, 0, 1) << "block " << block;
        EXPECT_LE(peak, 32767) << "block " << block;
        EXPECT_GT(peak, 32000) << "block " << block;
    }
}

TEST_F(Normalize, EveryOutputSampleIsLimitedToFullScale)
{
    // A wild transition from a large gain into a block with a big offset change.
    fx->put_DCBiasAdjust(VARIANT_TRUE);
    fx->Init();
    // At 8 bits full scale is 127, so this quiet block leaves a gain of about 12.7. The next one
    // reaches down to -120, which that gain alone would carry to about -1524.
    fxtest::Run(fx.p, fxtest::Sine(1000, 441, 44100, 10), 44100, 8);
    auto x = fxtest::Sine(1000, 441, 44100, 60);
    for (auto& s : x) s -= 60;
    const auto y = fxtest::Run(fx.p, x, 44100, 8);
    for (double s : y) ASSERT_LE(std::fabs(s), 127.0);
}

}  // namespace
