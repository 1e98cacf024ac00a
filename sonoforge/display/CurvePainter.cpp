/*
 * Draws the curve display onto an image in layers: background and scale strips, border, labels,
 * grid, curve and finally the control points, so later layers cover earlier ones. Positions come
 * from a CurveLayout that must already be made for the same control, and its plot pixels are
 * shifted by Left and Top before drawing. The label font is built on first use and kept between
 * paints until DiscardFont. Without a GUI application the labels are skipped and the rest is still
 * drawn.
 */
#include "sonoforge/display/CurvePainter.h"

#include "sonoforge/display/CurveLine.h"
#include "sonoforge/dsp/Spline.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char kScaleFontFamily[] = "SmallFont";
constexpr double kScaleFontPoints = 7;
constexpr double kCurvePenWidth = 1.5;
constexpr int kCharWidth = 10;
constexpr int kYLabelHeight = 15;
constexpr int kCaptionHeight = 10;
constexpr int kXCaptionIndent = 5;
constexpr uint32_t kShadeDark = 0xFF140000;
constexpr uint32_t kShadeLight = 0xFF100000;

// fromRgba keeps the top byte as alpha, which QColor's constructor from a QRgb would ignore.
QColor Argb(uint32_t c) { return QColor::fromRgba(c); }

// Text needs the font database of a GUI application.
bool CanDrawText() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// A y label: whole numbers when the step is at least 1, else 4 significant digits in at most 4
// characters.
std::string YLabel(double value, double step)
{
    // The step is rounded to hundredths before the test, so 0.996 counts as 1 and gets whole
    // numbers.
    if (std::round(step * 100) / 100 >= 1) return CurveLayout::RoundedText(value);
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    // Sign and decimal point count towards the four characters: -0.125 becomes -0.1.
    return std::string(text).substr(0, 4);
}

void Text(QPainter& p, double x, double y, double w, double h, const std::string& text)
{
    p.drawText(QRectF(x, y, w, h), Qt::AlignCenter, QString::fromStdString(text));
}

}  // namespace

CurvePainter::CurvePainter() = default;
CurvePainter::~CurvePainter() = default;

// The next DrawLabels then builds the font anew and checks again whether the preferred family is
// installed.
void CurvePainter::DiscardFont() { m_font.reset(); }

void CurvePainter::Paint(QImage& surface, const CurveLayout& layout, const CurveStyle& style, const MyList& points)
{
    QPainter p(&surface);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawBackground(p, layout, style);
    DrawBorder(p, layout, style);
    if (CanDrawText()) DrawLabels(p, layout, style);
    DrawGrid(p, layout, style);
    DrawCurve(p, layout, style, points);
    DrawPoints(p, layout, style, points);
}

void CurvePainter::DrawBackground(QPainter& p, const CurveLayout& l, const CurveStyle& s)
{
    p.fillRect(QRect(l.Left(), l.Top(), l.Width(), l.Height()), Argb(s.backColor));
    const QColor strip = Argb(s.scaleColor);
    // A strip the layout dropped has size 0 while its axis flag stays set, so the rectangle is
    // then empty and nothing is filled.
    if (l.Axes().xScaleVisible)
        p.fillRect(QRect(l.Left(), l.Top() + l.Height() - l.XStripHeight() + 1, l.Width(), l.XStripHeight()), strip);
    if (l.Axes().yScaleVisible)
        p.fillRect(QRect(l.Left() + l.Width() - l.YStripWidth() + 1, l.Top(), l.YStripWidth(), l.Height()), strip);
}

void CurvePainter::DrawBorder(QPainter& p, const CurveLayout& l, const CurveStyle& s)
{
    const int R = l.Left() + l.Width() - 1, B = l.Top() + l.Height() - 1, L = l.Left() + 1, T = l.Top() + 1;
    uint32_t rightBottom = 0, leftTop = 0;
    switch (s.borderStyle) {
    case 1: rightBottom = leftTop = s.borderColor; break;
    case 2:
        rightBottom = kShadeDark;
        leftTop = kShadeLight;
        break;
    case 3:
        rightBottom = kShadeLight;
        leftTop = kShadeDark;
        break;
    default: return;
    }
    p.setPen(QPen(Argb(rightBottom), 1));
    p.drawLine(R, T, R, B);
    p.drawLine(L, B, R, B);
    // Drawn after the right and bottom edges, so the shared top right and bottom left corners take
    // this colour when the two differ.
    p.setPen(QPen(Argb(leftTop), 1));
    p.drawLine(L, T, L, B);
    p.drawLine(L, T, R, T);
}

void CurvePainter::DrawLabels(QPainter& p, const CurveLayout& l, const CurveStyle& s)
{
    if (!m_font) {
        m_font = std::make_unique<QFont>();
        if (QFontDatabase::hasFamily(kScaleFontFamily)) {
            m_font->setFamily(kScaleFontFamily);
        } else {
            m_font->setStyleHint(QFont::SansSerif);
            m_font->setFamily(QStringLiteral("sans-serif"));
        }
        m_font->setPointSizeF(kScaleFontPoints);
    }
    p.setFont(*m_font);
    p.setPen(Argb(s.textColor));
    const CurveAxes& a = l.Axes();
    const double W = l.PlotWidth(), H = l.PlotHeight();

    const int nx = l.XDivisions();
    if (a.xScaleVisible && nx > 0) {
        const double range = a.xMax - a.xMin;
        const double top = l.Top() + l.Height() - l.XStripHeight();
        for (int d = 1; d <= nx; ++d) {
            const double value = a.xLogarithmic ? std::pow(10.0, std::log10(range) * (W * d / nx + l.Left()) / W)
                                                : a.xMin + range * d / nx;
            const std::string text = CurveLayout::RoundedText(value);
            // The box starts half a division before its grid line. With 400 plot pixels and 10
            // divisions of 0 to 22050, the label 2205 starts at 20, is 40 wide and so centres on
            // the line at 40.
            Text(p, (d - 0.5) * W / nx + l.Left(), top, kCharWidth * double(text.size()), l.XStripHeight(), text);
        }
    }
    if (a.xScaleVisible) {
        Text(p, l.Left() + kXCaptionIndent, l.Top() + l.Height() - l.XStripHeight(),
             kCharWidth * double(s.xCaption.size()), l.XStripHeight(), s.xCaption);
    }

    const int ny = l.YDivisions();
    if (a.yScaleVisible && ny > 0) {
        const double range = a.yMax - a.yMin;
        const double left = l.Left() + l.Width() - l.YStripWidth();
        for (int i = 1; i <= ny; ++i) {
            const double value = a.yLogarithmic ? std::pow(10.0, std::log10(range) * i / ny) : a.yMin + range * i / ny;
            // Labels count up from the bottom and hang below their division's line; yMin itself
            // gets none. For -20 to 20 on 200 pixels with 10 divisions, i = 1 writes -16 at 180.
            Text(p, left, l.Top() + H - i * H / ny, l.YStripWidth(), kYLabelHeight, YLabel(value, range / ny));
        }
    }
    if (a.yScaleVisible) {
        const double w = kCharWidth * double(s.yCaption.size());
        Text(p, l.Left() + l.Width() - w, l.Top(), w, kCaptionHeight, s.yCaption);
    }
}

void CurvePainter::DrawGrid(QPainter& p, const CurveLayout& l, const CurveStyle& s)
{
    p.setPen(QPen(Argb(s.gridColor), 1));
    const int W = l.PlotWidth(), H = l.PlotHeight();
    const int nx = l.XDivisions(), ny = l.YDivisions();
    if (s.gridXVisible) {
        for (int i = 1; i < nx; ++i) {
            const int x = l.Left() + i * W / nx;
            p.drawLine(x, l.Top(), x, l.Top() + H);
        }
    }
    if (s.gridYVisible) {
        for (int i = 1; i < ny; ++i) {
            const int y = l.Top() + i * H / ny;
            p.drawLine(l.Left(), y, l.Left() + W, y);
        }
    }
}

void CurvePainter::DrawCurve(QPainter& p, const CurveLayout& l, const CurveStyle& s, const MyList& points)
{
    const int W = l.PlotWidth(), H = l.PlotHeight();
    const size_t count = points.Count();
    if (count == 0) return;
    const double x0 = l.Left(), y0 = l.Top();
    QPolygonF line;
    const int32_t type = s.splineType;
    // Fewer than three points, or a type outside 1 to 5, falls back to straight segments between
    // the points.
    if (count < 3 || type < 1 || type > 5) {
        for (const MyList::Point& pt : points.Points()) line << QPointF(x0 + l.XToPixel(pt.x), y0 + l.YToPixel(pt.y));
    } else if (type == 1) {
        // Points become pixels before smoothing, so the joints are shaped on the screen grid,
        // unlike in LineSamples, which smooths axis values. A steepness under 2 returns no points,
        // and then no line is drawn.
        std::vector<curve::PointF> pixels;
        pixels.reserve(count);
        for (const MyList::Point& pt : points.Points())
            pixels.push_back({float(l.XToPixel(pt.x)), float(l.YToPixel(pt.y))});
        for (const curve::PointF& v : curve::SmoothedPolyline(pixels.data(), pixels.size(), s.splineSteepnes))
            line << QPointF(x0 + v.x, y0 + v.y);
    } else if (type == 2) {
        const int32_t n = s.lineArraySize;
        if (n > 0) {
            const std::vector<double> samples =
                curve::LineSamples(points.Points().data(), count, l.Axes().xMin, l.Axes().xMax, n, 2, s.splineSteepnes);
            // The n samples are stretched or thinned over the W columns, and since x stays below W
            // the index stays below n: 512 samples on 400 columns end at index 510. The 64-bit
            // product keeps large sizes from overflowing.
            for (int x = 0; x < W; ++x) line << QPointF(x0 + x, y0 + l.YToPixel(samples[size_t(int64_t(x) * n / W)]));
        }
    } else {
        std::vector<double> px, py;
        for (const MyList::Point& pt : points.Points()) {
            px.push_back(l.XToPixel(pt.x));
            py.push_back(l.YToPixel(pt.y));
        }
        // Types 3 to 5 reach CSpline as 2 to 4, and the spline is fitted through pixel positions,
        // so it can be evaluated directly at each column.
        CSpline spline(type - 1);
        spline.Build(px.data(), py.data(), int32_t(count));
        for (int x = 0; x < W; ++x)
            line << QPointF(x0 + x, y0 + PixelFrom(std::min<double>(spline.Value(double(x)), H)));
    }
    if (line.size() < 2) return;
    p.setPen(QPen(Argb(s.color), kCurvePenWidth));
    p.drawPolyline(line);
}

void CurvePainter::DrawPoints(QPainter& p, const CurveLayout& l, const CurveStyle& s, const MyList& points)
{
    const QColor c = Argb(s.pointColor);
    for (const MyList::Point& pt : points.Points()) {
        const int px = l.Left() + l.XToPixel(pt.x), py = l.Top() + l.YToPixel(pt.y);
        // Integer halving centres an odd-sized square on the point's pixel; an even-sized one
        // would reach one pixel further left and up.
        p.fillRect(QRect(px - kPointSquare / 2, py - kPointSquare / 2, kPointSquare, kPointSquare), c);
    }
}
