// The curve display's points and lines through its interface: the list rules at the ends and
// between neighbours, array checks, GetLineArray for the straight, smoothed and low-passed
// curves against values worked out here and by scipy, and the pixel-to-value conversions.
#include "TransformDisplayFixture.h"
#include "platform/testsupport/testsupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace displaytest;

namespace {

// Runs a new control through its automation interface, with point arrays and settings going in and
// point lists, sampled lines and converted pixels coming out. SetPoints replaces the list that the
// later calls in a test work on, and Points and LineArray read the state back. The line tests
// rebuild the expected curve as a polyline or filtered samples and read it at the control's own
// sample positions, where Interpolate does the lookup. Expected values rest on the default ranges,
// x 0 to 22050 and y -20 to 20, unless a test changes them.
class DisplayCurve : public DisplayTest {};

// A fixed point set for the line tests.
const std::vector<float> kX = {0, 5000, 11000, 16000, 22050};
// The ends already lie at 0 and 22050 and the values fit the default y range, so the control takes
// these points unaltered and the references can use them directly.
const std::vector<float> kY = {0, 10, -5, 15, 0};

// Linear lookup in a polyline whose xs must be non-empty and ascending. Equal neighbours are
// allowed: an x at a repeated position is answered by the earlier segment or the front check, so
// the zero width is never divided by. With kX and kY, x 2500 gives 5.
double Interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x)
{
    if (x <= xs.front()) return ys.front();
    for (size_t k = 1; k < xs.size(); ++k)
        if (x <= xs[k]) return ys[k - 1] + (ys[k] - ys[k - 1]) * (x - xs[k - 1]) / (xs[k] - xs[k - 1]);
    return ys.back();
}

TEST_F(DisplayCurve, OneElementArraysLeaveTheTwoEndPointsAtZero)
{
    // Non-zero ends go in first, so the zeros expected next prove that the old points were
    // dropped.
    ASSERT_EQ(SetPoints({0, 500, 22050}, {1, 2, 3}), S_OK);
    ASSERT_EQ(SetPoints({700}, {9}), S_OK);
    EXPECT_EQ(Points(), (PointList{{0, 0}, {22050, 0}}));
    ASSERT_EQ(SetPoints({}, {}), S_OK);
    EXPECT_EQ(Points(), (PointList{{0, 0}, {22050, 0}}));
    // The shorter array decides the count.
    ASSERT_EQ(SetPoints({0, 100, 200}, {4, 5}), S_OK);
    // Two pairs are taken, (0,4) and (100,5). The second is then the last point, so its x moves to
    // 22050 while its y stays.
    EXPECT_EQ(Points(), (PointList{{0, 4}, {22050, 5}}));
}

TEST_F(DisplayCurve, AddedPointsAreLimitedAndInsertedAfterThoseAtTheirX)
{
    // 30000 lands at ScaleXMax after the point already there; 500 goes before the first larger x.
    ASSERT_EQ(SetPoints({0, 22050, 30000, 500, 100}, {0, 5, 70, 3, -90}), S_OK);
    // The y values -90 and 70 are limited to -20 and 20. Equal x values are kept as separate
    // points in the order they were added, so 5 stands before 20 at 22050.
    EXPECT_EQ(Points(), (PointList{{0, 0}, {100, -20}, {500, 3}, {22050, 5}, {22050, 20}}));
    // Points given inside the range: the ends are moved to the range's ends.
    ASSERT_EQ(SetPoints({10, 300, 900}, {1, 2, 3}), S_OK);
    EXPECT_EQ(Points(), (PointList{{0, 1}, {300, 2}, {22050, 3}}));
}

TEST_F(DisplayCurve, SetPointMovesInnerPointsBetweenNeighboursAndEndsOnlyInY)
{
    struct Move {
        LONG index;
        double x, y;
        PointList after;
    };
    const PointList start = {{0, 0}, {500, 3}, {1000, 4}, {22050, 0}};
    // An inner point must stay strictly between its neighbours, or the whole move is dropped, y
    // included. An end point ignores the x it is given but still takes the limited y. An index
    // outside the list changes nothing.
    const Move moves[] = {
        {1, 1500, 9, start},  // past the neighbour: nothing
        {1, 1000, 9, start},  // onto the neighbour: nothing
        {2, 400, -9, start},  // past the left neighbour
        {1, 700, 30, {{0, 0}, {700, 20}, {1000, 4}, {22050, 0}}},  // y limited
        {0, 300, 5, {{0, 5}, {500, 3}, {1000, 4}, {22050, 0}}},  // first point: y only
        {3, 10, -50, {{0, 0}, {500, 3}, {1000, 4}, {22050, -20}}},  // last point: y only, limited
        {4, 10, 1, start},
        {-1, 10, 1, start},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.index);
        ASSERT_EQ(SetPoints({0, 500, 1000, 22050}, {0, 3, 4, 0}), S_OK);
        // Ignored moves answer S_OK too, so a caller learns the outcome only by reading the points
        // back.
        EXPECT_EQ(ctl->SetPoint(m.index, m.x, m.y), S_OK);
        EXPECT_EQ(Points(), m.after);
    }
}

TEST_F(DisplayCurve, RangesCarryThePointsAlong)
{
    ASSERT_EQ(SetPoints({0, 500, 8000, 22050}, {-10, 3, 12, 0}), S_OK);
    ASSERT_EQ(ctl->put_ScaleXMax(1000), S_OK);
    // Narrowing the range limits points but removes none: 8000 and 22050 both land on 1000 and
    // keep their order, which leaves two points with the same x.
    EXPECT_EQ(Points(), (PointList{{0, -10}, {500, 3}, {1000, 12}, {1000, 0}}));
    ASSERT_EQ(ctl->put_ScaleYMax(5), S_OK);
    ASSERT_EQ(ctl->put_ScaleYMin(-4), S_OK);
    EXPECT_EQ(Points(), (PointList{{0, -4}, {500, 3}, {1000, 5}, {1000, 0}}));
    ASSERT_EQ(ctl->put_ScaleXMin(600), S_OK);
    // Raising the minimum works the same way from the left, with 0 and 500 both pushed up to 600.
    EXPECT_EQ(Points(), (PointList{{600, -4}, {600, 3}, {1000, 5}, {1000, 0}}));
    EXPECT_TRUE(ListInvariantsHold(impl->Points()));
}

TEST_F(DisplayCurve, AWrongArrayIsRefusedWithNothingChanged)
{
    ASSERT_EQ(SetPoints({0, 500, 22050}, {1, 2, 3}), S_OK);
    const PointList before = Points();
    SAFEARRAY* good = FloatArray::Create(std::vector<float>{0, 1});
    SAFEARRAY* ints = SafeArrayCreateVector(VT_I4, 0, 2);
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    SAFEARRAY* square = SafeArrayCreate(VT_R4, 2, bounds);
    SAFEARRAY* doubles = SafeArrayCreateVector(VT_R8, 0, 2);
    SAFEARRAY* none = nullptr;
    // The four cases are a wrong element type, two dimensions, doubles instead of floats, and a
    // null array. Each is tried in both positions, so both arrays have to be checked before the
    // list is touched.
    for (SAFEARRAY* bad : {ints, square, doubles, none}) {
        EXPECT_EQ(ctl->SetPointArray(&good, &bad), E_INVALIDARG);
        EXPECT_EQ(ctl->SetPointArray(&bad, &good), E_INVALIDARG);
        EXPECT_EQ(Points(), before);
    }
    // A missing pointer to the array answers E_POINTER, unlike a valid pointer to a null array,
    // which is E_INVALIDARG above.
    EXPECT_EQ(ctl->SetPointArray(nullptr, &good), E_POINTER);
    for (SAFEARRAY* a : {good, ints, square, doubles}) SafeArrayDestroy(a);
    SAFEARRAY* x = nullptr;
    EXPECT_EQ(ctl->GetPointArray(&x, nullptr), E_POINTER);
    EXPECT_EQ(ctl->GetLineArray(nullptr), E_POINTER);
}

TEST_F(DisplayCurve, StraightLineArrayFollowsTheSegments)
{
    ASSERT_EQ(SetPoints(kX, kY), S_OK);
    ctl->put_LineArraySize(1000);
    const std::vector<double> xs(kX.begin(), kX.end()), ys(kY.begin(), kY.end());
    // Types other than 1 and 2 in this list, a negative one included, give the straight line.
    for (LONG type : {0, 3, 4, 5, -1}) {
        SCOPED_TRACE(type);
        ctl->put_SplineType(type);
        const std::vector<float> line = LineArray();
        ASSERT_EQ(line.size(), 1000u);
        // Sample i stands at 22050 * i / size, so the last one falls short of ScaleXMax. Sample
        // 500 is at 11025, a little past the point (11000, -5), and reads -4.9.
        for (size_t i = 0; i < line.size(); ++i)
            ASSERT_NEAR(line[i], Interpolate(xs, ys, 22050.0 * double(i) / 1000), 2e-5) << i;
    }
    ctl->put_LineArraySize(0);
    EXPECT_TRUE(LineArray().empty());
}

// The smoothed curve: per inner point the cubic Bezier m1, P, P, m2 at steepness samples.
std::vector<std::pair<double, double>> SmoothedReference(const std::vector<double>& x, const std::vector<double>& y,
                                                         int steepness)
{
    std::vector<std::pair<double, double>> line = {{x[0], y[0]}};
    for (size_t i = 1; i + 1 < x.size(); ++i) {
        // The curve leaves and enters at the midpoints of the two adjoining segments. For the
        // first inner point of kX and kY these are (2500, 5) and (8000, 2.5). One point's m2 is
        // the next one's m1, so the pieces join with a repeated position.
        const double m1x = (x[i - 1] + x[i]) / 2, m1y = (y[i - 1] + y[i]) / 2;
        const double m2x = (x[i] + x[i + 1]) / 2, m2y = (y[i] + y[i + 1]) / 2;
        for (int j = 0; j < steepness; ++j) {
            // Needs a steepness of at least 2, since 1 would divide by zero. The samples include
            // both t = 0 and t = 1, so 2 yields just the two midpoints.
            const double t = double(j) / (steepness - 1), s = 1 - t;
            // With both control points at P, the middle terms 3sst + 3stt reduce to 3st because s
            // + t is 1.
            line.push_back({s * s * s * m1x + 3 * s * t * x[i] + t * t * t * m2x,
                            s * s * s * m1y + 3 * s * t * y[i] + t * t * t * m2y});
        }
    }
    line.push_back({x.back(), y.back()});
    return line;
}

TEST_F(DisplayCurve, SmoothedLineArrayFollowsTheBezierJoints)
{
    ASSERT_EQ(SetPoints(kX, kY), S_OK);
    ctl->put_SplineType(1);
    ctl->put_LineArraySize(1024);
    const std::vector<double> xs(kX.begin(), kX.end()), ys(kY.begin(), kY.end());
    for (LONG steepness : {2, 5, 32}) {
        SCOPED_TRACE(steepness);
        ctl->put_SplineSteepnes(steepness);
        const auto ref = SmoothedReference(xs, ys, steepness);
        std::vector<double> rx, ry;
        for (const auto& [x, y] : ref) {
            rx.push_back(x);
            ry.push_back(y);
        }
        const std::vector<float> line = LineArray();
        ASSERT_EQ(line.size(), 1024u);
        // The smoothed line is looked up at whole x values: sample 1 lies at 21.53 and is read at
        // 21. The straight and low-passed references keep the fraction.
        for (size_t i = 0; i < line.size(); ++i)
            ASSERT_NEAR(line[i], Interpolate(rx, ry, std::trunc(22050.0 * double(i) / 1024)), 1e-3) << i;
        // The joints round the corners: at the inner point itself the curve lies inside.
        EXPECT_LT(line[232], 10.0f);
    }
    // Steepness 1 builds no smoothed line: the straight samples stay.
    ctl->put_SplineSteepnes(1);
    const std::vector<float> line = LineArray();
    for (size_t i = 0; i < line.size(); ++i)
        ASSERT_NEAR(line[i], Interpolate(xs, ys, 22050.0 * double(i) / 1024), 2e-5);
}

// scipy's lfilter with the low-pass coefficients, each pass started from its first two samples
// (lfiltic), forwards and over the reversed samples; the mean of the two.
std::vector<double> ScipyLowPassBothWays(const std::vector<double>& u, int steepness)
{
    const std::string dir = testsupport::TempDir();
    const std::string in = dir + "/lowpass_in.txt", out = dir + "/lowpass_out.txt", script = dir + "/lowpass.py";
    {
        // The block closes the file, and so flushes it, before Python reads it. Seventeen digits
        // carry a double through text without loss.
        std::ofstream f(in);
        f.precision(17);
        for (double v : u) f << v << '\n';
    }
    {
        std::ofstream f(script);
        // The cutoff angle w grows with steepness / n, so a higher steepness smooths less. The
        // coefficients pass a constant line unchanged. lfiltic wants the most recent value first,
        // hence v[1], v[0], and the first two samples are copied unfiltered. Averaging the forward
        // and backward passes evens out the lag of each.
        f << "import sys, numpy as np\n"
             "from scipy.signal import lfilter, lfiltic\n"
             "u = np.loadtxt(sys.argv[1]); s = int(sys.argv[3]); n = len(u)\n"
             "w = np.pi * s / n; a0 = 1 + np.sin(w) / 0.6\n"
             "g = (1 - np.cos(w)) / 2 / a0\n"
             "b = [g, (1 - np.cos(w)) / a0, g]; a = [1, -2 * np.cos(w) / a0, (1 - np.sin(w) / 0.6) / a0]\n"
             "def one(v):\n"
             "    zi = lfiltic(b, a, [v[1], v[0]], [v[1], v[0]])\n"
             "    return np.concatenate([v[:2], lfilter(b, a, v[2:], zi=zi)[0]])\n"
             "r = (one(u) + one(u[::-1])[::-1]) / 2\n"
             "np.savetxt(sys.argv[2], r, fmt='%.17g')\n";
    }
    const std::string cmd =
        "/usr/bin/python3 " + script + " " + in + " " + out + " " + std::to_string(steepness) + " 2>&1";
    // A failed run returns an empty vector, which the caller's size check turns into the message
    // about scipy.
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<double> r;
    std::ifstream f(out);
    double v;
    while (f >> v) r.push_back(v);
    return r;
}

TEST_F(DisplayCurve, LowPassedLineArrayMatchesScipy)
{
    ASSERT_EQ(SetPoints(kX, kY), S_OK);
    ctl->put_SplineType(2);
    const std::vector<double> xs(kX.begin(), kX.end()), ys(kY.begin(), kY.end());
    for (LONG size : {1024, 300}) {
        for (LONG steepness : {32, 5}) {
            SCOPED_TRACE(std::to_string(size) + " samples, steepness " + std::to_string(steepness));
            ctl->put_LineArraySize(size);
            ctl->put_SplineSteepnes(steepness);
            std::vector<double> straight;
            for (LONG i = 0; i < size; ++i) straight.push_back(Interpolate(xs, ys, 22050.0 * i / size));
            const std::vector<double> ref = ScipyLowPassBothWays(straight, steepness);
            ASSERT_EQ(ref.size(), size_t(size)) << "scipy (python3-scipy) is needed";
            const std::vector<float> line = LineArray();
            ASSERT_EQ(line.size(), size_t(size));
            for (size_t i = 0; i < line.size(); ++i) ASSERT_NEAR(line[i], ref[i], 1e-4) << i;
        }
    }
}

TEST_F(DisplayCurve, PixelsConvertToValuesOverThePlot)
{
    ASSERT_EQ(Window()->CreateVirtualWindow(300, 200), S_OK);  // plot 260 x 180
    double v = 0;
    struct Case {
        bool log;
        INT px;
        double x;
        INT py;
        double y;
    };
    // Pixels run from 0 to size - 1, so 259 and 179 reach the far ends exactly and y counts
    // downwards. Linear pixel 100 gives x of about 8513.5. On a logarithmic axis the value is the
    // minimum plus a power of ten, so the first pixel of x is 1 and the bottom pixel of y is -19,
    // not the minimum itself.
    const Case cases[] = {
        {false, 0, 0, 0, 20},
        {false, 259, 22050, 179, -20},
        {false, 100, 100 * 22050.0 / 259, 100, 20 - 40.0 * 100 / 179},
        {true, 0, 1, 179, -20 + 1},
        {true, 259, 22050, 0, 20},
        {true, 100, std::pow(10.0, std::log10(22050.0) * 100 / 259), 100,
         std::pow(10.0, std::log10(40.0) * 79 / 179) - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + (c.log ? " log" : ""));
        ctl->put_ScaleXLogarithmic(c.log ? VARIANT_TRUE : VARIANT_FALSE);
        ctl->put_ScaleYLogarithmic(c.log ? VARIANT_TRUE : VARIANT_FALSE);
        ASSERT_EQ(ctl->MouseXToScaleX(c.px, &v), S_OK);
        EXPECT_NEAR(v, c.x, 1e-9 * 22050);
        ASSERT_EQ(ctl->MouseYToScaleY(c.py, &v), S_OK);
        EXPECT_NEAR(v, c.y, 1e-9 * 40);
    }
    EXPECT_EQ(ctl->MouseXToScaleX(0, nullptr), E_POINTER);
}

TEST_F(DisplayCurve, TinyPlotsAndLogarithmicAxesNearTheirMinimumStayFinite)
{
    // No window yet: no plot, and the conversions still give finite values.
    double v = -1;
    ASSERT_EQ(ctl->MouseXToScaleX(3, &v), S_OK);
    EXPECT_TRUE(std::isfinite(v));
    ASSERT_EQ(ctl->MouseYToScaleY(3, &v), S_OK);
    EXPECT_TRUE(std::isfinite(v));
    // The smallest plot: 2 x 2 without strips.
    ctl->put_ScaleXVisible(VARIANT_FALSE);
    ctl->put_ScaleYVisible(VARIANT_FALSE);
    ASSERT_EQ(Window()->CreateVirtualWindow(2, 2), S_OK);
    EXPECT_EQ(impl->Layout().PlotWidth(), 2);
    ASSERT_EQ(ctl->MouseXToScaleX(1, &v), S_OK);
    // Pixel 1 is the last of two, so dividing by size - 1 still works and gives the full range
    // end.
    EXPECT_EQ(v, 22050);
    ASSERT_EQ(ctl->MouseYToScaleY(1, &v), S_OK);
    EXPECT_EQ(v, -20);
    auto* w = static_cast<platform::ui::WindowVirtual*>(Window()->ControlWindow());
    ctl->put_ScaleXVisible(VARIANT_TRUE);
    ctl->put_ScaleYVisible(VARIANT_TRUE);
    // log10 of less than 1 above the minimum is negative: such values take the first pixel.
    static_cast<platform::ui::WindowVirtual*>(w)->SetSize(300, 200);
    ctl->put_ScaleXLogarithmic(VARIANT_TRUE);
    ctl->put_ScaleYLogarithmic(VARIANT_TRUE);
    const CurveLayout& l = impl->Layout();
    EXPECT_EQ(l.XToPixel(0.5), 0);
    EXPECT_EQ(l.XToPixel(0), 0);
    // This direction scales by the full width of 260, not 259, and cuts off the fraction: 179.58
    // becomes 179.
    EXPECT_EQ(l.XToPixel(1000), int(260 * std::log10(1000.0) / std::log10(22050.0)));
    // The lowest y maps to the plot height 180, one below the last pixel row, 179. The value 0
    // lies 20 above the minimum and lands on row 33.
    EXPECT_EQ(l.YToPixel(-19.5), 180);
    EXPECT_EQ(l.YToPixel(0), int(180 - 180 * std::log10(20.0) / std::log10(40.0)));
}

}  // namespace
