// Remez exchange design: against scipy.signal.remez, equiripple property, symmetry, degenerate bands.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testsupport/testsupport.h"
#include "sonoforge/dsp/FirDesign.h"

namespace {

// One band of constant gain: lo and hi are its edges in Hz, gain is linear rather than dB, and a
// weight of 10 asks for a tenth of the ripple of a band with weight 1.
struct BandSpec {
    double lo, hi, gain, weight;
};

struct DesignCase {
    const char* name;
    int taps;
    double rate;
    std::vector<BandSpec> bands;
};

// DesignFIR input: two points per band, a separator between bands.
void ToArrays(const std::vector<BandSpec>& bands, std::vector<float>& f, std::vector<float>& g, std::vector<float>& w)
{
    for (size_t i = 0; i < bands.size(); ++i) {
        // The separator has frequency -1 and comes only between bands, so n bands take 3n - 1
        // entries: lowpass50 becomes {0, 4000, -1, 5000, 22049}.
        if (i) {
            f.push_back(-1);
            g.push_back(0);
            w.push_back(0);
        }
        for (double x : {bands[i].lo, bands[i].hi}) {
            f.push_back(static_cast<float>(x));
            g.push_back(static_cast<float>(bands[i].gain));
            w.push_back(static_cast<float>(bands[i].weight));
        }
    }
}

std::vector<double> Design(const DesignCase& c, int32_t* result = nullptr, double* deviation = nullptr)
{
    std::vector<float> f, g, w;
    ToArrays(c.bands, f, g, w);
    FirDesign d(c.taps);
    DesignFIR(d, f.data(), g.data(), w.data(), static_cast<int32_t>(f.size()), c.rate);
    if (result) *result = d.m_Result;
    if (deviation) *deviation = d.m_Deviation;
    return std::vector<double>(d.m_Coefficients, d.m_Coefficients + c.taps);
}

// Sums the frequency response at f directly, h[k] turned by -2 pi f k / rate, so f need not lie on
// an FFT grid. The absolute value drops the sign, which makes the result in a stop band the size
// of the error itself.
double Magnitude(const std::vector<double>& h, double f, double rate)
{
    std::complex<double> sum = 0;
    for (size_t k = 0; k < h.size(); ++k) sum += h[k] * std::polar(1.0, -2 * M_PI * f * k / rate);
    return std::abs(sum);
}

// Runs scipy.signal.remez (Debian's interpreter) for every case; one line of taps per case.
std::vector<std::vector<double>> ScipyReference(const std::vector<DesignCase>& cases)
{
    const std::string dir = testsupport::TempDir();
    const std::string script = dir + "/remez_ref.py", input = dir + "/remez_in.txt", output = dir + "/remez_out.txt";
    {
        // The inner scope closes both files, and so flushes them, before Python reads them. Each
        // input line holds taps, rate and band count, then lo, hi, gain and weight per band, which
        // the script splits into the lists remez takes.
        std::ofstream s(script);
        s << "import sys\n"
             "from scipy.signal import remez\n"
             "out = open(sys.argv[2], 'w')\n"
             "for line in open(sys.argv[1]):\n"
             "    v = [float(t) for t in line.split()]\n"
             "    taps, rate, n = int(v[0]), v[1], int(v[2])\n"
             "    b = v[3:3 + 4 * n]\n"
             "    edges = [x for i in range(n) for x in (b[4 * i], b[4 * i + 1])]\n"
             "    h = remez(taps, edges, [b[4 * i + 2] for i in range(n)],\n"
             "              weight=[b[4 * i + 3] for i in range(n)], fs=rate, grid_density=64, maxiter=200)\n"
             "    out.write(' '.join(repr(float(x)) for x in h) + '\\n')\n";
        std::ofstream in(input);
        // 17 significant digits bring a double back unchanged from text; repr does the same for
        // the taps on the way back.
        in.precision(17);
        for (const DesignCase& c : cases) {
            in << c.taps << ' ' << c.rate << ' ' << c.bands.size();
            for (const BandSpec& b : c.bands) in << ' ' << b.lo << ' ' << b.hi << ' ' << b.gain << ' ' << b.weight;
            in << '\n';
        }
    }
    const std::string cmd = "/usr/bin/python3 " + script + " " + input + " " + output + " 2>&1";
    // A missing interpreter or scipy, or a failing design, gives a non-zero status. The empty list
    // then fails the size check in the calling test before it indexes any reference.
    if (std::system(cmd.c_str()) != 0) return {};
    std::vector<std::vector<double>> refs;
    std::ifstream out(output);
    std::string line;
    while (std::getline(out, line)) {
        std::istringstream ls(line);
        std::vector<double> h;
        double v;
        while (ls >> v) h.push_back(v);
        refs.push_back(h);
    }
    return refs;
}

const std::vector<DesignCase>& ReferenceCases()
{
    // Shared by the scipy, symmetry and equiripple tests. Both high passes have odd lengths,
    // because a symmetric filter of even length is zero at half the rate and could not reach gain
    // 1 there.
    static const std::vector<DesignCase> cases = {
        {"lowpass50", 50, 44100, {{0, 4000, 1, 1}, {5000, 22049, 0, 10}}},
        {"lowpass51", 51, 44100, {{0, 4000, 1, 1}, {5000, 22050, 0, 10}}},
        {"lowpass128", 128, 44100, {{0, 3000, 1, 1}, {3500, 22050, 0, 5}}},
        {"lowpass255", 255, 44100, {{0, 8000, 1, 1}, {8500, 22050, 0, 1}}},
        {"lowpass256", 256, 48000, {{0, 12000, 1, 1}, {12600, 24000, 0, 20}}},
        {"highpass101", 101, 44100, {{0, 2000, 0, 10}, {3000, 22050, 1, 1}}},
        {"highpass201", 201, 32000, {{0, 5000, 0, 1}, {5400, 16000, 1, 2}}},
        {"bandpass100", 100, 44100, {{0, 2000, 0, 1}, {3000, 8000, 1, 1}, {9000, 22050, 0, 1}}},
        {"bandpass151", 151, 44100, {{0, 500, 0, 3}, {1000, 4000, 1, 1}, {4500, 22050, 0, 3}}},
        {"multiband200",
         200,
         48000,
         {{0, 2000, 1, 1}, {2500, 6000, 0, 10}, {6500, 12000, 1, 1}, {12500, 24000, 0, 10}}},
        {"multiband255",
         255,
         48000,
         {{0, 1000, 0, 1}, {1500, 6000, 1, 1}, {7000, 12000, 0, 1}, {13000, 18000, 1, 1}, {19000, 24000, 0, 1}}},
        {"gains120", 120, 44100, {{0, 3000, 1, 1}, {4000, 9000, 0.5, 2}, {10000, 22050, 0, 4}}},
    };
    return cases;
}

TEST(FirDesignTest, MatchesScipyRemez)
{
    const std::vector<DesignCase>& cases = ReferenceCases();
    const std::vector<std::vector<double>> refs = ScipyReference(cases);
    ASSERT_EQ(refs.size(), cases.size()) << "scipy.signal.remez (python3-scipy) is needed";
    for (size_t c = 0; c < cases.size(); ++c) {
        const DesignCase& dc = cases[c];
        SCOPED_TRACE(dc.name);
        int32_t result = -1;
        const std::vector<double> h = Design(dc, &result);
        ASSERT_EQ(refs[c].size(), h.size());
        EXPECT_EQ(result, FirDesign::kConverged);
        for (const BandSpec& b : dc.bands) {
            const int points = 300;
            double peakOurs = 0, peakRef = 0;
            for (int i = 0; i <= points; ++i) {
                const double f = b.lo + (b.hi - b.lo) * i / points;
                const double ours = Magnitude(h, f, dc.rate), ref = Magnitude(refs[c], f, dc.rate);
                peakOurs = std::max(peakOurs, ours);
                peakRef = std::max(peakRef, ref);
                // 0.2 dB allows an amplitude ratio between about 0.977 and 1.023 at each point.
                if (b.gain > 0) {
                    ASSERT_LT(std::fabs(20 * std::log10(ours / ref)), 0.2) << "pass band at " << f << " Hz";
                }
            }
            // In a stop band the response passes through zeros, where a tiny shift between the
            // designs would make a pointwise dB difference huge. So only the peaks are compared,
            // to 1 dB or a ratio of about 1.12.
            if (b.gain == 0) {
                EXPECT_LT(std::fabs(20 * std::log10(peakOurs / peakRef)), 1.0) << "stop band " << b.lo;
            }
        }
    }
}

// Checks DesignLowPassFIR against a remez reference built with LowPassStopEdge: for 10000 Hz at
// 44100 the stop band runs from 11000 to 22049 with weight 5. Only the pass band is compared.
TEST(FirDesignTest, LowPassMatchesScipyRemez)
{
    struct Case {
        int taps;
        double pass, rate, weight;
    } cases[] = {{50, 10000, 44100, 5}, {80, 21000, 44100, 5}, {50, 4000, 16000, 2.5}, {80, 5000, 44100, 10}};
    std::vector<DesignCase> specs;
    for (const Case& c : cases)
        specs.push_back({"lowpass",
                         c.taps,
                         c.rate,
                         {{0, c.pass, 1, 1}, {LowPassStopEdge(c.pass, c.rate), c.rate / 2 - 1, 0, c.weight}}});
    const std::vector<std::vector<double>> refs = ScipyReference(specs);
    ASSERT_EQ(refs.size(), specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
        FirDesign d(cases[i].taps);
        DesignLowPassFIR(d, cases[i].pass, cases[i].rate, cases[i].weight);
        const std::vector<double> h(d.m_Coefficients, d.m_Coefficients + cases[i].taps);
        for (int k = 0; k <= 200; ++k) {
            const double f = cases[i].pass * k / 200;
            ASSERT_LT(std::fabs(20 * std::log10(Magnitude(h, f, cases[i].rate) / Magnitude(refs[i], f, cases[i].rate))),
                      0.2)
                << i << " at " << f;
        }
    }
}

// Equality has no tolerance, so mirrored taps must hold the very same value. With 51 taps, k = 0
// pairs with 50 and the middle tap, 25, with itself.
TEST(FirDesignTest, ImpulseResponsesAreExactlySymmetric)
{
    for (const DesignCase& c : ReferenceCases()) {
        const std::vector<double> h = Design(c);
        for (int k = 0; k < c.taps; ++k) ASSERT_EQ(h[k], h[c.taps - 1 - k]) << c.name << " k=" << k;
    }
}

// At the optimum the weighted error reaches the deviation and nowhere exceeds it.
TEST(FirDesignTest, EquirippleAtTheDeviation)
{
    for (const DesignCase& c : ReferenceCases()) {
        SCOPED_TRACE(c.name);
        int32_t result = -1;
        double deviation = 0;
        const std::vector<double> h = Design(c, &result, &deviation);
        ASSERT_EQ(result, FirDesign::kConverged);
        ASSERT_GT(deviation, 0);
        double worst = 0;
        for (const BandSpec& b : c.bands) {
            // 4001 points per band land close to the ripple peaks even with 256 taps; a coarse
            // grid could miss them and fail the lower bound.
            const int points = 4000;
            for (int i = 0; i <= points; ++i) {
                const double f = b.lo + (b.hi - b.lo) * i / points;
                // The weight puts all bands on one scale: in lowpass50 a stop band error of 0.001
                // with weight 10 counts like 0.01 in the pass band.
                worst = std::max(worst, b.weight * std::fabs(Magnitude(h, f, c.rate) - b.gain));
            }
        }
        EXPECT_LT(worst, deviation * 1.02);
        EXPECT_GT(worst, deviation * 0.98);
    }
}

// At half the rate the phase factors alternate between 1 and -1. Taps k and 63 - k are equal, but
// one index is even and the other odd, so each pair cancels and only rounding is left.
TEST(FirDesignTest, EvenLengthIsZeroAtHalfTheRate)
{
    const DesignCase c{"even", 64, 44100, {{0, 5000, 1, 1}, {6000, 22050, 0, 1}}};
    const std::vector<double> h = Design(c);
    EXPECT_LT(Magnitude(h, 22050, 44100), 1e-12);
}

// The same design as lowpass50 with the arrays written out by hand. The pass band has weight 1, so
// the error at 0 Hz may reach the deviation itself; the factor 1.0001 leaves room for rounding.
TEST(FirDesignTest, PartExampleLowPass)
{
    const float f[] = {0, 4000, -1, 5000, 22049};
    const float g[] = {1, 1, 0, 0, 0};
    const float w[] = {1, 1, 0, 10, 10};
    FirDesign d(50);
    DesignFIR(d, f, g, w, 5, 44100);
    for (int k = 0; k < 50; ++k) EXPECT_EQ(d.m_Coefficients[k], d.m_Coefficients[49 - k]);
    const std::vector<double> h(d.m_Coefficients, d.m_Coefficients + 50);
    EXPECT_NEAR(Magnitude(h, 0, 44100), 1.0, d.m_Deviation * 1.0001);
    EXPECT_EQ(d.m_Result, FirDesign::kConverged);
}

// A band of points with different gains follows the interpolated curve: linear for two points.
TEST(FirDesignTest, SlopedBandFollowsItsPoints)
{
    const float f[] = {0, 8000, -1, 9500, 22050};
    const float g[] = {1, 0.5f, 0, 0, 0};
    const float w[] = {1, 1, 0, 1, 1};
    FirDesign d(151);
    DesignFIR(d, f, g, w, 5, 44100);
    const std::vector<double> h(d.m_Coefficients, d.m_Coefficients + 151);
    for (int i = 0; i <= 100; ++i) {
        const double freq = 8000.0 * i / 100;
        const double desired = 1 - 0.5 * freq / 8000;
        ASSERT_NEAR(Magnitude(h, freq, 44100), desired, d.m_Deviation * 1.02) << freq;
    }
}

// Three unevenly spaced points: shape-preserving cubic (weighted harmonic mean slope inside).
TEST(FirDesignTest, ThreePointBandUsesShapePreservingCubic)
{
    const double x0 = 0, x1 = 2000, x2 = 8000, y0 = 1, y1 = 0.8, y2 = 0.2;
    // The expected curve is worked out independently: a slope per interval, a slope at each point,
    // then one cubic per interval. Here h1 = 2000, h2 = 6000 and both interval slopes are -0.0001.
    const double h1 = x1 - x0, h2 = x2 - x1, s1 = (y1 - y0) / h1, s2 = (y2 - y1) / h2;
    const double w1 = 2 * h1 + h2, w2 = h1 + 2 * h2;
    // The weights are w1 = 10000 and w2 = 14000. The harmonic mean divides by both slopes, so they
    // must be non-zero and of one sign; the result then lies between them.
    const double d1 = (w1 + w2) / (w1 / s1 + w2 / s2);
    // One-sided estimate for an end point from its own interval (ha, sa) and the next one (hb,
    // sb), so the last point passes them in reverse. A result whose sign differs from sa would
    // turn the curve the wrong way and is set to 0.
    auto endSlope = [](double ha, double sa, double hb, double sb) {
        double e = ((2 * ha + hb) * sa - ha * sb) / (ha + hb);
        if ((e < 0) != (sa < 0)) e = 0;
        return e;
    };
    const double d0 = endSlope(h1, s1, h2, s2), d2 = endSlope(h2, s2, h1, s1);
    // Cubic through ya and yb with slopes da and db. t runs from 0 to 1 over the interval, so the
    // slopes are multiplied by h to count per unit of t.
    auto hermite = [](double xa, double xb, double ya, double yb, double da, double db, double x) {
        const double h = xb - xa, t = (x - xa) / h;
        return (2 * t * t * t - 3 * t * t + 1) * ya + (t * t * t - 2 * t * t + t) * h * da +
               (-2 * t * t * t + 3 * t * t) * yb + (t * t * t - t * t) * h * db;
    };
    const float f[] = {0, 2000, 8000, -1, 9500, 22050};
    const float g[] = {1, 0.8f, 0.2f, 0, 0, 0};
    const float w[] = {1, 1, 1, 0, 1, 1};
    FirDesign d(201);
    DesignFIR(d, f, g, w, 6, 44100);
    const std::vector<double> h(d.m_Coefficients, d.m_Coefficients + 201);
    for (int i = 0; i <= 160; ++i) {
        const double x = 8000.0 * i / 160;
        const double desired = x <= x1 ? hermite(x0, x1, y0, y1, d0, d1, x) : hermite(x1, x2, y1, y2, d1, d2, x);
        ASSERT_NEAR(Magnitude(h, x, 44100), desired, d.m_Deviation * 1.02 + 1e-4) << x;
    }
}

TEST(FirDesignTest, LowPassStopEdges)
{
    // The first edge lies 1000 Hz up, a tenth of the pass edge; the second 315 Hz up, 0.3 of the
    // 1050 Hz left below half the rate. In the third case no room is left and the edge stays put.
    EXPECT_NEAR(LowPassStopEdge(10000, 44100), 11000, 1e-3);
    EXPECT_NEAR(LowPassStopEdge(21000, 44100), 21315, 1e-3);
    EXPECT_NEAR(LowPassStopEdge(4000, 8000), 4000 + 0 * 0.3, 1e-3);
}

TEST(FirDesignTest, LowPassIsTheTwoBandDesign)
{
    for (double pass : {10000.0, 21000.0}) {
        FirDesign a(50), b(50);
        DesignLowPassFIR(a, pass, 44100, 5);
        // The exact comparison below needs identical inputs, so the edge is narrowed to float and
        // the stop band ends at 22049, half the rate less 1.
        const float stop = static_cast<float>(LowPassStopEdge(pass, 44100));
        const float f[] = {0, static_cast<float>(pass), -1, stop, 22049};
        const float g[] = {1, 1, 0, 0, 0};
        const float w[] = {1, 1, 0, 5, 5};
        DesignFIR(b, f, g, w, 5, 44100);
        for (int k = 0; k < 50; ++k) ASSERT_EQ(a.m_Coefficients[k], b.m_Coefficients[k]) << pass << " " << k;
    }
}

// Malformed input must still give finite taps; neither convergence nor the shape of the response
// is checked. The cases include bands without points, a gain step from 1 to 0.5 at 3000 Hz and
// edges beyond half the rate.
TEST(FirDesignTest, DegenerateBandsGiveFiniteTaps)
{
    struct Case {
        const char* name;
        std::vector<float> f, g, w;
    } cases[] = {
        {"empty", {}, {}, {}},
        {"separators only", {-1, -1}, {0, 0}, {0, 0}},
        {"separators at the ends",
         {-1, 0, 5000, -1, -1, 8000, 22050, -1},
         {0, 1, 1, 0, 0, 0, 0, 0},
         {0, 1, 1, 0, 0, 1, 1, 0}},
        {"descending", {5000, 0, -1, 22050, 8000}, {1, 1, 0, 0, 0}, {1, 1, 0, 1, 1}},
        {"repeated frequency",
         {0, 3000, 3000, 5000, -1, 8000, 22050},
         {1, 1, 0.5f, 0.5f, 0, 0, 0},
         {1, 1, 1, 1, 0, 1, 1}},
        {"single points", {1000, -1, 9000}, {1, 0, 0}, {1, 0, 1}},
        {"above half the rate", {0, 30000, -1, 40000, 50000}, {1, 1, 0, 0, 0}, {1, 1, 0, 1, 1}},
        {"zero weight", {0, 4000, -1, 6000, 22050}, {1, 1, 0, 0, 0}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int taps : {10, 11, 50, 256}) {
            FirDesign d(taps);
            DesignFIR(d, c.f.data(), c.g.data(), c.w.data(), static_cast<int32_t>(c.f.size()), 44100);
            for (int k = 0; k < taps; ++k) ASSERT_TRUE(std::isfinite(d.m_Coefficients[k])) << c.name << " " << taps;
        }
    }
}

}  // namespace
