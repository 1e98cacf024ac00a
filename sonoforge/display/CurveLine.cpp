/*
 * Turns control points sorted by x into a smooth polyline or an evenly spaced row of samples.
 * LineSamples first reads the straight segments, then either filters that row or replaces it with
 * values read off the smoothed polyline; input too short for the chosen smoothing keeps the
 * straight values. The template bodies live here, so a further point type needs its own explicit
 * instantiation beside the existing ones.
 */
#include "sonoforge/display/CurveLine.h"

#include "sonoforge/display/MyList.h"

#include <cmath>

namespace curve {
namespace {

PointF Lerp(PointF a, PointF b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
PointF Mid(PointF a, PointF b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// One pass of the filter over u into y (same length, at least 2).
void LowPass(const std::vector<double>& u, std::vector<double>& y, double w)
{
    // Dividing by a makes the coefficients total 1, with a2 counted as negative, so a constant
    // line passes through unchanged.
    const double a = 1 + std::sin(w) / 0.6;
    const double g = (1 - std::cos(w)) / 2 / a;
    const double b1 = (1 - std::cos(w)) / a;
    const double a1 = 2 * std::cos(w) / a;
    const double a2 = (1 - std::sin(w) / 0.6) / a;
    y[0] = u[0];
    y[1] = u[1];
    for (size_t k = 2; k < u.size(); ++k)
        y[k] = g * u[k] + b1 * u[k - 1] + g * u[k - 2] + a1 * y[k - 1] - a2 * y[k - 2];
}

}  // namespace

template <class P>
std::vector<PointF> SmoothedPolyline(const P* points, size_t count, int32_t steepness)
{
    std::vector<PointF> line;
    // A steepness of 1 would make t divide by zero below.
    if (count < 3 || steepness < 2) return line;
    line.reserve((count - 2) * size_t(steepness) + 2);
    auto at = [&](size_t i) { return PointF{float(points[i].x), float(points[i].y)}; };
    line.push_back(at(0));
    for (size_t i = 1; i + 1 < count; ++i) {
        const PointF p = at(i);
        const PointF m1 = Mid(at(i - 1), p);
        const PointF m2 = Mid(p, at(i + 1));
        for (int32_t j = 0; j < steepness; ++j) {
            const float t = float(j) / float(steepness - 1);
            const PointF a = Lerp(m1, p, t), b = p, c = Lerp(p, m2, t);
            // Repeated interpolation evaluates the Bezier, which bends towards p without touching
            // it: m1 (0,0), p (2,4) and m2 (4,0) give (2,3) at t = 0.5. Each joint ends at the
            // midpoint where the next begins, so the line has no gaps.
            line.push_back(Lerp(Lerp(a, b, t), Lerp(b, c, t), t));
        }
    }
    line.push_back(at(count - 1));
    return line;
}

template std::vector<PointF> SmoothedPolyline(const MyList::Point*, size_t, int32_t);
template std::vector<PointF> SmoothedPolyline(const PointF*, size_t, int32_t);

void LowPassBothWays(std::vector<double>& samples, int32_t steepness)
{
    const size_t n = samples.size();
    if (n < 3) return;
    const double w = M_PI * steepness / double(n);
    std::vector<double> forward(n), reversed(samples.rbegin(), samples.rend()), backward(n);
    LowPass(samples, forward, w);
    LowPass(reversed, backward, w);
    // The backward pass ran over reversed samples, so sample k is its entry n - 1 - k. Averaging
    // the two lets their opposite lags offset each other.
    for (size_t k = 0; k < n; ++k) samples[k] = (forward[k] + backward[n - 1 - k]) / 2;
}

template <class P>
std::vector<double> LineSamples(const P* points, size_t count, double xMin, double xMax, int32_t size,
                                int32_t splineType, int32_t steepness)
{
    const size_t n = size > 0 ? size_t(size) : 0;
    std::vector<double> samples(n);
    const double range = xMax - xMin;
    for (size_t i = 0; i < n; ++i) samples[i] = StraightValue(points, count, xMin + range * double(i) / double(n));
    if (splineType == 2) {
        LowPassBothWays(samples, steepness);
    } else if (splineType == 1 && count > 2) {
        const std::vector<PointF> line = SmoothedPolyline(points, count, steepness);
        if (!line.empty()) {
            for (size_t i = 0; i < n; ++i)
                samples[i] = StraightValue(line.data(), line.size(), std::trunc(xMin + range * double(i) / double(n)));
        }
    }
    return samples;
}

template std::vector<double> LineSamples(const MyList::Point*, size_t, double, double, int32_t, int32_t, int32_t);

}  // namespace curve
