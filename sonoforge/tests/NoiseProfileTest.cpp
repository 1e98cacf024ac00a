/*
 * Pins the table of 1024 floats behind BuiltInNoiseProfile, read as 16 rows of 64. One test
 * compares each row's mean and extremes with kShape; the other compares the first entries, the
 * spread around the same means and the pointer itself. A change to the table therefore needs new
 * numbers in kShape and, at its start, in leading.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sonoforge/dsp/NoiseProfile.h"

namespace {

struct RowShape {
    double mean, low, high;
};

// Mean, smallest and largest value of each row of 64 entries.
constexpr RowShape kShape[16] = {
    {-14.742, -15.074, -11.699}, {-14.738, -14.931, -14.525}, {-14.626, -14.930, -14.324}, {-14.457, -14.692, -14.199},
    {-14.270, -14.518, -13.977}, {-14.105, -14.389, -13.862}, {-13.929, -14.249, -13.692}, {-13.793, -14.049, -13.531},
    {-13.666, -13.896, -13.448}, {-13.563, -13.837, -13.295}, {-13.471, -13.785, -13.289}, {-13.395, -13.622, -13.031},
    {-13.314, -13.616, -13.118}, {-13.269, -13.492, -13.081}, {-13.280, -13.552, -13.111}, {-13.229, -13.461, -12.955},
};

TEST(NoiseProfileTest, RowsHaveTheirMeansAndRanges)
{
    const float* table = BuiltInNoiseProfile();
    for (int r = 0; r < 16; ++r) {
        SCOPED_TRACE(r);
        double sum = 0;
        float low = table[r * 64], high = table[r * 64];
        for (int i = 0; i < 64; ++i) {
            const float v = table[r * 64 + i];
            // Checked before the sums because std::min and std::max keep low and high when v is
            // NaN, which would hide it from the range checks.
            ASSERT_TRUE(std::isfinite(v));
            sum += v;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_NEAR(sum / 64, kShape[r].mean, 5e-4);
        EXPECT_FLOAT_EQ(low, static_cast<float>(kShape[r].low));
        EXPECT_FLOAT_EQ(high, static_cast<float>(kShape[r].high));
    }
}

TEST(NoiseProfileTest, LeadingEntriesAndWander)
{
    const float* table = BuiltInNoiseProfile();
    const float leading[6] = {-11.699f, -14.794f, -14.793f, -14.804f, -14.797f, -14.897f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(table[i], leading[i]) << i;
    // Apart from the row extremes, entries stay within about 0.3 of their row's mean.
    for (int r = 0; r < 16; ++r) {
        int near = 0;
        for (int i = 0; i < 64; ++i)
            if (std::fabs(table[r * 64 + i] - kShape[r].mean) <= 0.31) ++near;
        // Up to four entries of a row may lie outside. Entry 0 is one of them in row 0: -11.699 is
        // 3.043 away from the mean of -14.742.
        EXPECT_GE(near, 60) << r;
    }
    EXPECT_EQ(BuiltInNoiseProfile(), table);  // built once
}

}  // namespace
