// CFilter: biquad designs against closed-form responses, history across blocks, the FIR mode.
#include "sonoforge/dsp/Filter.h"

#include "CookbookReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace {

using namespace cookbook;

std::vector<double> Noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-1000, 1000);
    std::vector<double> v(n);
    for (auto& x : v) x = d(gen);
    return v;
}

}  // namespace

TEST(FilterTest, LowPassCoefficientsMatchTheClosedForm)
{
    CFilter f;
    // Q is given in percent, 70.7 for 0.707. The getters return coefficients already divided by
    // a0: B0 = ((1 - cos w0) / 2) / (1 + alpha) = 0.005066 / 1.10042 = 0.004604. A1 and A2 keep
    // the sign they have in the denominator.
    f.Design(CFilter::kLowPass, 0, 1000, 44100, 70.7f);
    EXPECT_NEAR(f.B0(), 0.004604, 1e-6);
    EXPECT_NEAR(f.B1(), 0.009208, 1e-6);
    EXPECT_NEAR(f.B2(), 0.004604, 1e-6);
    EXPECT_NEAR(f.A1(), -1.799072, 1e-6);
    EXPECT_NEAR(f.A2(), 0.817487, 1e-6);
    EXPECT_EQ(f.Type(), CFilter::kLowPass);
}

struct ResponseCase {
    int type;
    double dbGain;
    double freq;
    double qPercent;
};

class FilterResponseTest : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(FilterResponseTest, SteadyStateGainOnTonesMatchesTheResponse)
{
    const ResponseCase rc = GetParam();
    const int fs = 44100;
    // Design takes Q in percent, the reference takes it plain. The reference also keeps a0
    // undivided, which Magnitude allows for.
    const Biquad ref = Cookbook(rc.type, rc.dbGain, rc.freq, fs, rc.qPercent / 100.0);
    for (double tone : {100.0, 440.0, 1000.0, 2500.0, 7000.0, 15000.0}) {
        CFilter f;
        f.Design(rc.type, rc.dbGain, rc.freq, fs, rc.qPercent);
        f.Reset();
        // Three seconds are filtered and ToneAmplitude measures just the last one, so the filter
        // has two seconds to settle. Tones of whole hertz fill that second with whole periods, as
        // the measurement needs.
        std::vector<double> x(3 * fs), y(x.size());
        for (size_t n = 0; n < x.size(); ++n) x[n] = std::sin(2 * kPi * tone * double(n) / fs);
        f.Filter(x.data(), y.data(), int32_t(x.size()));
        EXPECT_NEAR(ToneAmplitude(y, tone, fs), Magnitude(ref, tone, fs), 1e-3)
            << "type " << rc.type << " tone " << tone;
    }
}

// Each of the types 1 to 8 appears at least once. The gain is 0 for types 1 to 5, whose formulas
// do not use it, while types 6 to 8 get both a boost and a cut.
INSTANTIATE_TEST_SUITE_P(FilterTypes, FilterResponseTest,
                         ::testing::Values(ResponseCase{1, 0, 1000, 70.7}, ResponseCase{1, 0, 5000, 300},
                                           ResponseCase{2, 0, 1000, 70.7}, ResponseCase{3, 0, 2500, 200},
                                           ResponseCase{4, 0, 1000, 50}, ResponseCase{5, 0, 1000, 100},
                                           ResponseCase{6, 9, 2500, 150}, ResponseCase{6, -12, 440, 70.7},
                                           ResponseCase{7, 12, 1000, 100}, ResponseCase{7, -6, 300, 50},
                                           ResponseCase{8, 6, 3000, 80}, ResponseCase{8, -9, 7000, 100}));

TEST(FilterTest, ZeroPercentDesignsWithQOfOneHundredth)
{
    CFilter a, b;
    // A Q of 0 would divide by zero in alpha = sin(w0) / (2 * Q), so 0 percent has to give the
    // same design as 1 percent.
    a.Design(CFilter::kLowPass, 0, 1000, 44100, 0);
    b.Design(CFilter::kLowPass, 0, 1000, 44100, 1);
    EXPECT_EQ(a.B0(), b.B0());
    EXPECT_EQ(a.A1(), b.A1());
    EXPECT_EQ(a.A2(), b.A2());
}

TEST(FilterTest, PeakingWithZeroGainPassesTheSignal)
{
    CFilter f;
    // At 0 dB the factor A is 1, so 1 + alpha * A equals 1 + alpha / A and the numerator matches
    // the denominator. Divided by a0, B0 becomes 1 and the other coefficients agree in pairs,
    // which leaves only rounding in the output.
    f.Design(CFilter::kPeakingEQ, 0, 1000, 44100, 70.7);
    EXPECT_EQ(f.B0(), 1.0);
    EXPECT_EQ(f.B1(), f.A1());
    EXPECT_EQ(f.B2(), f.A2());
    f.Reset();
    const auto x = Noise(1000, 3);
    std::vector<double> y(x.size());
    f.Filter(x.data(), y.data(), int32_t(x.size()));
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-9);
}

TEST(FilterTest, BiquadHistoryCarriesAcrossBlocksExactly)
{
    const auto x = Noise(1000, 7);
    for (int type = 1; type <= 8; ++type) {
        CFilter whole, split;
        whole.Design(type, 6, 1200, 44100, 90);
        split.Design(type, 6, 1200, 44100, 90);
        whole.Reset();
        split.Reset();
        std::vector<double> a(x.size()), b(x.size());
        whole.Filter(x.data(), a.data(), 1000);
        // 500 + 500, then odd pieces and one-sample blocks.
        const int cuts[] = {500, 1, 1, 97, 1, 400};
        int at = 0;
        for (int len : cuts) {
            // A one-sample block must shift the history rather than replace it, because the next
            // sample still needs the input and output from two samples back, which belong to an
            // earlier block.
            split.Filter(x.data() + at, b.data() + at, len);
            at += len;
        }
        ASSERT_EQ(at, 1000);
        for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(a[i], b[i]) << "type " << type << " sample " << i;
    }
}

TEST(FilterTest, FilteringInPlaceEqualsFilteringIntoAnotherArray)
{
    const auto x = Noise(700, 11);
    for (int type : {CFilter::kLowPass, CFilter::kFIR}) {
        CFilter a, b;
        if (type == CFilter::kFIR) {
            ASSERT_TRUE(a.SetTapCount(50));
            ASSERT_TRUE(b.SetTapCount(50));
            for (int j = 0; j < 50; ++j) a.Coefficients()[j] = b.Coefficients()[j] = 0.01 * (j % 7) - 0.02;
        } else {
            a.Design(type, 0, 800, 44100, 70.7);
            b.Design(type, 0, 800, 44100, 70.7);
        }
        std::vector<double> out(x.size()), inplace = x;
        a.Filter(x.data(), out.data(), 350);
        a.Filter(x.data() + 350, out.data() + 350, 350);
        // In place, each write destroys an input that the FIR needs for up to 49 later outputs, so
        // the filter has to keep past inputs itself. The second half checks that its history holds
        // inputs and not results.
        b.Filter(inplace.data(), inplace.data(), 350);
        b.Filter(inplace.data() + 350, inplace.data() + 350, 350);
        EXPECT_EQ(out, inplace) << "type " << type;
    }
}

TEST(FilterTest, ResetClearsHistoryButKeepsTheDesign)
{
    CFilter f;
    f.Design(CFilter::kHighPass, 0, 500, 8000, 70.7);
    const auto x = Noise(200, 5);
    std::vector<double> first(200), again(200), junk(200);
    f.Filter(x.data(), first.data(), 200);
    // This pass starts with history from the first and leaves more behind, so a Reset that cleared
    // nothing would change the start of the last pass.
    f.Filter(x.data(), junk.data(), 200);
    f.Reset();
    f.Filter(x.data(), again.data(), 200);
    EXPECT_EQ(first, again);
}

TEST(FilterTest, FirEqualsDirectConvolutionAcrossBlocksShortOnesIncluded)
{
    const int T = 50;
    CFilter f;
    ASSERT_TRUE(f.SetTapCount(T));
    EXPECT_EQ(f.TapCount(), T);
    std::vector<double> h(T);
    for (int j = 0; j < T; ++j) h[j] = f.Coefficients()[j] = 0.3 * std::sin(0.37 * j) / (1 + j);  // peak gain below 1
    f.Reset();
    const auto x = Noise(400, 9);
    std::vector<double> y(x.size());
    const int blocks[] = {49, 1, 150, 10, 190};  // the first block is shorter than the taps
    int at = 0;
    for (int len : blocks) {
        f.Filter(x.data() + at, y.data() + at, len);
        at += len;
    }
    ASSERT_EQ(at, 400);
    EXPECT_EQ(f.FirGain(), 1.0);
    for (int i = 0; i < 400; ++i) {
        double s = 0;
        // Samples before the start of the stream count as zero. The sum can be compared unscaled
        // just because FirGain stayed at 1.
        for (int j = 0; j < T; ++j) s += i - j >= 0 ? h[j] * x[i - j] : 0.0;
        ASSERT_NEAR(y[i], s, 1e-12 * 1000) << i;
    }
}

TEST(FilterTest, FirFirstBlockFixesTheScaleThatKeepsThePeakAtTheInputPeak)
{
    CFilter f;
    ASSERT_TRUE(f.SetTapCount(2));
    f.Coefficients()[0] = 1;
    f.Coefficients()[1] = 1;  // DC gain 2
    const std::vector<double> ones(4, 1.0);
    std::vector<double> y(4);
    // The unscaled outputs are 1, 2, 2, 2 against an input peak of 1, so the scale becomes 1 / 2.
    f.Filter(ones.data(), y.data(), 4);
    EXPECT_EQ(f.FirGain(), 0.5);
    EXPECT_EQ(y, (std::vector<double>{0.5, 1.0, 1.0, 1.0}));
    // A louder later block keeps the scale.
    const std::vector<double> threes(3, 3.0);
    f.Filter(threes.data(), y.data(), 3);
    EXPECT_EQ(f.FirGain(), 0.5);
    EXPECT_EQ(y[0], 2.0);  // (3 + 1) * 0.5
    EXPECT_EQ(y[1], 3.0);
    // After a reset the next block fixes it again.
    f.Reset();
    EXPECT_EQ(f.FirGain(), 1.0);
}

TEST(FilterTest, FirWithSilentInputKeepsTheScalePending)
{
    CFilter f;
    ASSERT_TRUE(f.SetTapCount(2));
    f.Coefficients()[0] = 2;
    const std::vector<double> zeros(8, 0.0), ones(8, 1.0);
    std::vector<double> y(8);
    f.Filter(zeros.data(), y.data(), 8);
    EXPECT_EQ(f.FirGain(), 1.0);
    // The silent block offered no peak to derive a scale from, so the gain still read 1. This
    // first block with signal fixes it: an output peak of 2 against an input peak of 1 gives 0.5.
    f.Filter(ones.data(), y.data(), 8);
    EXPECT_EQ(f.FirGain(), 0.5);
    EXPECT_EQ(y[7], 1.0);
}

TEST(FilterTest, TypesAboveNineLeaveTheOutputAlone)
{
    CFilter f;
    f.Design(12, 0, 1000, 44100, 100);
    EXPECT_EQ(f.Type(), 12);
    const auto x = Noise(10, 1);
    std::vector<double> y(10, 42.0);
    f.Filter(x.data(), y.data(), 10);
    EXPECT_EQ(y, std::vector<double>(10, 42.0));
}

TEST(FilterTest, ANewFilterIsAnAllZeroFir)
{
    CFilter f;
    EXPECT_EQ(f.Type(), CFilter::kFIR);
    EXPECT_EQ(f.TapCount(), 80);
    const auto x = Noise(100, 2);
    // The output starts at 1 so that the zeros prove the filter wrote them, unlike a type above
    // nine, which writes nothing.
    std::vector<double> y(100, 1.0);
    f.Filter(x.data(), y.data(), 100);
    EXPECT_EQ(y, std::vector<double>(100, 0.0));
}

TEST(FilterTest, FirEveryStepEqualsDirectConvolutionAtTheChosenOutputs)
{
    const int T = 80;
    for (int step : {2, 3, 5}) {
        SCOPED_TRACE(step);
        CFilter f;
        std::vector<double> h(T);
        for (int j = 0; j < T; ++j) h[j] = f.Coefficients()[j] = 0.9 * std::sin(0.21 * j + 0.4);  // gain above 1
        f.Reset();
        const auto x = Noise(3000, 11);
        const double sentinel = 4242.0;
        std::vector<double> y(x.size(), sentinel);
        // Outputs at 0, step, 2 step, ... of the stream; blocks shorter than the step included.
        const int blocks[] = {400, 1, 2, 333, 1264, 1000};
        int at = 0;
        for (int len : blocks) {
            // Offset within the block of the next multiple of step. For step 3 and at = 401, 401 %
            // 3 = 2 gives first = 1, which is stream sample 402 = 3 * 134. For step 5 it gives 4,
            // past the end of that two-sample block, which then holds no multiple.
            const int first = (step - at % step) % step;
            ASSERT_TRUE(f.FilterEvery(x.data() + at, y.data() + at, len, first, step));
            at += len;
        }
        ASSERT_EQ(at, 3000);
        ASSERT_LT(f.FirGain(), 1.0) << "the first block (filtered whole) set the scale";
        at = 0;
        for (int len : blocks) {
            for (int i = at; i < at + len; ++i) {
                // Three kinds of output are written: the whole first block, whose peak sets the
                // scale, the multiples of step, and the last sample of each block. The rest must
                // keep the sentinel.
                const bool chosen = at == 0 || i % step == 0 || i == at + len - 1;
                if (!chosen) {
                    ASSERT_EQ(y[size_t(i)], sentinel) << i;
                    continue;
                }
                double s = 0;
                for (int j = 0; j < T; ++j) s += i - j >= 0 ? h[j] * x[size_t(i - j)] : 0.0;
                ASSERT_NEAR(y[size_t(i)], s * f.FirGain(), 1e-9 * 1000 * T) << i;
            }
            at += len;
        }
    }
    // A biquad has no chosen outputs: every sample is filtered.
    CFilter a, b;
    a.Design(CFilter::kLowPass, 0, 1000, 44100, 70.7);
    b.Design(CFilter::kLowPass, 0, 1000, 44100, 70.7);
    const auto x = Noise(100, 12);
    std::vector<double> ya(100), yb(100);
    a.Filter(x.data(), ya.data(), 100);
    // Each biquad output feeds the next two, so none can be skipped, and first = 1 with step = 4
    // must have no effect.
    b.FilterEvery(x.data(), yb.data(), 100, 1, 4);
    EXPECT_EQ(ya, yb);
}
