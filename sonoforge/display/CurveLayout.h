// Where the curve display puts its parts, and how values map to plot pixels. The plot fills the
// control's rectangle less the x-scale strip below it (20 pixels) and the y-scale strip at its
// right (10 pixels per character of the rounded y maximum, plus 2); a strip that would be larger
// than what remains is dropped. Pixel coordinates count from the plot's top left.
#pragma once

#include <string>

struct CurveAxes {
    double xMin = 0;
    double xMax = 22050;
    double yMin = -20;
    double yMax = 20;
    bool xLogarithmic = false;
    bool yLogarithmic = false;
    bool xScaleVisible = true;
    bool yScaleVisible = true;
};

class CurveLayout {
public:
    // Lays out the rectangle; one under 2 x 2 pixels leaves the layout empty (plot 0 x 0).
    void Make(int left, int top, int width, int height, const CurveAxes& axes);

    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }  // the control's rectangle
    int Height() const { return m_height; }
    int PlotWidth() const { return m_W; }
    int PlotHeight() const { return m_H; }
    int XStripHeight() const { return m_xStrip; }
    int YStripWidth() const { return m_yStrip; }
    int XDivisions() const { return m_xDivisions; }
    int YDivisions() const { return m_yDivisions; }
    const CurveAxes& Axes() const { return m_axes; }

    // Value to plot pixel. A logarithmic axis (over a range above 1) measures log10(v - min)
    // against log10(max - min); values less than 1 above the minimum map to the first pixel.
    double XToPixelExact(double x) const;
    int XToPixel(double x) const;
    int YToPixel(double y) const;
    // Plot pixel to value, the inverse over W - 1 and H - 1 pixels (1 for a plot 1 pixel wide or high).
    double PixelToX(int px) const;
    double PixelToY(int py) const;

    // A value rounded to the nearest whole number, as decimal text.
    static std::string RoundedText(double v);

private:
    bool XIsLogarithmic() const { return m_axes.xLogarithmic && m_axes.xMax - m_axes.xMin > 1; }
    bool YIsLogarithmic() const { return m_axes.yLogarithmic && m_axes.yMax - m_axes.yMin > 1; }

    CurveAxes m_axes;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;
    int m_height = 0;
    int m_W = 0;
    int m_H = 0;
    int m_xStrip = 0;
    int m_yStrip = 0;
    int m_xDivisions = 0;
    int m_yDivisions = 0;
};

// A coordinate truncated towards zero and held within what a painter can take (NaN becomes 0).
int PixelFrom(double v);
