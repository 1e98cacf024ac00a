// The band filters effect through its COM surface.
#include "ChannelEffectTestUtil.h"
#include "CookbookReference.h"

#include <cmath>

namespace {

class BandFilters : public fxtest::RegisteredServer {
protected:
    void SetUp() override
    {
        fx = fxtest::Create<IAudioBandFilters3>(u"Sonoforge.AudioBandFilters3");
        // Smoothing mixes dry input into the block edges, which would break the exact comparisons
        // below, so it is off unless a test turns it on.
        fx->put_SmoothEnabled(0);
    }
    // Init comes after the setters and starts a new run. Tests that configure the same values
    // twice rely on it to drop the filter history of the earlier run.
    void Configure(LONG type, float freq, float steep, float db)
    {
        fx->put_FilterType(type);
        fx->put_Frequency(freq);
        fx->put_Steepness(steep);
        fx->put_dbGain(db);
        fx->Init();
    }
    CComPtr<IAudioBandFilters3> fx;
};

// The effect and the reference number the shapes differently: effect type 3 is cookbook type 5,
// and type 4 is cookbook type 3. Steepness is Q times 100, so 70.7 means 0.707.
struct Shape {
    LONG filterType;
    int cookbookType;
    float freq, steepness, db;
};

class BandFilterShapes : public BandFilters, public ::testing::WithParamInterface<Shape> {};

TEST_P(BandFilterShapes, ToneGainsMatchTheCookbookResponse)
{
    const Shape s = GetParam();
    const int fs = 44100;
    // The dB value counts for types 5 to 7. The last case gives type 1 a gain of 6 dB, which must
    // have no effect, so its reference is built with 0.
    const bool gain = s.filterType >= 5;
    const cookbook::Biquad ref = cookbook::Cookbook(s.cookbookType, gain ? s.db : 0.0, s.freq, fs, s.steepness / 100.0);
    for (double tone : {200.0, 1000.0, 3000.0, 9000.0}) {
        // Each tone starts from a fresh history. With an input amplitude of 1, the output
        // amplitude is itself the gain at that frequency.
        Configure(s.filterType, s.freq, s.steepness, s.db);
        const auto x = fxtest::Sine(3 * fs, tone, fs, 1.0);
        const auto y = fxtest::RunBlocks(fx.p, x, {44100, 44100, 44100}, false);
        EXPECT_NEAR(cookbook::ToneAmplitude(y, tone, fs), cookbook::Magnitude(ref, tone, fs), 1e-3)
            << "FilterType " << s.filterType << " tone " << tone;
    }
}

INSTANTIATE_TEST_SUITE_P(BandFilters, BandFilterShapes,
                         ::testing::Values(Shape{1, 1, 1000, 70.7f, 0}, Shape{2, 2, 1000, 70.7f, 0},
                                           Shape{3, 5, 3000, 100, 0}, Shape{4, 3, 1000, 200, 0},
                                           Shape{5, 7, 500, 100, 9}, Shape{6, 8, 4000, 70, -8},
                                           Shape{7, 6, 3000, 141, 12}, Shape{1, 1, 5000, 300, 6}));

TEST_F(BandFilters, FrequencyAboveHalfTheRateIsLowered)
{
    Configure(1, 30000, 70.7f, 0);
    fxtest::Run(fx.p, std::vector<double>(100, 1.0));
    float f = 0;
    // The rate arrives with the block, so the limit is read from the property after a run: 30000
    // becomes 44100 / 2 = 22050.
    fx->get_Frequency(&f);
    EXPECT_EQ(f, 22050.0f);
    const auto y = fxtest::Run(fx.p, fxtest::Noise(1000));
    EXPECT_TRUE(fxtest::AllFinite(y));
}

TEST_F(BandFilters, ZeroSteepnessDesignsWithQOfOneHundredth)
{
    const auto x = fxtest::Noise(2000);
    Configure(1, 2000, 0, 0);
    const auto a = fxtest::Run(fx.p, x);
    Configure(1, 2000, 1, 0);
    EXPECT_EQ(fxtest::Run(fx.p, x), a);
}

TEST_F(BandFilters, PeakingWithZeroGainPassesTheSignal)
{
    const auto x = fxtest::Noise(3000);
    Configure(7, 1000, 70.7f, 0);
    // At 0 dB the peaking numerator and denominator are equal, so the output equals the input
    // apart from rounding, hence a tolerance instead of EXPECT_EQ.
    fxtest::ExpectClose(fxtest::RunBlocks(fx.p, x, {1500, 1500}, false), x, 1e-9, "peaking 0 dB");
}

TEST_F(BandFilters, AParameterChangedBetweenBlocksActsAtTheNextBlockWithAFreshHistory)
{
    const auto x = fxtest::Noise(2000);
    const std::vector<double> second(x.begin() + 1000, x.end());
    Configure(1, 1000, 70.7f, 0);
    auto y = fxtest::Run(fx.p, std::vector<double>(x.begin(), x.begin() + 1000));
    fx->put_Frequency(3000);  // live, without Init
    const auto live = fxtest::Run(fx.p, second);
    Configure(1, 3000, 70.7f, 0);
    EXPECT_EQ(live, fxtest::Run(fx.p, second));
    // Unchanged parameters keep the history: the same block differs from a fresh start.
    EXPECT_NE(fxtest::Run(fx.p, second), live);
}

TEST_F(BandFilters, TypesOutsideTheSevenDesignNothing)
{
    const auto x = fxtest::Noise(500);
    // Never designed: the empty filter outputs silence.
    Configure(0, 1000, 70.7f, 0);
    EXPECT_EQ(fxtest::Run(fx.p, x), std::vector<double>(500, 0.0));
    // After a design, another type keeps it with a fresh history.
    Configure(2, 1000, 70.7f, 0);
    const auto hp = fxtest::Run(fx.p, x);
    fx->put_FilterType(12);
    EXPECT_EQ(fxtest::Run(fx.p, x), hp);
}

TEST_F(BandFilters, ADesignThatWouldGrowWithoutBoundPassesTheBlockDry)
{
    const auto x = fxtest::Noise(44100);
    struct Case {
        LONG type;
        float steepness, db;
    };
    // Steepness -50 gives Q = -0.5, and a negative Q moves the poles of a cookbook filter outside
    // the unit circle, so its output would grow.
    for (const Case c : {Case{1, -50, 0}, Case{7, -10, 6}, Case{5, 400, 30}, Case{6, 1000, -40}}) {
        Configure(c.type, 1000, c.steepness, c.db);
        const auto y = fxtest::Run(fx.p, x);
        EXPECT_TRUE(fxtest::AllFinite(y)) << c.type << " " << c.steepness;
        EXPECT_EQ(y, x) << c.type << " " << c.steepness;
    }
}

TEST_F(BandFilters, CrossFadesAreLimitedToATenthOfTheBlock)
{
    const auto x = fxtest::Noise(1000);
    // A frequency of 50 Hz at a rate of 1000 Hz keeps the filtered noise far from the dry noise,
    // so a faded sample can be told from a wet one.
    Configure(1, 50, 70.7f, 0);
    const auto wet = fxtest::Run(fx.p, x, 1000);
    fx->put_SmoothEnabled(1);
    fx->put_SmoothTime(1000);  // 1000 samples at 1000 Hz, limited to 100
    fx->Init();
    fx->put_LastArray(VARIANT_TRUE);
    const auto y = fxtest::Run(fx.p, x, 1000);
    EXPECT_EQ(y[0], x[0]);
    for (int i = 1; i < 100; ++i) EXPECT_NE(y[i], wet[i]) << i;
    for (int i = 100; i < 900; ++i) ASSERT_EQ(y[i], wet[i]) << i;
    EXPECT_EQ(y[900], wet[900]) << "the end zone starts wet";
    for (int i = 901; i < 1000; ++i) EXPECT_NE(y[i], wet[i]) << i;
}

TEST_F(BandFilters, PropertiesReadBackAsStored)
{
    Configure(6, 1234.5f, 55.5f, -3.25f);
    float f = 0, s = 0, g = 0;
    LONG t = 0;
    fx->get_Frequency(&f);
    fx->get_Steepness(&s);
    fx->get_dbGain(&g);
    fx->get_FilterType(&t);
    // These values are exact in a binary float, so they can be compared with EXPECT_EQ. Steepness
    // reads back as 55.5, not as the Q of 0.555.
    EXPECT_EQ(f, 1234.5f);
    EXPECT_EQ(s, 55.5f);
    EXPECT_EQ(g, -3.25f);
    EXPECT_EQ(t, 6);
}

}  // namespace
