/*
 * Builds a curve from points and evaluates it, with straight segments as the fallback. The Build
 * forms collect the points as doubles and end in BuildPoints, which sorts, filters and merges them
 * into m_X and m_Y before it tries ALGLIB. Value uses the interpolant when there is one and
 * LinearValue otherwise. A build replaces the previous curve completely, and it returns true even
 * when no interpolant could be made.
 */
#include "sonoforge/dsp/Spline.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <libalglib/interpolation.h>

CSpline::CSpline(int32_t type) : m_Type(type) {}

// Defined here because unique_ptr needs the complete ALGLIB type to delete it, and the header only
// declares that type.
CSpline::~CSpline() = default;

bool CSpline::Build(const double* x, const double* y, int32_t n)
{
    std::vector<double> xs, ys;
    // A null x or y counts as no points.
    for (int32_t i = 0; i < n && x && y; ++i) {
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    BuildPoints(std::move(xs), std::move(ys));
    return true;
}

bool CSpline::BuildWithEnds(const double* x, const double* y, int32_t n, double xl, double xr, double ye)
{
    std::vector<double> xs, ys;
    for (int32_t i = 0; i < n && x && y; ++i) {
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    if (xs.empty()) {
        xs.push_back(xl);
        ys.push_back(ye);
        // Equal or reversed ends leave just the one point at xl.
        if (xr > xl) {
            xs.push_back(xr);
            ys.push_back(ye);
        }
    } else {
        const double lo = *std::min_element(xs.begin(), xs.end());
        const double hi = *std::max_element(xs.begin(), xs.end());
        if (xl < lo) {
            xs.insert(xs.begin(), xl);
            ys.insert(ys.begin(), ye);
        }
        if (xr > hi) {
            xs.push_back(xr);
            ys.push_back(ye);
        }
    }
    BuildPoints(std::move(xs), std::move(ys));
    return true;
}

bool CSpline::BuildWithEnds(const float* x, const float* y, int32_t n, float xl, float xr, float ye)
{
    std::vector<double> xs, ys;
    for (int32_t i = 0; i < n && x && y; ++i) {
        xs.push_back(x[i]);
        ys.push_back(y[i]);
    }
    return BuildWithEnds(xs.data(), ys.data(), static_cast<int32_t>(xs.size()), xl, xr, ye);
}

void CSpline::BuildPoints(std::vector<double> x, std::vector<double> y)
{
    m_pInterpolant.reset();
    m_X.clear();
    m_Y.clear();

    // Sort by x, drop points the library cannot take, merge points at one x.
    std::vector<size_t> order(x.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
    size_t merged = 0;
    for (size_t i : order) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        if (!m_X.empty() && x[i] == m_X.back()) {
            ++merged;
            // Running mean, with merged counting the points after the first: y values 1, 2 and 6
            // at one x give 1, then 1 + 1 / 2 = 1.5, then 1.5 + 4.5 / 3 = 3.
            m_Y.back() += (y[i] - m_Y.back()) / static_cast<double>(merged + 1);
            continue;
        }
        merged = 0;
        m_X.push_back(x[i]);
        m_Y.push_back(y[i]);
    }

    const int n = static_cast<int>(m_X.size());
    // Too few points or an unknown type leave the interpolant empty, so LinearValue answers; Akima
    // is tried only from five points up.
    if (n < 2 || m_Type < kLinear || m_Type > kAkima || (m_Type == kAkima && n < 5)) return;
    try {
        alglib::real_1d_array ax, ay;
        ax.setcontent(n, m_X.data());
        ay.setcontent(n, m_Y.data());
        auto curve = std::make_unique<alglib::spline1dinterpolant>();
        switch (m_Type) {
        case kLinear: alglib::spline1dbuildlinear(ax, ay, n, *curve); break;
        // The 2 selects a given second derivative as the end condition, here 0.
        case kNaturalCubic: alglib::spline1dbuildcubic(ax, ay, n, 2, 0.0, 2, 0.0, *curve); break;
        case kFlatHermite: {
            alglib::real_1d_array ad;
            ad.setlength(n);
            for (int i = 0; i < n; ++i) ad[i] = 0.0;
            alglib::spline1dbuildhermite(ax, ay, ad, n, *curve);
            break;
        }
        case kAkima: alglib::spline1dbuildakima(ax, ay, n, *curve); break;
        }
        // Stored only once the build has succeeded, so Value never meets a half-built curve.
        m_pInterpolant = std::move(curve);
    } catch (...) {
        m_pInterpolant.reset();  // straight segments through the points
    }
}

double CSpline::LinearValue(double x) const
{
    const size_t n = m_X.size();
    if (n == 0) return 0.0;
    if (n == 1) return m_Y[0];
    size_t i = std::upper_bound(m_X.begin(), m_X.end(), x) - m_X.begin();
    // The clamp keeps i on a segment's right end: with points at 0, 10 and 20, x = 25 gives 3,
    // clamped to 2, and the segment 10 .. 20 is extended. Merging left the x values distinct, so
    // the divisor is not 0.
    i = std::clamp<size_t>(i, 1, n - 1);
    const double x0 = m_X[i - 1], x1 = m_X[i];
    return m_Y[i - 1] + (m_Y[i] - m_Y[i - 1]) * (x - x0) / (x1 - x0);
}

double CSpline::Value(double x) const
{
    if (m_pInterpolant) {
        try {
            return alglib::spline1dcalc(*m_pInterpolant, x);
        } catch (...) {
        }
    }
    return LinearValue(x);
}

float CSpline::Value(float x) const { return static_cast<float>(Value(static_cast<double>(x))); }
