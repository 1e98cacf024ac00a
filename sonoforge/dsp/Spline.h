// A smooth curve through (x, y) points, built and evaluated by ALGLIB's one-dimensional splines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace alglib {
class spline1dinterpolant;
}

class CSpline {
public:
    enum : int32_t {
        kLinear = 1,
        kNaturalCubic = 2,  // second derivative 0 at both ends
        kFlatHermite = 3,  // cubic Hermite, slope 0 at every point
        kAkima = 4,
    };

    explicit CSpline(int32_t type);
    virtual ~CSpline();
    CSpline(const CSpline&) = delete;
    CSpline& operator=(const CSpline&) = delete;

    // Builds the curve through n points. Points at one x are merged (their mean y); points the
    // library cannot take give straight segments (a constant for one point). Never throws.
    bool Build(const double* x, const double* y, int32_t n);
    // As Build, with (xl, ye) put in front when xl lies left of every point and (xr, ye) behind when
    // xr lies right of every point (both ends, once each, when there are no points).
    bool BuildWithEnds(const double* x, const double* y, int32_t n, double xl, double xr, double ye);
    bool BuildWithEnds(const float* x, const float* y, int32_t n, float xl, float xr, float ye);

    // The curve's value at x; outside the points the end segments continue. 0 before any build.
    double Value(double x) const;
    float Value(float x) const;

    int32_t Type() const { return m_Type; }

private:
    void BuildPoints(std::vector<double> x, std::vector<double> y);
    double LinearValue(double x) const;

    int32_t m_Type;
    std::unique_ptr<alglib::spline1dinterpolant> m_pInterpolant;
    std::vector<double> m_X;  // the points built, ascending, for the straight-segment fallback
    std::vector<double> m_Y;
};
