/*
 * Designs linear-phase FIR taps that keep the largest weighted error over given frequency bands
 * small, by Remez exchange. DesignFIR splits the point lists into bands, samples the wanted
 * response and weight on a dense grid, and lets Remez fit a cosine polynomial to it. That
 * polynomial is then sampled, turned into cosine coefficients and unfolded into symmetric taps.
 * Grid and polynomial work in x = cos(2 pi f), with f in cycles per sample. DesignLowPassFIR
 * builds a two-band request for the same path.
 */
#include "sonoforge/dsp/FirDesign.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kMaxIterations = 40;

struct BandPoint {
    double f;
    double gain;
    double weight;
};
using Band = std::vector<BandPoint>;

// Shape-preserving slopes of the piecewise cubic Hermite curve through (x[i], v[i]).
std::vector<double> HermiteSlopes(const std::vector<double>& x, const std::vector<double>& v)
{
    // x has to rise strictly, since its steps are divisors; SplitBands and ClampBand drop repeated
    // frequencies before the curve is built.
    const size_t n = x.size();
    std::vector<double> d(n, 0.0);
    if (n < 2) return d;
    std::vector<double> h(n - 1), s(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        h[i] = x[i + 1] - x[i];
        s[i] = (v[i + 1] - v[i]) / h[i];
    }
    if (n == 2) {
        d[0] = d[1] = s[0];
        return d;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
        const double s1 = s[i - 1], s2 = s[i];
        // A flat side or a turning point keeps slope 0, which stops the curve from overshooting
        // the given values.
        if (s1 == 0 || s2 == 0 || (s1 < 0) != (s2 < 0)) continue;
        const double h1 = h[i - 1], h2 = h[i];
        const double w1 = 2 * h1 + h2, w2 = h1 + 2 * h2;
        // This weighted harmonic mean leans towards the flatter side: equal steps with slopes 1
        // and 3 give 6 / (3 + 1) = 1.5, not 2.
        d[i] = (w1 + w2) / (w1 / s1 + w2 / s2);
    }
    // End slope from the end interval (h1, s1) and its neighbour (h2, s2).
    auto endSlope = [](double h1, double s1, double h2, double s2) {
        // A three-point estimate, zeroed if it runs against the end interval and capped at 3 * s1
        // where the neighbour turns, so the end interval stays monotone.
        double e = ((2 * h1 + h2) * s1 - h1 * s2) / (h1 + h2);
        if ((e < 0) != (s1 < 0) || s1 == 0) {
            e = 0;
        } else if ((s1 < 0) != (s2 < 0) && std::fabs(e) > std::fabs(3 * s1)) {
            e = 3 * s1;
        }
        return e;
    };
    d[0] = endSlope(h[0], s[0], h[1], s[1]);
    d[n - 1] = endSlope(h[n - 2], s[n - 2], h[n - 3], s[n - 3]);
    return d;
}

double HermiteValue(double x0, double x1, double v0, double v1, double d0, double d1, double x)
{
    const double h = x1 - x0;
    if (h <= 0) return v0;
    const double t = (x - x0) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * v0 + (t3 - 2 * t2 + t) * h * d0 + (-2 * t3 + 3 * t2) * v1 + (t3 - t2) * h * d1;
}

// Piecewise-linear warp of a band: slope 2 inside the edge zones, 1 between them.
struct Warp {
    double f0, f1, f2, f3;  // band start, end of lower zone, start of upper zone, band end
    // Even steps in w fall twice as densely in f inside the edge zones. With corners 0, 0.1, 0.3
    // and 0.4 the band spans w = 0 to 0.6, and w = 0.5 maps back to f = 0.35.
    double Forward(double f) const { return (f - f0) + (std::min(f, f1) - f0) + (std::max(f, f2) - f2); }
    double Inverse(double w) const
    {
        const double w1 = 2 * (f1 - f0);
        const double w2 = w1 + (f2 - f1);
        if (w <= w1) return f0 + w / 2;
        if (w <= w2) return f1 + (w - w1);
        return f2 + (w - w2) / 2;
    }
};

struct Grid {
    std::vector<double> x;  // cos(2 pi f)
    std::vector<double> des;  // desired response
    std::vector<double> wt;  // error weight
};

// Splits the arrays at the separators; points scaled to cycles per sample, sorted within each band,
// points at a repeated frequency dropped.
std::vector<Band> SplitBands(const float* freq, const float* gain, const float* weight, int32_t n, double rate)
{
    std::vector<Band> bands;
    Band current;
    auto flush = [&] {
        if (current.empty()) return;
        std::stable_sort(current.begin(), current.end(),
                         [](const BandPoint& a, const BandPoint& b) { return a.f < b.f; });
        Band unique;
        for (const BandPoint& p : current)
            if (unique.empty() || p.f > unique.back().f) unique.push_back(p);
        bands.push_back(std::move(unique));
        current.clear();
    };
    for (int32_t i = 0; i < n; ++i) {
        // A negative frequency or a NaN is a separator; its gain and weight are ignored.
        if (!(freq[i] >= 0)) {
            flush();
            continue;
        }
        current.push_back({freq[i] / rate, gain[i], weight[i]});
    }
    flush();
    return bands;
}

void ClampBand(Band& band, double hi)
{
    // Points beyond hi land on hi and the first of them stays, so a band that had points does not
    // become empty.
    for (BandPoint& p : band) p.f = std::clamp(p.f, 0.0, hi);
    Band unique;
    for (const BandPoint& p : band)
        if (unique.empty() || p.f > unique.back().f) unique.push_back(p);
    band.swap(unique);
}

Grid BuildGrid(std::vector<Band>& bands, int r, bool typeII)
{
    // This gives at least 16 grid steps per cosine coefficient; r = 40 yields L = 1000 and q = 25.
    const int L = std::max(16 * r, 1000);
    const int q = L / r;
    double total = 0;
    for (const Band& b : bands) total += b.back().f - b.front().f;
    const double D = total / L;
    // An even tap count forces a zero at half the rate, where the factor 2 cos(pi f) divided out
    // below vanishes, so the grid stops one step short of it.
    const double hi = typeII ? 0.5 - D : 0.5;
    for (Band& b : bands) ClampBand(b, hi);
    const double E = 1.5 * q * D;

    Grid g;
    std::vector<double> fs;
    // Bands are laid out in the order given, and Remez takes neighbouring indices for neighbouring
    // frequencies, so the caller has to list bands in rising order.
    for (const Band& b : bands) {
        std::vector<double> bx, bg, bw;
        for (const BandPoint& p : b) {
            bx.push_back(p.f);
            bg.push_back(p.gain);
            bw.push_back(p.weight);
        }
        const std::vector<double> dg = HermiteSlopes(bx, bg);
        const std::vector<double> dw = HermiteSlopes(bx, bw);
        auto addPoint = [&](double f, size_t seg) {
            double des = bg[seg], wt = bw[seg];
            if (bx.size() > 1) {
                des = HermiteValue(bx[seg], bx[seg + 1], bg[seg], bg[seg + 1], dg[seg], dg[seg + 1], f);
                wt = HermiteValue(bx[seg], bx[seg + 1], bw[seg], bw[seg + 1], dw[seg], dw[seg + 1], f);
            }
            if (typeII) {
                // The error wt * (Q * A - des) equals wt * Q * (A - des / Q), so fitting A to the
                // changed values fits the real response. DesignFIR puts the factor Q back when it
                // convolves with [1, 1].
                const double Q = 2 * std::cos(kPi * f);
                des /= Q;
                wt *= Q;
            }
            fs.push_back(f);
            g.des.push_back(des);
            g.wt.push_back(wt);
        };
        if (bx.size() == 1) {
            addPoint(bx[0], 0);
            continue;
        }
        const double lo = bx.front(), up = bx.back();
        const double half = (up - lo) / 2;
        // Band edges close to 0 or to half the rate get no dense zone, and the cap at half the
        // width keeps the two zones from crossing.
        const double zl = lo >= E ? std::min(E, half) : 0.0;
        const double zu = up <= 0.5 - E ? std::min(E, half) : 0.0;
        const Warp warp{lo, lo + zl, up - zu, up};
        addPoint(bx[0], 0);
        for (size_t seg = 0; seg + 1 < bx.size(); ++seg) {
            const double wa = warp.Forward(bx[seg]), wb = warp.Forward(bx[seg + 1]);
            const double dist = wb - wa;
            // A stretch of 10.5 * D gets count = 12, which adds eleven points, as its start is
            // already in the grid.
            const int count = D > 0 ? static_cast<int>(std::ceil(dist / D)) + 1 : 2;
            for (int i = 1; i < count; ++i) {
                // Taking the last point from the list itself keeps rounding from shifting a band
                // edge.
                const double f = i == count - 1 ? bx[seg + 1] : warp.Inverse(wa + dist * i / (count - 1));
                addPoint(f, seg);
            }
        }
    }
    g.x.resize(fs.size());
    for (size_t i = 0; i < fs.size(); ++i) g.x[i] = std::cos(2 * kPi * fs[i]);
    return g;
}

// Barycentric weights 1 / prod_{j != k} 2 (x[k] - x[j]), the product taken in interleaved passes.
void BarycentricWeights(const std::vector<double>& x, std::vector<double>& w)
{
    const int n = static_cast<int>(x.size());
    // Stepping by m mixes near and far nodes, which helps keep partial products from overflowing
    // or underflowing. For 41 nodes m = 5, so the order is 0, 5, ... 40, 1, 6 and so on.
    const int m = n / 10 + 1;
    w.resize(n);
    for (int k = 0; k < n; ++k) {
        double d = 1;
        for (int l = 0; l < m; ++l)
            for (int j = l; j < n; j += m)
                if (j != k) d *= 2 * (x[k] - x[j]);
        w[k] = 1 / d;
    }
}

// The polynomial through the nodes (x, y) in barycentric form; a common factor in the weights g
// cancels in Value.
struct Interpolant {
    std::vector<double> x, g, y;
    double Value(double at) const
    {
        double num = 0, den = 0;
        for (size_t k = 0; k < x.size(); ++k) {
            const double dx = at - x[k];
            // On a node the formula would divide by zero, and the value there is already known.
            if (dx == 0) return y[k];
            const double c = g[k] / dx;
            num += c * y[k];
            den += c;
        }
        return num / den;
    }
};

// Looks for the grid points where the weighted error of the best fit alternates in sign with equal
// size. Run repeats two steps: Interpolate fits a polynomial whose error is plus or minus delta at
// the points of m_Ext, and Exchange moves those points to larger errors. m_Ext holds rising grid
// indices. The grid is kept by reference and has to outlive the object.
class Remez {
public:
    Remez(const Grid& grid, int r) : m_Grid(grid), m_R(r) {}

    // Runs the exchange; false when no interpolant could be formed.
    bool Run(int32_t& result, double& deviation)
    {
        const int G = static_cast<int>(m_Grid.x.size());
        // A grid of fewer than r + 1 points lowers the degree of the fit.
        const int N = std::min(m_R + 1, G);
        if (N < 1) return false;
        m_Ext.resize(N);
        // The start is an even spread: 1001 grid points and N = 41 give 0, 25, 50 and so on up to
        // 1000.
        for (int k = 0; k < N; ++k)
            m_Ext[k] = static_cast<int>(std::lround(static_cast<double>(k) * (G - 1) / std::max(N - 1, 1)));
        m_FirstSign = -1;
        bool valid = false;
        double previous = 0;
        result = FirDesign::kIterationLimit;
        for (int iter = 0;; ++iter) {
            double delta;
            // A failure after the first round still makes Run return true: m_Current keeps the
            // last good fit and the taps are built from it, with kSingular as the result.
            if (!Interpolate(delta)) {
                result = FirDesign::kSingular;
                break;
            }
            valid = true;
            deviation = delta;
            if (iter == kMaxIterations) break;  // the last set, interpolated
            // In exact arithmetic delta does not fall from round to round, so a drop is taken as
            // rounding error and ends the search.
            if (iter > 0 && delta < previous) {
                result = FirDesign::kDeviationFell;
                break;
            }
            previous = delta;
            if (!Exchange(delta)) {
                result = FirDesign::kConverged;
                break;
            }
        }
        return valid;
    }

    const Interpolant& Current() const { return m_Current; }
    int ExtremalCount() const { return static_cast<int>(m_Ext.size()); }

private:
    int Sign(int k) const { return (k % 2 == 0) ? m_FirstSign : -m_FirstSign; }

    bool Interpolate(double& delta)
    {
        const int N = static_cast<int>(m_Ext.size());
        std::vector<double> x(N), g;
        for (int k = 0; k < N; ++k) x[k] = m_Grid.x[m_Ext[k]];
        BarycentricWeights(x, g);
        // N values fit a polynomial of degree N - 2 only if their g-weighted sum is zero; solving
        // that condition for delta gives num / den.
        double num = 0, den = 0;
        for (int k = 0; k < N; ++k) {
            const int l = m_Ext[k];
            num += g[k] * m_Grid.des[l];
            den += (Sign(k) < 0 ? g[k] : -g[k]) / m_Grid.wt[l];
        }
        // Coincident nodes, or a zero weight at a chosen point, show up here as infinities or NaN.
        if (den == 0 || !std::isfinite(den) || !std::isfinite(num)) return false;
        delta = num / den;
        if (!std::isfinite(delta)) return false;
        // Flipping delta and the signs together leaves the y values unchanged, and Exchange needs
        // a delta that is not negative.
        if (delta < 0) {
            delta = -delta;
            m_FirstSign = -m_FirstSign;
        }
        std::vector<double> y(N);
        for (int k = 0; k < N; ++k) {
            const int l = m_Ext[k];
            y[k] = m_Grid.des[l] + Sign(k) * delta / m_Grid.wt[l];
            if (!std::isfinite(y[k]) || !std::isfinite(g[k])) return false;
        }
        m_Current.x = std::move(x);
        m_Current.g = std::move(g);
        m_Current.y = std::move(y);
        return true;
    }

    // Moves the extremal set to the local maxima of the weighted error; false when nothing moved.
    bool Exchange(double delta)
    {
        const int G = static_cast<int>(m_Grid.x.size());
        const int N = static_cast<int>(m_Ext.size());
        m_Err.resize(G);
        for (int l = 0; l < G; ++l) m_Err[l] = m_Grid.wt[l] * (m_Current.Value(m_Grid.x[l]) - m_Grid.des[l]);

        int moved = 0;
        int klow = -1;
        double firstErr = delta, lastErr = delta;
        for (int k = 0; k < N; ++k) {
            // The search for point k stays strictly between the already updated point below and
            // the old one above, which keeps m_Ext rising and free of repeats.
            const int kup = k + 1 < N ? m_Ext[k + 1] : G;
            const double s = Sign(k);
            const int pos = m_Ext[k];
            // The fit puts s times the error at delta on pos, up to rounding, so a move has to
            // beat delta.
            double comp = delta;
            int best = -1;
            auto climbUp = [&](int l) {
                while (l < kup && s * m_Err[l] > comp) {
                    comp = s * m_Err[l];
                    best = l++;
                }
            };
            auto climbDown = [&](int l) {
                while (l > klow && s * m_Err[l] > comp) {
                    comp = s * m_Err[l];
                    best = l--;
                }
            };
            // A climb follows the error to the first local maximum; the downward side is tried
            // only if the upward one gains nothing.
            climbUp(pos + 1);
            if (best < 0) climbDown(pos - 1);
            // While no point has moved in this pass, the search also looks past the direct
            // neighbours, so that a small dip beside a point does not end the run early.
            if (best < 0 && moved == 0) {
                int l = pos - 2;
                while (l > klow && !(s * m_Err[l] > comp)) --l;
                if (l > klow) {
                    climbDown(l);
                } else {
                    l = pos + 2;
                    while (l < kup && !(s * m_Err[l] > comp)) ++l;
                    if (l < kup) climbUp(l);
                }
            }
            if (best >= 0) {
                m_Ext[k] = best;
                ++moved;
            }
            klow = m_Ext[k];
            if (k == 0) firstErr = comp;
            if (k == N - 1) lastErr = comp;
        }

        // A new extremum beyond either end of the set.
        int lower = -1, upper = -1;
        double lowerErr = 0;
        {
            // Taking in a point below drops the last one, so the newcomer has to beat lastErr and
            // oppose the first point's sign. The small margin ignores gains of rounding size.
            const double s = -Sign(0);
            double threshold = 1.00001 * lastErr;
            for (int l = 0; l < m_Ext[0]; ++l) {
                if (s * m_Err[l] > threshold) {
                    threshold = s * m_Err[l];
                    lower = l;
                }
            }
            if (lower >= 0) lowerErr = threshold;
        }
        {
            const double s = -Sign(N - 1);
            // Taking in a point above drops the first one, so it has to beat that error and also a
            // candidate found below.
            double threshold = 1.00001 * std::max(firstErr, lower >= 0 ? lowerErr : firstErr);
            for (int l = G - 1; l > m_Ext[N - 1]; --l) {
                if (s * m_Err[l] > threshold) {
                    threshold = s * m_Err[l];
                    upper = l;
                }
            }
        }
        // The set shifts by one place, so flipping the first sign keeps the signs of the remaining
        // points: from - + -, a new + on top leaves + - +.
        if (upper >= 0) {
            m_Ext.erase(m_Ext.begin());
            m_Ext.push_back(upper);
            m_FirstSign = -m_FirstSign;
        } else if (lower >= 0) {
            m_Ext.pop_back();
            m_Ext.insert(m_Ext.begin(), lower);
            m_FirstSign = -m_FirstSign;
        }
        return moved > 0 || upper >= 0 || lower >= 0;
    }

    const Grid& m_Grid;
    const int m_R;
    std::vector<int> m_Ext;
    int m_FirstSign = -1;
    Interpolant m_Current;
    std::vector<double> m_Err;
};

// Chebyshev series in u = (x - c0) / c1 re-expanded as a series in x.
std::vector<double> ReExpand(const std::vector<double>& a, double c0, double c1)
{
    const size_t r = a.size();
    std::vector<double> b(r, 0.0), prev(r + 1, 0.0), cur(r + 1, 0.0), next(r + 1, 0.0);
    // T_0 = 1 and T_1 = (x - c0) / c1 start the recurrence, so c1 must not be 0. For a = {0, 1}
    // and c0 = c1 = 0.5, u is 2x - 1 and the result is {-1, 2}.
    prev[0] = 1;
    b[0] = a[0];
    if (r < 2) return b;
    cur[0] = -c0 / c1;
    cur[1] = 1 / c1;
    for (size_t m = 0; m < r; ++m) b[m] += a[1] * cur[m];
    for (size_t j = 2; j < r; ++j) {
        // next = 2 u cur - prev, with x T_0 = T_1 and x T_m = (T_{m+1} + T_{m-1}) / 2.
        std::fill(next.begin(), next.end(), 0.0);
        for (size_t m = 0; m < j; ++m) {
            if (cur[m] == 0) continue;
            if (m == 0) {
                next[1] += cur[0];
            } else {
                next[m + 1] += cur[m] / 2;
                next[m - 1] += cur[m] / 2;
            }
        }
        for (size_t m = 0; m <= j; ++m) next[m] = 2 * (next[m] - c0 * cur[m]) / c1 - prev[m];
        for (size_t m = 0; m <= j && m < r; ++m) b[m] += a[j] * next[m];
        prev.swap(cur);
        cur.swap(next);
    }
    return b;
}

}  // namespace

FirDesign::FirDesign(int32_t tapCount)
    : m_TapCount(std::max<int32_t>(tapCount, 0)), m_Coefficients(new double[static_cast<size_t>(m_TapCount) + 10]())
{
}

FirDesign::~FirDesign() { delete[] m_Coefficients; }

void DesignFIR(FirDesign& design, const float* frequencies, const float* gains, const float* weights, int32_t n,
               double sampleRate)
{
    const int32_t T = design.m_TapCount;
    double* h = design.m_Coefficients;
    // These defaults come before the checks, so an early return leaves zero taps, zero deviation
    // and kSingular.
    std::fill(h, h + T, 0.0);
    design.m_Result = FirDesign::kSingular;
    design.m_Deviation = 0;
    if (T < 1 || n < 1 || !(sampleRate > 0) || !frequencies || !gains || !weights) return;

    const bool typeII = T % 2 == 0;
    // The symmetric taps are described by r cosine coefficients: 40 for T = 80 and 41 for T = 81.
    const int r = typeII ? T / 2 : (T + 1) / 2;
    std::vector<Band> bands = SplitBands(frequencies, gains, weights, n, sampleRate);
    if (bands.empty()) return;
    const Grid grid = BuildGrid(bands, r, typeII);
    if (grid.x.empty()) return;

    Remez remez(grid, r);
    int32_t result = FirDesign::kSingular;
    double deviation = 0;
    if (!remez.Run(result, deviation)) return;
    const Interpolant& A = remez.Current();

    // Cosine coefficients from r samples of the approximation over the grid's x range.
    double e = *std::min_element(grid.x.begin(), grid.x.end());
    double d = *std::max_element(grid.x.begin(), grid.x.end());
    const bool full = d - e > 1.99999;
    if (full) {
        e = -1;
        d = 1;
    }
    const double c1 = (d - e) / 2, c0 = (d + e) / 2;
    // An even sequence of odd length 2r - 1 is fixed by r samples, hence the factor 2 on
    // samples[k] for k > 0 below. A constant response of 1 gives sum = M and a[0] = 1.
    const int M = 2 * r - 1;
    std::vector<double> samples(r);
    for (int j = 0; j < r; ++j) {
        const double xt = c0 + c1 * std::cos(2 * kPi * j / M);
        double value = 0;
        bool atNode = false;
        for (size_t k = 0; k < A.x.size(); ++k) {
            // Very close to a node the barycentric quotient loses precision, so the node's own
            // value is used.
            if (std::fabs(xt - A.x[k]) < 1e-6) {
                value = A.y[k];
                atNode = true;
                break;
            }
        }
        samples[j] = atNode ? value : A.Value(xt);
    }
    std::vector<double> a(r);
    for (int j = 0; j < r; ++j) {
        double sum = samples[0];
        for (int k = 1; k < r; ++k) sum += 2 * samples[k] * std::cos(2 * kPi * static_cast<double>(j) * k / M);
        a[j] = (j == 0 ? sum : 2 * sum) / M;
    }
    const int nonzero = remez.ExtremalCount() - 1;  // the approximation has degree N - 2
    // With the usual N = r + 1 this clears nothing; on a smaller grid it removes rounding residue
    // above the degree of the fit.
    for (int j = std::max(nonzero, 0); j < r; ++j) a[j] = 0;
    if (!full && c1 > 0) a = ReExpand(a, c0, c1);

    // Impulse response: symmetric cosine expansion (for even T of length T - 1, convolved with [1, 1]).
    const int len = typeII ? T - 1 : T;
    const int mid = (len - 1) / 2;
    std::vector<double> g(len, 0.0);
    g[mid] = a[0];
    for (int k = 1; k <= mid && k < r; ++k) g[mid - k] = g[mid + k] = a[k] / 2;
    if (typeII) {
        // [1, 1] has the amplitude response 2 cos(pi f), which undoes the division in BuildGrid;
        // for T = 80 it turns 79 values into 80 taps.
        for (int i = 0; i < T; ++i) h[i] = (i < len ? g[i] : 0.0) + (i > 0 ? g[i - 1] : 0.0);
    } else {
        std::copy(g.begin(), g.end(), h);
    }
    // Rounding can leave mirrored taps slightly apart; their mean makes the symmetry, and with it
    // the linear phase, exact.
    for (int k = 0; k < T / 2; ++k) {
        const double mean = (h[k] + h[T - 1 - k]) / 2;
        h[k] = h[T - 1 - k] = mean;
    }
    for (int k = 0; k < T; ++k) {
        if (!std::isfinite(h[k])) {
            std::fill(h, h + T, 0.0);
            design.m_Result = FirDesign::kSingular;
            return;
        }
    }
    design.m_Result = result;
    design.m_Deviation = deviation;
}

// The stop edge lies 10 percent above the pass edge, or 30 percent of the way to half the rate if
// that would pass top. At 44100 Hz a pass edge of 8000 gives about 8800, and 21000 gives about
// 21315.
double LowPassStopEdge(double passEdge, double sampleRate)
{
    const double f11 = static_cast<double>(1.1f);
    const double f03 = static_cast<double>(0.3f);
    const double top = sampleRate / 2 - 1;
    if (top < f11 * passEdge) return passEdge + (sampleRate / 2 - passEdge) * f03;
    return f11 * passEdge;
}

void DesignLowPassFIR(FirDesign& design, double passEdge, double sampleRate, double stopWeight)
{
    const float stop = static_cast<float>(LowPassStopEdge(passEdge, sampleRate));
    const float top = static_cast<float>(sampleRate / 2 - 1);
    const float p = static_cast<float>(passEdge);
    const float w = static_cast<float>(stopWeight);
    // The -1 separates the pass band from the stop band, and the gap between p and stop is left
    // unconstrained.
    const float freq[5] = {0.0f, p, -1.0f, stop, top};
    const float gain[5] = {1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // The weights set the ratio of the errors: with w = 10 the peak error allowed in the stop band
    // is a tenth of that in the pass band.
    const float weight[5] = {1.0f, 1.0f, 0.0f, w, w};
    DesignFIR(design, freq, gain, weight, 5, sampleRate);
}
