// The catalogue's argument rules, seen through the calls it makes on the transform interface.
#include "TransformLog.h"

#include "chimesmith/effects/EffectCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace effects;
using effectstest::TransformLog;

namespace {

// The factor is 100 * 10^(dB / 20): 3 dB gives 10^0.15 = 1.412537, so 141.2537 percent, and 48 dB
// gives 10^2.4, so 25118.86. The tolerances grow with the size of the result.
TEST(EffectCatalogue, AmplifyPercentIsTenToTheDecibelsOverTwentyTimesHundred)
{
    const struct {
        int db;
        double percent, tolerance;
    } cases[] = {{3, 141.2537, 0.001}, {0, 100.0, 0.0}, {-48, 0.39811, 0.00001}, {48, 25118.86, 0.01}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_NEAR(AmplifyPercent(c.db), c.percent, c.tolerance);
    }
    // 0 dB has to be exactly 100, not merely close, so that it stands for unchanged volume.
    EXPECT_EQ(AmplifyPercent(0), 100.0f);
}

// Values are passed in stored order. For effects 18 and 19 the first value picks the method and is
// not passed on: {18, {1, 500, 20}} becomes LowPassFilter(500,20). The flag of Normalize goes in
// as 1 and comes out as -1, which is VARIANT_TRUE.
TEST(EffectCatalogue, EachIdentifierCallsItsMethodWithItsArguments)
{
    const struct {
        TEffectId id;
        std::vector<int> values;
        const char* call;  // null: nothing is called
    } cases[] = {
        {1, {3}, "Amplify(141.254)"},
        {1, {0}, "Amplify(100)"},
        {2, {0, 100}, "Fade(0,100)"},
        {3, {80, 1}, "Normalize(80,-1)"},
        {3, {100, 0}, "Normalize(100,0)"},
        {4, {2, 100, 100}, "Compressor(2,100,100)"},
        {5, {-20, 50, 10}, "Expander(-20,50,10)"},
        {6, {5, 10, 5, 5, 5, 50}, "Flanger(5,10,5,5,5,50)"},
        {7, {1, 2, 3, 4, 5, 6}, "Chorus(1,2,3,4,5,6)"},
        {8, {200, 10, 5}, "Delay(200,10,5)"},
        {9, {200, 10, 5}, "Phaser(200,10,5)"},
        {10, {5, 5, 50}, "Vibrato(5,5,50)"},
        {11, {100, 10, 5, 5, 11025, 5}, "Reverb(100,10,5,5,11025,5)"},
        {12, {100}, "TimeStretch(100)"},
        {13, {120}, "PitchShift(120)"},
        {14, {}, "Reverse()"},
        {15, {}, "Invert()"},
        {16, {5, 1024}, "NoiseRemove(5,1024)"},
        {17, {10000, 50}, "NotchFilter(10000,50)"},
        {18, {1, 500, 20}, "LowPassFilter(500,20)"},
        {18, {2, 10000, 50}, "HighPassFilter(10000,50)"},
        {18, {3, 800, 30}, "BandPassFilter(800,30)"},
        {18, {4, 800, 30}, nullptr},
        {18, {0, 800, 30}, nullptr},
        {19, {1, -6, 200, 50}, "LowShelfFilter(-6,200,50)"},
        {19, {2, 6, 8000, 40}, "HighShelfFilter(6,8000,40)"},
        {19, {3, 6, 8000, 40}, nullptr},
        {20, {-3, 1000, 60}, "PeakEQFilter(-3,1000,60)"},
        {0, {3}, nullptr},
        {21, {3}, nullptr},
        {11, {100, 10, 5, 5, 11025}, nullptr},  // too few values
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A new log for each case lets the size check below prove that exactly one method was
        // called.
        TransformLog log;
        const HRESULT hr = CallTransform(&log, c.id, c.values);
        if (c.call) {
            EXPECT_EQ(hr, S_OK);
            ASSERT_EQ(log.calls.size(), 1u);
            EXPECT_EQ(log.calls[0], c.call);
        } else {
            // S_FALSE is a success code, so a caller that tests with FAILED does not take an
            // ignored identifier, kind or short list for an error.
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_TRUE(log.calls.empty());
        }
    }
}

TEST(EffectCatalogue, TheMethodsResultComesBack)
{
    // Default values are used so that the call gets past the argument checks and reaches the
    // method whose result is tested.
    TransformLog log;
    log.result = E_FAIL;
    EXPECT_EQ(CallTransform(&log, 8, DefaultValues(8)), E_FAIL);
}

TEST(EffectCatalogue, ProfilesPanelsAndSharedPanels)
{
    const char* profiles[] = {"Amplify",    "FadeInOut",    "Normalize", "Compressor",  "Expander",     "Flanger",
                              "Chorus",     "Delay",        "Phaser",    "Vibrato",     "Reverb",       "TimeStretch",
                              "PitchShift", "NoiseRemover", "Notch",     "PassFilters", "ShelfFilters", "PeakEQ"};
    // The loop indexes the array above, so a new profile needs a name there too. The second check
    // is a round trip from index to effect and back.
    for (int i = 0; i < kProfileCount; ++i) {
        EXPECT_STREQ(ProfileName(i), profiles[i]);
        EXPECT_EQ(ProfileIndex(ProfileEffect(i)), i);
    }
    EXPECT_EQ(ProfileIndex(14), -1);
    EXPECT_EQ(ProfileIndex(15), -1);
    EXPECT_EQ(FindEffect(0), nullptr);
    EXPECT_EQ(FindEffect(21), nullptr);
    // Compressor/Expander, Flanger/Chorus and Delay/Phaser share one panel.
    EXPECT_EQ(FindEffect(4)->panel, FindEffect(5)->panel);
    EXPECT_EQ(FindEffect(6)->panel, FindEffect(7)->panel);
    EXPECT_EQ(FindEffect(8)->panel, FindEffect(9)->panel);
    // Walking panels instead of effects counts the sliders of a shared panel once, although two
    // effects use them.
    int sliders = 0;
    for (const TEffectPanel& p : Panels())
        for (const TEffectParam& param : p.params) sliders += param.control == TParamControl::Slider;
    EXPECT_EQ(sliders, 38);
    // The second value of effect 16 is the size itself, not the number of a button. For 18 and 19
    // the leading 2 selects the high-pass and the high-shelf method.
    EXPECT_EQ(DefaultValues(16), (std::vector<int>{5, 256}));
    EXPECT_EQ(DefaultValues(18), (std::vector<int>{2, 10000, 50}));
    EXPECT_EQ(DefaultValues(19), (std::vector<int>{2, 0, 10000, 50}));
}

// Sliders go to the nearer limit, so 150 becomes 100. A size that is not offered falls back to 64
// instead of the closest one: {0, 512} becomes {1, 64}, while 4096 is kept.
TEST(EffectCatalogue, ClampingFitsValuesToTheirControls)
{
    const struct {
        TEffectId id;
        std::vector<int> in, out;
    } cases[] = {
        {1, {1000}, {48}},
        {1, {-1000, 7}, {-48, 7}},  // extra values stay
        {3, {150, 5}, {100, 1}},
        {16, {0, 512}, {1, 64}},
        {16, {11, 4096}, {10, 4096}},
        {18, {9, 5, 500}, {9, 10, 150}},  // a kind outside its values stays: it calls nothing
        {11, {100, 10, 5, 5, 30000, 0}, {100, 10, 5, 5, 22050, 1}},
    };
    for (const auto& c : cases) {
        // Clamping works in place, so each constant case is copied first.
        std::vector<int> v = c.in;
        ClampToRanges(c.id, v);
        EXPECT_EQ(v, c.out) << c.id;
    }
}

}  // namespace
