/*
 * Splits the control's rectangle into a plot and two scale strips, chooses how many divisions each
 * axis gets, and converts between axis values and plot pixels. Make stores the axes and sizes that
 * the conversions read, so it has to run first, and again whenever the rectangle or the axes
 * change. Y pixels grow downwards, which is why the y formulas measure from the maximum.
 */
#include "sonoforge/display/CurveLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kXStripHeight = 20;
constexpr int kCharWidth = 10;
constexpr int kYCellHeight = 20;
constexpr double kPixelLimit = 1 << 24;

int TextLength(double v) { return int(CurveLayout::RoundedText(v).size()); }

// Whole number of a finite double within int (NaN and beyond-range values are held at the ends).
int WholeCount(double v)
{
    if (!(v > 0)) return 0;
    return v >= 1e9 ? 1000000000 : int(v);
}

}  // namespace

int PixelFrom(double v)
{
    // NaN would pass through clamp, and converting it to int is undefined, so it is caught first.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -kPixelLimit, kPixelLimit));
}

std::string CurveLayout::RoundedText(double v)
{
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::floor(v + 0.5) + 0.0);
    return text;
}

void CurveLayout::Make(int left, int top, int width, int height, const CurveAxes& axes)
{
    m_axes = axes;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    m_W = m_H = m_xStrip = m_yStrip = m_xDivisions = m_yDivisions = 0;
    if (width < 2 || height < 2) return;

    m_xStrip = axes.xScaleVisible ? kXStripHeight : 0;
    m_yStrip = axes.yScaleVisible ? kCharWidth * (TextLength(axes.yMax) + 2) : 0;
    m_H = height - m_xStrip;
    if (m_H < m_xStrip) {
        m_xStrip = 0;
        m_H = height;
    }
    m_W = width - m_yStrip;
    if (m_W < m_yStrip) {
        m_yStrip = 0;
        m_W = width;
    }

    const double xRange = axes.xMax - axes.xMin;
    const int cell = kCharWidth * (TextLength(axes.xMax) + 1) * 2 / 3;
    int n = cell > 0 ? m_W / cell : 0;
    if (n > 0) {
        // The step is cut down to a multiple of 5, or becomes 1 if that gives 0, and the count is
        // then recomputed. A range of 0 to 100 on 300 pixels has 26-pixel cells, so n = 11, the
        // step 9 drops to 5 and n becomes 20.
        double step = 5 * std::trunc(std::trunc(xRange / n + 0.5) / 5);
        if (!(step >= 1)) step = 1;
        n = WholeCount(xRange / step + 0.5);
    }
    m_xDivisions = std::min(n, m_W);

    const double yRange = axes.yMax - axes.yMin;
    n = m_H / kYCellHeight;
    if (n > 0) {
        if (n > yRange) n = WholeCount(yRange + 0.5);
        if (n > 0) {
            double step = std::trunc(yRange / n + 0.5);
            if (!(step >= 1)) step = 1;
            // An odd count drops to the even one below, so a division falls on the middle of the
            // range: range 15 on 100 pixels gives n = 5, step 3, then 4 divisions.
            n = 2 * (WholeCount(yRange / step + 0.5) / 2);
        }
    }
    m_yDivisions = std::min(n, m_H);
}

double CurveLayout::XToPixelExact(double x) const
{
    const double range = m_axes.xMax - m_axes.xMin;
    if (!XIsLogarithmic()) return m_W * (x - m_axes.xMin) / range;
    if (x <= m_axes.xMin) return 0;
    if (x > m_axes.xMax) return m_W;
    return std::max(0.0, m_W * std::log10(x - m_axes.xMin) / std::log10(range));
}

int CurveLayout::XToPixel(double x) const { return PixelFrom(XToPixelExact(x)); }

int CurveLayout::YToPixel(double y) const
{
    const double range = m_axes.yMax - m_axes.yMin;
    if (!YIsLogarithmic()) return PixelFrom(m_H * (m_axes.yMax - y) / range + 0.5);
    if (y <= m_axes.yMin) return m_H;
    if (y > m_axes.yMax) return 0;
    return std::min(m_H, PixelFrom(m_H - m_H * std::log10(y - m_axes.yMin) / std::log10(range)));
}

double CurveLayout::PixelToX(int px) const
{
    const double range = m_axes.xMax - m_axes.xMin;
    // Pixel W - 1 yields xMax here, whereas XToPixel scales by W and puts xMax at W, so a round
    // trip can shift slightly.
    const double span = std::max(m_W - 1, 1);
    if (!XIsLogarithmic()) return m_axes.xMin + px * range / span;
    return std::pow(10.0, std::log10(range) * px / span) + m_axes.xMin;
}

double CurveLayout::PixelToY(int py) const
{
    const double range = m_axes.yMax - m_axes.yMin;
    const double span = std::max(m_H - 1, 1);
    if (!YIsLogarithmic()) return m_axes.yMax - range * py / span;
    return std::pow(10.0, std::log10(range) * (span - py) / span) + m_axes.yMin;
}
