// Delay: echo and all-pass on one delay line.
#include "ChannelEffectTestUtil.h"

#include <cmath>
#include <map>

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

class Delay : public fxtest::RegisteredServer {
protected:
    void SetUp() override { fx = fxtest::Create<IAudioDelay3>(u"Sonoforge.AudioDelay3"); }
    // Sets the properties first and calls Init last, so the run starts with the new values. The
    // time is in milliseconds, mix and feedback in percent: 100 ms is 800 samples at 8000 Hz, and
    // an echo mix of 50 weighs the dry sample and the delayed one by 0.5 each.
    void Configure(LONG type, float ms, float mix, float feedback)
    {
        ASSERT_EQ(fx->put_TypeEffect(type), S_OK);
        ASSERT_EQ(fx->put_DelayTime(ms), S_OK);
        ASSERT_EQ(fx->put_MixDepth(mix), S_OK);
        ASSERT_EQ(fx->put_FeedBackGain(feedback), S_OK);
        ASSERT_EQ(fx->Init(), S_OK);
    }
    CComPtr<IAudioDelay3> fx;
};

struct ImpulseCase {
    const char* what;
    LONG type;
    float mix;
    std::map<size_t, double> expect;  // every other sample is 0
};

class DelayImpulse : public Delay, public ::testing::WithParamInterface<ImpulseCase> {};

TEST_P(DelayImpulse, ImpulseComesBackEveryDelay)
{
    const ImpulseCase c = GetParam();
    Configure(c.type, 100, c.mix, 50);
    std::vector<double> x(8000, 0.0);
    // The impulse sits past the first 800 samples, which an echo run passes dry, so the mix
    // already applies to it.
    x[1000] = 1000;
    const auto y = fxtest::Run(fx.p, x, 8000);
    ASSERT_EQ(y.size(), 8000u);
    for (size_t i = 0; i < y.size(); ++i) {
        // Echoes fall on 1000, 1800, 2600 and so on, all 200 modulo 800. Those past 3400 are not
        // in the map and are not held to zero; index 200 is, because it comes before the impulse.
        auto it = c.expect.find(i);
        if (it != c.expect.end()) {
            EXPECT_DOUBLE_EQ(y[i], it->second) << c.what << " at " << i;
        } else if (i % 800 != 200 || i < 1000) {
            ASSERT_EQ(y[i], 0.0) << c.what << " at " << i;
        }
    }
    // The echoes go on halving.
    EXPECT_DOUBLE_EQ(y[4200], y[3400] / 2) << c.what;
}

// With g = 0.5 the all-pass gives -g * 1000 = -500, then (1 - g * g) * 1000 = 750, which halves
// with each further delay. The echo at 50 % mix gives 500 dry and 500 one delay later, then 250
// and 125 through the feedback.
INSTANTIATE_TEST_SUITE_P(
    Delay, DelayImpulse,
    ::testing::Values(ImpulseCase{"all-pass", 2, 100, {{1000, -500}, {1800, 750}, {2600, 375}, {3400, 187.5}}},
                      ImpulseCase{"echo", 1, 50, {{1000, 500}, {1800, 500}, {2600, 250}, {3400, 125}}}));

TEST_F(Delay, FirstDelayOfARunPassesDryThenEchoesMix)
{
    fx->put_SmoothEnabled(0);
    Configure(1, 100, 50, 0);
    const auto x = fxtest::Noise(4000);
    // The dry pass of 800 samples ends inside the second block, so both the line's content and the
    // progress of the dry pass must carry over between blocks.
    const auto y = fxtest::RunBlocks(fx.p, x, {500, 500, 3000}, false, 8000);
    for (size_t i = 0; i < 800; ++i) ASSERT_EQ(y[i], x[i]) << i;
    for (size_t i = 800; i < x.size(); ++i) ASSERT_DOUBLE_EQ(y[i], 0.5 * x[i] + 0.5 * x[i - 800]) << i;
}

TEST_F(Delay, ANewDelayTimeMakesAFreshLineAndRestartsTheDryPass)
{
    fx->put_SmoothEnabled(0);
    Configure(1, 100, 50, 0);
    const auto x = fxtest::Noise(2000);
    fxtest::Run(fx.p, x, 8000);
    // No Init follows, so the setter alone must lead to an empty line; an old one would mix
    // samples of the first run into the second.
    fx->put_DelayTime(50);  // 400 samples
    const auto y = fxtest::Run(fx.p, x, 8000);
    for (size_t i = 0; i < 400; ++i) ASSERT_EQ(y[i], x[i]) << i;
    for (size_t i = 400; i < 2000; ++i) ASSERT_DOUBLE_EQ(y[i], 0.5 * x[i] + 0.5 * x[i - 400]) << i;
}

TEST_F(Delay, StartCrossFadeCoversTheSmoothingTimeUnlessTheBlockIsShorter)
{
    // Delay 0: every sample meets the value written one sample before.
    Configure(1, 0, 50, 0);
    fx->put_SmoothTime(20);  // 160 samples at 8000 Hz
    fx->Init();
    const std::vector<double> ones(100, 1.0);
    // 100 samples are fewer than 160, so y[0] = 0.5 * 1 + 0.5 * 0 from the empty line, and y[1] =
    // 0.5 + 0.5.
    auto y = fxtest::Run(fx.p, ones, 8000);
    EXPECT_EQ(y[0], 0.5) << "no start cross-fade for a block shorter than the smoothing time";
    EXPECT_EQ(y[1], 1.0);
    // A 1 left in the line would make y[0] equal 1 with or without the cross-fade, so the second
    // run needs a fresh start.
    fx->Init();
    y = fxtest::Run(fx.p, std::vector<double>(1000, 1.0), 8000);
    EXPECT_EQ(y[0], 1.0) << "the first sample is dry";
    EXPECT_EQ(y[500], 1.0);
}

TEST_F(Delay, FeedbackOfUnityOrMoreStaysFinite)
{
    fx->put_SmoothEnabled(0);
    for (LONG type : {1, 2}) {
        for (float fb : {100.0f, 150.0f, 1000.0f, -100.0f, -1e30f}) {
            Configure(type, 10, 100, fb);
            std::vector<double> x(80000, 0.0);
            for (size_t i = 0; i < x.size(); i += 7) x[i] = 30000;
            std::vector<double> y;
            // Ten passes without Init let the line build up over 800000 samples, or 10000 delays
            // of 80 samples; an unlimited gain of 1.5 would overflow a double long before the end.
            for (int b = 0; b < 10; ++b) {
                auto part = fxtest::Run(fx.p, x, 8000);
                y.insert(y.end(), part.begin(), part.end());
            }
            ASSERT_TRUE(fxtest::AllFinite(y)) << type << " " << fb;
            double peak = 0;
            for (double s : y) peak = std::max(peak, std::fabs(s));
            EXPECT_LT(peak, 30000 * 2000.0) << type << " " << fb;
        }
    }
}

TEST_F(Delay, RefusedValuesKeepThePreviousOnes)
{
    ASSERT_EQ(fx->put_MixDepth(40), S_OK);
    float v = 0;
    fx->get_MixDepth(&v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(fx->put_MixDepth(101), kInvalid);
    EXPECT_EQ(fx->put_MixDepth(-1), kInvalid);
    fx->get_MixDepth(&v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(fx->put_DelayTime(-0.5f), kInvalid);
    EXPECT_EQ(fx->put_TypeEffect(3), kInvalid);
    EXPECT_EQ(fx->put_TypeEffect(0), kInvalid);
    EXPECT_EQ(fx->put_SmoothTime(-1), kInvalid);
    // Feedback beyond 100 % is accepted and reads back unlimited, as the fraction -2.5.
    ASSERT_EQ(fx->put_FeedBackGain(-250), S_OK);
    fx->get_FeedBackGain(&v);
    EXPECT_FLOAT_EQ(v, -2.5f);
}

TEST_F(Delay, ArraysWithoutSamplesAndWithoutAType)
{
    // TypeEffect has no default: a block before it is set is refused.
    fx->put_DelayTime(10);
    fx->Init();
    HRESULT hr = S_OK;
    fxtest::Run(fx.p, std::vector<double>(10, 1.0), 8000, 16, &hr);
    EXPECT_EQ(hr, kInvalid);

    Configure(1, 10, 50, 0);
    SAFEARRAY* header = fxtest::MakeArray({});
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(fx->Process(&header, &out), S_OK);
    EXPECT_EQ(EffectArray::Size(out), 18u);
    SafeArrayDestroy(out);
    SafeArrayDestroy(header);

    SAFEARRAY* tiny = EffectArray::Create(10);
    out = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(fx->Process(&tiny, &out), kInvalid);
    EXPECT_EQ(out, nullptr);
    // Process2 answers what Process answered and leaves the caller's array on failure.
    SAFEARRAY* keep = tiny;
    EXPECT_EQ(fx->Process2(&tiny), kInvalid);
    EXPECT_EQ(tiny, keep);
    SafeArrayDestroy(tiny);
}

}  // namespace
