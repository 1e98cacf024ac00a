/*
 * Runs tones through the pitch shifter and measures what comes out. Rate is a percentage that
 * divides the frequency: the stretcher makes 100 / Rate times the input, and interpolation brings
 * that back to the input's length, so 200 turns 440 Hz into 220 Hz and 100 leaves the pitch alone.
 * Tests set Rate, call Init to begin a run and then send blocks; the output of a complete run is
 * as long as its input.
 */
#include "StreamTestUtil.h"

#include <algorithm>
#include <cstring>

namespace {

class PitchShift : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx = streamtest::Create<IAudioPitchShift3>(u"Sonoforge.AudioPitchShift3")); }
    CComPtr<IAudioPitchShift3> fx;
};

TEST_F(PitchShift, RateTwoHundredIsAnOctaveDown)
{
    fx->put_Rate(200);
    fx->Init();
    const auto x = streamtest::Sine(441000, 440, 10000);
    auto run = streamtest::Blocks(fx.p, x, 44100);
    ASSERT_EQ(run.blocks.size(), 10u);
    // Block lengths follow the stretcher's output steps (one 82 ms sequence, here doubled).
    for (size_t b = 0; b < run.blocks.size(); ++b) EXPECT_NEAR(double(run.blocks[b].size()), 44100.0, 6000.0) << b;
    EXPECT_EQ(run.all.size(), x.size()) << "the run keeps its length";
    EXPECT_NEAR(streamtest::ZeroCrossingFrequency(run.all, 20000, 420000), 220.0, 2.0);
}

TEST_F(PitchShift, NoSeamAtBlockJunctions)
{
    // The interpolation phase runs on across blocks: the curvature at the junctions is no larger
    // than anywhere else in the signal.
    fx->put_Rate(150);
    fx->Init();
    auto run = streamtest::Blocks(fx.p, streamtest::Sine(441000, 300, 10000), 44100);
    const auto& y = run.all;
    // Second difference at i. It reads both neighbours, so i must be neither the first nor the
    // last index.
    const auto curvature = [&](size_t i) { return std::fabs(y[i + 1] - 2 * y[i] + y[i - 1]); };
    double interior = 0;
    for (size_t i = 20000; i + 20000 < y.size(); ++i) interior = std::max(interior, curvature(i));
    size_t at = 0;
    for (size_t b = 0; b + 1 < run.blocks.size(); ++b) {
        // From here at is the index in run.all of the first sample of block b + 1.
        at += run.blocks[b].size();
        if (at < 20000 || at + 20000 > y.size()) continue;
        for (size_t i = at - 3; i <= at + 3; ++i) EXPECT_LE(curvature(i), interior) << "junction " << b;
    }
}

TEST_F(PitchShift, UnityRateKeepsTheSignal)
{
    fx->put_Rate(100);
    // With the start cross-fade off, no dry signal is mixed in at the beginning of the run.
    fx->put_SmoothEnabled(0);
    fx->Init();
    const auto x = streamtest::Sine(88200, 440, 8000);
    auto run = streamtest::Blocks(fx.p, x, 44100);
    ASSERT_EQ(run.all.size(), x.size());
    EXPECT_NEAR(streamtest::ZeroCrossingFrequency(run.all, 5000, 80000), 440.0, 1.0);
    EXPECT_NEAR(streamtest::Rms(run.all, 5000, 80000), streamtest::Rms(x, 5000, 80000), 0.02 * 8000);
}

TEST_F(PitchShift, StartCrossFadeBeginsWithTheDrySample)
{
    fx->put_Rate(80);
    fx->put_SmoothEnabled(VARIANT_TRUE);
    fx->put_SmoothTime(20);
    fx->Init();
    std::vector<double> x = streamtest::Sine(44100, 440, 8000);
    // The sine starts at 0, which silence would match as well; the offset makes the expected first
    // sample 3000.
    for (double& v : x) v += 3000;
    auto run = streamtest::Blocks(fx.p, x, 11025);
    ASSERT_EQ(run.all.size(), x.size());
    EXPECT_DOUBLE_EQ(run.all[0], x[0]);
}

TEST_F(PitchShift, RefusesRatesAtOrBelowZero)
{
    fx->put_Rate(120);
    for (float bad : {0.0f, -50.0f}) {
        EXPECT_EQ(fx->put_Rate(bad), static_cast<HRESULT>(0x80040308));
        auto [text, source] = fxtest::LastError();
        EXPECT_EQ(text, "Invalid argument.");
        EXPECT_EQ(source, "Sonoforge.AudioPitchShift3.1");
        float v = 0;
        fx->get_Rate(&v);
        EXPECT_FLOAT_EQ(v, 120.0f);
    }
}

TEST_F(PitchShift, LowRateOverTenSecondsStaysBounded)
{
    // Rate 5: the stretcher makes twenty times the input, received in bounded pieces.
    fx->put_Rate(5);
    fx->Init();
    // The 220 Hz tone rises twentyfold to about 4400 Hz, still well under half of 44100.
    auto run = streamtest::Blocks(fx.p, streamtest::Sine(441000, 220, 10000), 44100);
    EXPECT_EQ(run.all.size(), 441000u);
    // Has to come before the peak: comparisons with NaN are false, so max_element and min_element
    // could step over one.
    ASSERT_TRUE(streamtest::AllFinite(run.all));
    const double peak =
        std::max(*std::max_element(run.all.begin(), run.all.end()), -*std::min_element(run.all.begin(), run.all.end()));
    EXPECT_LT(peak, 20000.0);
}

TEST_F(PitchShift, ShortRunAndHeaderOnly)
{
    fx->put_Rate(200);
    fx->Init();
    // One short block that is also the last comes back whole.
    auto run = streamtest::Blocks(fx.p, streamtest::Sine(500, 440, 1000), 500);
    EXPECT_EQ(run.all.size(), 500u);

    fx->Init();
    SAFEARRAY* header = fxtest::MakeArray({});
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(fx->Process(&header, &out), S_OK);
    // 18 bytes are a WAVEFORMATEX with no samples after it, so a header-only array gives a
    // header-only result.
    EXPECT_EQ(EffectArray::Size(out), 18u);
    SafeArrayDestroy(out);
    SafeArrayDestroy(header);
}

}  // namespace
