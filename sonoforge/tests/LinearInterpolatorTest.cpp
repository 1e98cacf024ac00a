/*
 * Checks that the linear interpolator turns an input stream into samples at multiples of a step,
 * however the input is cut into blocks. Reset sets the step and starts a stream, Process takes the
 * blocks in order and appends to the caller's vector, and Finish then fills that vector up to a
 * wanted total. Position and neighbouring samples must carry over from block to block, so the
 * blocks of one stream have to go through one object in sequence.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sonoforge/dsp/LinearInterpolator.h"

namespace {

// Straight line from 3.0, on which both interpolation and extrapolation must give exact values.
std::vector<double> Ramp(int n, double slope)
{
    std::vector<double> x(n);
    for (int i = 0; i < n; ++i) x[i] = 3.0 + slope * i;
    return x;
}

TEST(LinearInterpolatorTest, BlocksJoinWithoutSeam)
{
    // A sine cut into uneven blocks gives the same outputs as one block.
    std::vector<double> x(5000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 1000 * std::sin(0.01 * i);
    for (double step : {0.5, 0.91875, 1.0, 1.6, 7.35}) {
        SCOPED_TRACE(step);
        CLinearInterpolator whole, parts;
        whole.Reset(step);
        parts.Reset(step);
        std::vector<double> a, b;
        whole.Process(x.data(), 5000, a);
        // Seven cut points make six blocks, three of them a single sample long, so an output often
        // needs a left neighbour from the block before.
        const int cuts[] = {0, 1, 2, 777, 778, 3001, 5000};
        for (int c = 0; c + 1 < 7; ++c) parts.Process(x.data() + cuts[c], cuts[c + 1] - cuts[c], b);
        ASSERT_EQ(a.size(), b.size());
        // Equality is exact: the position arithmetic must not depend on where the blocks end.
        for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << i;
        // Output k lies at position k * step.
        for (size_t k = 0; k < a.size(); k += 97) {
            const double p = k * step;
            const int j = static_cast<int>(std::floor(p));
            // The last sample has no right neighbour, so at its position the sample itself is
            // expected.
            const double expect = j + 1 < 5000 ? x[j] + (x[j + 1] - x[j]) * (p - j) : x[j];
            ASSERT_NEAR(a[k], expect, 1e-6) << k;
        }
        // The last output must lie within the input and the next one beyond it. At step 1.6, 3125
        // outputs end at 4998.4, and one more would lie at 5000.
        EXPECT_LE((a.size() - 1) * step, 4999.0);
        EXPECT_GT(a.size() * step, 4999.0);
    }
}

TEST(LinearInterpolatorTest, FinishExtrapolatesQuadratically)
{
    // A ramp extrapolates along itself; ten samples at step 0.5 make 19 interpolated outputs.
    CLinearInterpolator li;
    li.Reset(0.5);
    std::vector<double> x = Ramp(10, 2.0), y;
    li.Process(x.data(), 10, y);
    ASSERT_EQ(y.size(), 19u);
    EXPECT_DOUBLE_EQ(y[18], x[9]);
    // The argument is the total length wanted, not the number to add, so a single value is
    // appended. With 19, 20 and 21 as the last outputs it is 19 - 60 + 63 = 22.
    li.Finish(20, y);
    ASSERT_EQ(y.size(), 20u);
    EXPECT_DOUBLE_EQ(y[19], y[16] - 3 * y[17] + 3 * y[18]);
    EXPECT_DOUBLE_EQ(y[19], 3.0 + 2.0 * 9.5);
}

TEST(LinearInterpolatorTest, FinishWithFewOutputsHoldsTheLast)
{
    CLinearInterpolator li;
    li.Reset(4.0);
    // At step 4 the outputs lie at 0, 4, 8, and two samples reach only the first. One output is
    // too few for the three-point formula.
    std::vector<double> x = {5.0, 6.0}, y;
    li.Process(x.data(), 2, y);
    ASSERT_EQ(y.size(), 1u);
    li.Finish(3, y);
    EXPECT_EQ(y, (std::vector<double>{5.0, 5.0, 5.0}));
}

TEST(LinearInterpolatorTest, AWholeStepReadsOnlyTheSamplesItNames)
{
    // Every sample the interpolator does not name is NaN: the outputs are the named samples.
    std::vector<double> x(1000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 1000 * std::sin(0.01 * i);
    const int cuts[] = {0, 1, 2, 3, 400, 403, 1000};
    for (double step : {1.0, 2.0, 3.0, 7.0}) {
        SCOPED_TRACE(step);
        CLinearInterpolator li;
        li.Reset(step);
        std::vector<double> y;
        for (int c = 0; c + 1 < 7; ++c) {
            int64_t first = -1, every = 0;
            // `first` counts from the start of the coming block, so it is asked again before each
            // Process call and may lie beyond a short block.
            ASSERT_TRUE(li.ReadsEvery(&first, &every));
            EXPECT_EQ(every, int64_t(step));
            std::vector<double> block(x.begin() + cuts[c], x.begin() + cuts[c + 1]);
            // The second condition is needed because an index before `first` can also be a whole
            // number of strides away, as 0 and 3 are for first = 6 and every = 3.
            for (size_t i = 0; i < block.size(); ++i)
                if ((int64_t(i) - first) % every != 0 || int64_t(i) < first) block[i] = std::nan("");
            // The last sample of a block keeps its value even when it is not named, so reading it
            // is allowed.
            block.back() = x[size_t(cuts[c + 1] - 1)];
            li.Process(block.data(), int64_t(block.size()), y);
        }
        ASSERT_EQ(y.size(), size_t(std::ceil(1000 / step)));
        // NaN compares unequal to everything, so one unnamed sample leaking into an output fails
        // here.
        for (size_t k = 0; k < y.size(); ++k) ASSERT_EQ(y[k], x[size_t(k * step)]) << k;
    }
    for (double step : {0.5, 1.6, 2.5}) {
        CLinearInterpolator li;
        li.Reset(step);
        int64_t first = 0, every = 0;
        EXPECT_FALSE(li.ReadsEvery(&first, &every)) << step;
    }
}

}  // namespace
