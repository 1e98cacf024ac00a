// The curve of the display through its control points, in the shapes it draws and samples:
// straight segments, the smoothed polyline of quadratic-looking Bezier joints (single precision),
// and the forward-and-backward low-pass of a sampled line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace curve {

struct PointF {
    float x;
    float y;
};

// The straight-segment value at x through points sorted by x: the line through the last point
// at or left of x and the first point at or right of x (the nearer end's y beyond the points).
template <class P>
double StraightValue(const P* points, size_t count, double x)
{
    if (count == 0) return 0;
    size_t i = 0;
    while (i < count && double(points[i].x) < x) ++i;  // first with x_i >= x
    if (i == count) return points[count - 1].y;
    size_t j = count - 1;
    while (j > 0 && double(points[j].x) > x) --j;  // last with x_j <= x
    if (double(points[j].x) > x) return points[0].y;  // x lies left of every point
    const double xi = points[i].x, yi = points[i].y, xj = points[j].x, yj = points[j].y;
    if (xi == xj) return yj;
    return (x * (yi - yj) + xi * yj - xj * yi) / (xi - xj);
}

// The smoothed polyline: for every inner point P, `steepness` samples (t = j / (steepness - 1))
// of the cubic Bezier from the midpoint before P through P, P to the midpoint after P, between
// the first and the last point. Empty for fewer than 3 points or a steepness under 2.
template <class P>
std::vector<PointF> SmoothedPolyline(const P* points, size_t count, int32_t steepness);

// Second-order low-pass (w = pi * steepness / n, Q 0.3) run forwards and backwards over the n
// samples, each pass started from its first two samples; the samples become the passes' mean.
void LowPassBothWays(std::vector<double>& samples, int32_t steepness);

// `size` samples of the curve at x = xMin + (xMax - xMin) * i / size: straight segments, low-passed
// for curve type 2, or read off the smoothed polyline (at whole x) for type 1 with more than 2
// points. Throws std::bad_alloc.
template <class P>
std::vector<double> LineSamples(const P* points, size_t count, double xMin, double xMax, int32_t size,
                                int32_t splineType, int32_t steepness);

}  // namespace curve
