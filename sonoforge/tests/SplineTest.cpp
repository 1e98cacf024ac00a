// CSpline over ALGLIB: the four kinds, added ends, merged duplicates, fallbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sonoforge/dsp/Spline.h"

namespace {

// Expected values follow from the formulas. Between flat ends the Hermite piece is 3t^2 - 2t^3, so
// t = 0.25 gives 0.1875 - 0.03125 = 0.15625. Collinear points must give their line for the cubic
// and Akima kinds, also outside the points: 1 + 2 * (-1) = -1.
TEST(SplineTest, Values)
{
    struct Case {
        int type;
        std::vector<double> x, y;
        double at, value;
    } cases[] = {
        {CSpline::kLinear, {0, 10}, {0, 100}, 5, 50},
        {CSpline::kLinear, {0, 10}, {0, 100}, 15, 150},  // extrapolated
        {CSpline::kLinear, {10, 0}, {100, 0}, 2.5, 25},  // unsorted points
        {CSpline::kFlatHermite, {0, 1}, {0, 1}, 0.5, 0.5},
        {CSpline::kFlatHermite, {0, 1}, {0, 1}, 0.25, 0.15625},
        {CSpline::kFlatHermite, {0, 1, 3}, {0, 1, 0}, 1, 1},
        {CSpline::kNaturalCubic, {0, 1, 2}, {1, 3, 5}, 1.5, 4},  // collinear points reproduce the line
        {CSpline::kNaturalCubic, {0, 1, 2}, {1, 3, 5}, -1, -1},
        {CSpline::kAkima, {0, 1, 2, 3, 4, 5}, {0, 2, 4, 6, 8, 10}, 2.5, 5},
    };
    for (const Case& c : cases) {
        CSpline s(c.type);
        // The points are passed as const, so Build has to sort the unsorted case without touching
        // the caller's arrays.
        EXPECT_TRUE(s.Build(c.x.data(), c.y.data(), static_cast<int32_t>(c.x.size())));
        EXPECT_NEAR(s.Value(c.at), c.value, 1e-12) << "type " << c.type << " at " << c.at;
    }
}

TEST(SplineTest, FlatHermiteHasZeroSlopeAtThePoints)
{
    const double x[] = {0, 1}, y[] = {0, 1};
    CSpline s(CSpline::kFlatHermite);
    s.Build(x, y, 2);
    const double e = 1e-6;
    // Over a step e the curve rises by about 3e^2, a slope of 3e-6 that fits the tolerance. A
    // straight segment would show a slope of 1.
    EXPECT_NEAR((s.Value(e) - s.Value(0.0)) / e, 0, 1e-5);
    EXPECT_NEAR((s.Value(1.0) - s.Value(1 - e)) / e, 0, 1e-5);
}

TEST(SplineTest, BuildWithEndsAddsMissingEnds)
{
    const double x[] = {100, 500, 900}, y[] = {0, 50, 0};
    CSpline s(CSpline::kLinear);
    // The range 0 to 1000 reaches past the points on both sides, so (0, 100) and (1000, 100) are
    // added.
    s.BuildWithEnds(x, y, 3, 0, 1000, 100);
    EXPECT_NEAR(s.Value(0.0), 100, 1e-12);
    EXPECT_NEAR(s.Value(1000.0), 100, 1e-12);
    EXPECT_NEAR(s.Value(50.0), 50, 1e-12);  // on the segment from (0, 100) to (100, 0)
    s.BuildWithEnds(x, y, 3, 100, 1000, 100);  // no point added in front
    // The first segment climbs 50 over 400, or 0.125 per unit, so 50 units before the point at 100
    // the line is at -6.25.
    EXPECT_NEAR(s.Value(50.0), -6.25, 1e-12);  // the first segment continued
    EXPECT_NEAR(s.Value(950.0), 50, 1e-12);

    const float fx[] = {100, 900}, fy[] = {20, 40};
    CSpline f(CSpline::kLinear);
    f.BuildWithEnds(fx, fy, 2, 0.0f, 1000.0f, 100.0f);
    EXPECT_FLOAT_EQ(f.Value(0.0f), 100.0f);
    // Halfway between (100, 20) and (900, 40); the added ends do not disturb the inner segment.
    EXPECT_FLOAT_EQ(f.Value(500.0f), 30.0f);
}

// Points sharing an x are merged to the mean of their y, so 1 and 3 become 2. If only one point is
// left the curve is constant, and with none it is 0.
TEST(SplineTest, DuplicatesAndTooFewPointsDoNotThrow)
{
    struct Case {
        const char* name;
        int type;
        std::vector<double> x, y;
        double at, value;
    } cases[] = {
        {"duplicate x, hermite", CSpline::kFlatHermite, {0, 1, 1, 2}, {0, 1, 1, 0}, 1, 1},
        {"duplicate x merged to the mean", CSpline::kLinear, {0, 1, 1, 2}, {0, 1, 3, 2}, 1, 2},
        {"duplicate x, cubic", CSpline::kNaturalCubic, {0, 0, 1}, {2, 2, 4}, 0, 2},
        {"single point", CSpline::kLinear, {3}, {7}, 100, 7},
        {"single point, hermite", CSpline::kFlatHermite, {3}, {7}, -5, 7},
        {"all points at one x", CSpline::kNaturalCubic, {2, 2, 2}, {1, 2, 3}, 9, 2},
        {"no points", CSpline::kLinear, {}, {}, 1, 0},
        {"akima with four points: straight segments", CSpline::kAkima, {0, 1, 2, 3}, {0, 10, 0, 10}, 0.5, 5},
        {"type outside the kinds: straight segments", 7, {0, 10}, {0, 100}, 5, 50},
        {"not a number dropped", CSpline::kLinear, {0, NAN, 10}, {0, 5, 100}, 5, 50},
    };
    for (const Case& c : cases) {
        CSpline s(c.type);
        // Only the absence of an exception is checked; the result of Build is ignored, and the
        // value below shows which fallback was taken.
        EXPECT_NO_THROW(s.Build(c.x.data(), c.y.data(), static_cast<int32_t>(c.x.size()))) << c.name;
        EXPECT_NEAR(s.Value(c.at), c.value, 1e-12) << c.name;
    }
}

TEST(SplineTest, EmptyBuildWithEndsIsConstant)
{
    CSpline s(CSpline::kFlatHermite);
    // With no points the two added ends, both at 100, define the whole curve. The cast gives the
    // null pointer the float element type.
    s.BuildWithEnds(static_cast<const float*>(nullptr), nullptr, 0, 0.0f, 5000.0f, 100.0f);
    for (float t : {0.0f, 1234.0f, 5000.0f}) EXPECT_FLOAT_EQ(s.Value(t), 100.0f);
}

TEST(SplineTest, RebuildReplacesTheCurve)
{
    CSpline s(CSpline::kLinear);
    const double x[] = {0, 1}, a[] = {0, 1}, b[] = {5, 5};
    s.Build(x, a, 2);
    EXPECT_NEAR(s.Value(0.5), 0.5, 1e-12);
    s.Build(x, b, 2);
    // Had the old points been kept, merging them with the new ones would give 2.5 and 3 at the
    // ends and 2.75 here.
    EXPECT_NEAR(s.Value(0.5), 5, 1e-12);
}

}  // namespace
