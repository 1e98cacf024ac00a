/*
 * Checks a tempo change that alters the length of a signal but not its pitch, with the rate given
 * in percent. The tests set the rate, call Init to begin a run, feed blocks and mark the last one,
 * which makes the effect give out what it still holds. Output length is therefore judged over a
 * whole run, not block by block.
 */
#include "StreamTestUtil.h"

#include <cstring>

namespace {

class TimeStretch : public ::testing::Test {
protected:
    // A failed creation leaves a null pointer; the fatal assertion then keeps the test body from
    // running.
    void SetUp() override { ASSERT_TRUE(fx = streamtest::Create<IAudioTimeStretch3>(u"Sonoforge.AudioTimeStretch3")); }
    CComPtr<IAudioTimeStretch3> fx;
};

TEST_F(TimeStretch, RateIsLimited)
{
    const std::pair<float, float> cases[] = {{1, 5}, {5, 5}, {100, 100}, {4000, 4000}, {5000, 4000}, {-3, 5}};
    for (auto [put, want] : cases) {
        // A rate outside 5 to 4000 is still accepted with S_OK and moved to the nearer limit.
        ASSERT_EQ(fx->put_Rate(put), S_OK);
        float v = 0;
        fx->get_Rate(&v);
        EXPECT_FLOAT_EQ(v, want) << put;
    }
}

TEST_F(TimeStretch, DoubleTempoHalvesTheLengthAndKeepsThePitch)
{
    fx->put_Rate(200);
    fx->Init();
    const auto x = streamtest::Sine(441000, 440, 10000);
    auto run = streamtest::Blocks(fx.p, x, 44100);
    ASSERT_EQ(run.blocks.size(), 10u);
    EXPECT_NEAR(double(run.all.size()), 220500.0, 50.0);
    // The window leaves out both ends of the run. Plain resampling to half the length would give
    // 880 Hz.
    EXPECT_NEAR(streamtest::ZeroCrossingFrequency(run.all, 10000, 210000), 440.0, 2.0);
    EXPECT_TRUE(streamtest::AllFinite(run.all));
}

TEST_F(TimeStretch, RunLengthsFollowTheRate)
{
    // The last block flushes the stretcher: the run is round(input * 100 / Rate) long.
    struct Case {
        float rate;
        size_t input, block, expect;
    } cases[] = {{50, 88200, 44100, 176400},
                 {100, 50000, 44100, 50000},
                 {400, 44100, 44100, 11025},
                 {100, 1000, 1000, 1000},
                 {250, 3000, 1000, 1200}};
    for (const Case& c : cases) {
        fx->put_Rate(c.rate);
        fx->Init();
        auto run = streamtest::Blocks(fx.p, streamtest::Sine(c.input, 300, 5000), c.block);
        // For 250 percent, 3000 samples in three blocks give 3000 * 100 / 250 = 1200.
        EXPECT_EQ(run.all.size(), c.expect) << c.rate << " " << c.input;
    }
}

TEST_F(TimeStretch, HeaderOnlyAndBeforeInit)
{
    // Before any Init the block comes back as it was.
    const std::vector<double> x = {1, 2, 3};
    EXPECT_EQ(fxtest::Run(fx.p, x), x);
    fx->Init();
    SAFEARRAY* header = fxtest::MakeArray({});
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(fx->Process(&header, &out), S_OK);
    ASSERT_EQ(EffectArray::Size(out), 18u);
    EXPECT_EQ(std::memcmp(EffectArray::Bytes(out), EffectArray::Bytes(header), 18), 0);
    SafeArrayDestroy(out);
    SafeArrayDestroy(header);
}

TEST_F(TimeStretch, Process2ReplacesTheArray)
{
    fx->put_Rate(50);
    fx->Init();
    fx->put_LastArray(VARIANT_TRUE);
    SAFEARRAY* a = fxtest::MakeArray(streamtest::Sine(4410, 500, 1000));
    SAFEARRAY* before = a;
    ASSERT_EQ(fx->Process2(&a), S_OK);
    // The old pointer is only compared, never used again; the array now in a is the one to
    // destroy.
    EXPECT_NE(a, before);
    EXPECT_EQ(EffectArray::SampleCount(a), 8820u);
    SafeArrayDestroy(a);
}

}  // namespace
