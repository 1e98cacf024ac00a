/*
 * Runs the trim effect on generated blocks and checks which samples come back and how they are
 * faded. The Trim tests repeat with 1, 2 and 6 channels and mark a loud stretch in the last one,
 * so a search of channel 0 alone would fail. The effect carries its search and fade position from
 * block to block, so the order of the Run calls matters. TrimChecks covers setter limits, refused
 * blocks, very small inputs and the vtable slots.
 */
#include "AllChannelsTestUtil.h"
#include "StreamTestUtil.h"

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

class Trim : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx = streamtest::Create<IAudioTrim3>(u"Sonoforge.AudioTrim3"));
        // -20 dB is a factor of 10^(-20/20) = 0.1, so T is about 3277: the level 100 used below is
        // quiet and 20000 is loud.
        fx->put_dbThreshold(-20);  // T = 0.1 * 32767
        fx->put_FadeTime(10);  // L = 441 at 44100 Hz
    }
    CComPtr<IAudioTrim3> fx;
    const int C = GetParam();
    const int loudChannel = GetParam() - 1;  // the last channel carries the sound
};

TEST_P(Trim, StartFadesInFromTheFirstLoudSample)
{
    fx->put_TrimType(0);
    fx->Init();
    // A silent block first: nothing comes back and the search goes on.
    auto y = allch::Run(fx.p, allch::Channels(C, 44100, 100, loudChannel, 0, 0, 0));
    for (const auto& ch : y) EXPECT_TRUE(ch.empty());
    y = allch::Run(fx.p, allch::Channels(C, 44100, 100, loudChannel, 1000, 44100, 20000));
    ASSERT_EQ(y.size(), size_t(C));
    for (int c = 0; c < C; ++c) {
        // The sound starts at sample 1000, so 44100 - 1000 samples remain, in the quiet channels
        // too, because the channels are cut at one common place. The fade gain is k / 441: 0 at
        // the first kept sample and 1 at k = 441.
        ASSERT_EQ(y[c].size(), 43100u);
        const double loud = c == loudChannel ? 20000 : 100;
        EXPECT_EQ(y[c][0], 0.0);
        EXPECT_NEAR(std::fabs(y[c][220]), loud * 220 / 441, 1e-9);
        EXPECT_EQ(std::fabs(y[c][441]), loud);
    }
    y = allch::Run(fx.p, allch::Channels(C, 44100, 100, loudChannel, 0, 44100, 20000));
    for (const auto& ch : y) EXPECT_TRUE(ch.empty()) << "after the fade every block is cut";
}

TEST_P(Trim, StartFadeLongerThanItsBlockContinues)
{
    fx->put_FadeTime(100);  // L = 4410
    fx->put_TrimType(0);
    fx->Init();
    auto y = allch::Run(fx.p, allch::Channels(C, 3000, 20000, loudChannel, 0, 0, 0));
    ASSERT_EQ(y[0].size(), 3000u);
    y = allch::Run(fx.p, allch::Channels(C, 3000, 20000, loudChannel, 0, 0, 0));
    ASSERT_EQ(y[0].size(), 3000u);
    // The first block used 3000 of the 4410 fade samples, so this one opens at gain 0.68 and
    // reaches full level at index 4410 - 3000 = 1410.
    EXPECT_NEAR(y[0][0], 20000.0 * 3000 / 4410, 1e-9);
    EXPECT_EQ(y[0][1410], 20000.0);
}

TEST_P(Trim, EndFadesOutToTheLastLoudSample)
{
    fx->put_TrimType(1);
    fx->Init();
    // For this type the blocks are passed from last to first. Samples 0 to 99 are loud and kept;
    // counting back from the end, sample 99 has gain 0 and sample 0 has 99 / 441.
    auto y = allch::Run(fx.p, allch::Channels(C, 5000, 0, loudChannel, 0, 100, 20000));
    ASSERT_EQ(y[loudChannel].size(), 100u);
    for (int k = 0; k < 100; ++k) ASSERT_NEAR(std::fabs(y[loudChannel][k]), 20000.0 * (99 - k) / 441, 1e-9) << k;
    // The next (earlier) block comes back whole, its last 341 samples faded from 440/441 to 100/441.
    y = allch::Run(fx.p, allch::Channels(C, 2000, 20000, loudChannel, 0, 0, 0));
    ASSERT_EQ(y[loudChannel].size(), 2000u);
    EXPECT_EQ(y[loudChannel][1658], 20000.0);
    EXPECT_NEAR(y[loudChannel][1659], 20000.0 * 440 / 441, 1e-9);
    EXPECT_NEAR(y[loudChannel][1999], 20000.0 * 100 / 441, 1e-9);
    y = allch::Run(fx.p, allch::Channels(C, 2000, 20000, loudChannel, 0, 0, 0));
    EXPECT_TRUE(y[0].empty());
}

TEST_P(Trim, ThresholdIsStrict)
{
    // Rounded to single precision so that the first block meets the effect's threshold exactly.
    // nextafter below gives the next larger double, which already counts as loud.
    const double T = double(float(0.1 * 32767));
    fx->put_TrimType(0);
    fx->Init();
    auto y = allch::Run(fx.p, allch::Channels(C, 1000, 0, loudChannel, 0, 1000, T));
    EXPECT_TRUE(y[0].empty()) << "a sample equal to T is not loud";
    y = allch::Run(fx.p, allch::Channels(C, 1000, 0, loudChannel, 500, 1000, std::nextafter(T, 1e9)));
    EXPECT_EQ(y[0].size(), 500u);
}

TEST_P(Trim, TypeTwoKeepsTheBlock)
{
    fx->put_TrimType(2);
    fx->Init();
    auto data = allch::Channels(C, 300, 5, loudChannel, 100, 200, 20000);
    HRESULT hr = E_FAIL;
    auto y = allch::Run(fx.p, data, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(y, data);
}

INSTANTIATE_TEST_SUITE_P(Channels, Trim, ::testing::Values(1, 2, 6));

class TrimChecks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx = streamtest::Create<IAudioTrim3>(u"Sonoforge.AudioTrim3")); }
    CComPtr<IAudioTrim3> fx;
};

// Values out of range move to the nearest limit instead of being refused: a threshold of 3 becomes
// 0, a fade of 0.5 becomes 1, and types -3 and 9 become 0 and 2.
TEST_F(TrimChecks, SetterLimits)
{
    float f = 0;
    LONG l = 0;
    fx->get_FadeTime(&f);
    EXPECT_EQ(f, 1.0f) << "FadeTime has a default";
    fx->put_dbThreshold(3);
    fx->get_dbThreshold(&f);
    EXPECT_EQ(f, 0.0f);
    fx->put_FadeTime(0.5f);
    fx->get_FadeTime(&f);
    EXPECT_EQ(f, 1.0f);
    fx->put_TrimType(-3);
    fx->get_TrimType(&l);
    EXPECT_EQ(l, 0);
    fx->put_TrimType(9);
    fx->get_TrimType(&l);
    EXPECT_EQ(l, 2);
}

TEST_F(TrimChecks, TrustsNoCountFromTheHeader)
{
    fx->put_TrimType(0);
    // 19 channels named: refused.
    auto data = allch::Channels(19, 10, 30000, 0, 0, 0, 0);
    auto in = allch::MakeBlock(data);
    std::vector<SAFEARRAY*> out(19, nullptr);
    EXPECT_EQ(fx->Process(in.data(), out.data()), kInvalid);
    auto [text, source] = fxtest::LastError();
    EXPECT_EQ(text, "Invalid argument.");
    EXPECT_EQ(source, "Sonoforge.AudioTrim3.1");
    allch::Destroy(in);
    // A channel shorter than channel 0.
    in = allch::MakeBlock({std::vector<double>(10, 30000.0), std::vector<double>(9, 30000.0)});
    out.assign(2, nullptr);
    EXPECT_EQ(fx->Process(in.data(), out.data()), kInvalid);
    EXPECT_EQ(out[0], nullptr);
    // Process2 has one slot: more channels are refused.
    SAFEARRAY* first = in[0];
    // Process2 returns its result through the same slot, so after a refusal the slot must still
    // hold the caller's array, which is freed below.
    EXPECT_EQ(fx->Process2(&in[0]), S_FALSE);
    EXPECT_EQ(in[0], first);
    allch::Destroy(in);
}

TEST_F(TrimChecks, LowRatesFadeOverOneSample)
{
    fx->put_TrimType(0);
    fx->put_FadeTime(1);  // 1 ms at 500 Hz: 0 samples, taken as 1
    HRESULT hr = E_FAIL;
    auto y = allch::Run(fx.p, {std::vector<double>(50, 30000.0)}, &hr, 500);
    EXPECT_EQ(hr, S_OK);
    // With L = 1 the gain k / L is 0 for the first sample and 1 for the second; a fade of 0
    // samples would divide by zero.
    ASSERT_EQ(y[0].size(), 50u);
    EXPECT_EQ(y[0][0], 0.0);
    EXPECT_EQ(y[0][1], 30000.0);
}

TEST_F(TrimChecks, HeaderOnlyBlock)
{
    auto in = allch::MakeBlock({{}, {}});
    std::vector<SAFEARRAY*> out(2, nullptr);
    ASSERT_EQ(fx->Process(in.data(), out.data()), S_OK);
    ASSERT_NE(out[0], nullptr);
    ASSERT_NE(out[1], nullptr);
    // A block without samples still gives an output array per channel, holding just the 18 header
    // bytes.
    EXPECT_EQ(EffectArray::Size(out[0]), 18u);
    EXPECT_EQ(EffectArray::Size(out[1]), 18u);
    for (SAFEARRAY* o : out) SafeArrayDestroy(o);
    allch::Destroy(in);
}

// Calls through raw vtable positions, passing the object pointer by hand, so reordering the
// interface's methods fails here even though it compiles.
TEST_F(TrimChecks, ProcessSitsInSlotNine)
{
    // Slot 8 is Process2, slot 9 Process; one channel through both.
    void** vtbl = *reinterpret_cast<void***>(fx.p);
    using ProcessFn = HRESULT (*)(void*, SAFEARRAY**, SAFEARRAY**);
    using Process2Fn = HRESULT (*)(void*, SAFEARRAY**);
    fx->put_TrimType(0);
    fx->put_FadeTime(1);
    auto in = allch::MakeBlock({std::vector<double>{0, 0, 30000, 30000, 30000, 30000, 30000, 30000}});
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(reinterpret_cast<ProcessFn>(vtbl[9])(fx.p, in.data(), &out), S_OK);
    // The two leading zeros are cut from the 8 samples. With type 1 below, the last sample is
    // loud, so all 8 stay.
    EXPECT_EQ(EffectArray::SampleCount(out), 6u);
    SafeArrayDestroy(out);
    fx->put_TrimType(1);
    ASSERT_EQ(reinterpret_cast<Process2Fn>(vtbl[8])(fx.p, &in[0]), S_OK);
    EXPECT_EQ(EffectArray::SampleCount(in[0]), 8u);
    allch::Destroy(in);
}

}  // namespace
