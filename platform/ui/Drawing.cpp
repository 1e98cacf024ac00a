/*
 * Converts OLE and system colours, builds pens, and draws rectangles, lines and splines. When a
 * painter's device is a QImage, FillRect and horizontal or vertical DrawAxisLine calls go past the
 * painter to FillPixels, which blends premultiplied pixels itself; other cases are drawn by
 * QPainter. On that direct path coordinates are image pixels: the painter's transform and clip are
 * not consulted.
 */
#include "platform/ui/Drawing.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace platform::ui {
namespace {

COLORREF FromQColor(const QColor& c) { return COLORREF(c.red()) | COLORREF(c.green()) << 8 | COLORREF(c.blue()) << 16; }

struct SystemColor {
    int index;
    QPalette::ColorRole role;
    COLORREF fallback;  // 0x00BBGGRR
};

// Also the list of indexes OleTranslateColor accepts. Fallbacks are in COLORREF order: 0xD77800 is
// blue 0xD7, green 0x78, red 0.
constexpr SystemColor kSystemColors[] = {
    {COLOR_WINDOW, QPalette::Base, 0xFFFFFF},
    {COLOR_WINDOWTEXT, QPalette::Text, 0x000000},
    {COLOR_HIGHLIGHT, QPalette::Highlight, 0xD77800},
    {COLOR_HIGHLIGHTTEXT, QPalette::HighlightedText, 0xFFFFFF},
    {COLOR_BTNFACE, QPalette::Button, 0xF0F0F0},
    {COLOR_BTNSHADOW, QPalette::Dark, 0xA0A0A0},
    {COLOR_GRAYTEXT, QPalette::PlaceholderText, 0x6D6D6D},
    {COLOR_BTNTEXT, QPalette::ButtonText, 0x000000},
    {COLOR_BTNHIGHLIGHT, QPalette::Light, 0xFFFFFF},
};

const SystemColor* FindSystemColor(int index)
{
    for (const auto& c : kSystemColors)
        if (c.index == index) return &c;
    return nullptr;
}

}  // namespace

COLORREF GetSysColor(int index)
{
    const SystemColor* c = FindSystemColor(index);
    // An unknown index yields 0, the same value as black, so OleTranslateColor looks the index up
    // before calling here.
    if (!c) return 0;
    // The cast is null both without an application and with a plain QCoreApplication, neither of
    // which has a palette.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return c->fallback;
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, c->role));
}

HRESULT OleTranslateColor(OLE_COLOR color, void*, COLORREF* out)
{
    if (!out) return E_POINTER;
    // The high byte selects the form: 0x000000FF is plain red, 0x80000005 is system index 5
    // (COLOR_WINDOW). On failure *out is left untouched.
    const unsigned kind = color >> 24;
    if (kind == 0) {
        *out = color & 0xFFFFFF;
        return S_OK;
    }
    if (kind == 0x80 && FindSystemColor(int(color & 0xFFFF))) {
        *out = GetSysColor(int(color & 0xFFFF));
        return S_OK;
    }
    return E_INVALIDARG;
}

QPen SolidPen(QRgb argb)
{
    QPen pen(QColor::fromRgba(argb));
    pen.setWidth(1);
    // Cosmetic: drawn one pixel wide by the fast line rasterizer, dashes counted in pixels.
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QPen DashedPen(QRgb argb, qreal dash, qreal gap)
{
    QPen pen = SolidPen(argb);
    // Square caps would lengthen each dash by half a pixel at both ends, so a 1-on, 1-off pattern
    // would close up into a solid line.
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({dash, gap});
    return pen;
}

namespace {

// (x * a) / 255 as QPainter's blending rounds it, on the four bytes of a pixel at once.
inline uint32_t ByteMul(uint32_t x, uint32_t a)
{
    // Two channels share one multiplication: each has 16 bits of room and 255 * 255 = 65025 fits,
    // so nothing carries over. `a` must be 0 to 255.
    uint32_t t = (x & 0xFF00FF) * a;
    // Rounded division by 255 without dividing: 200 * 128 = 25600, plus 100, plus 128 is 25828,
    // and >> 8 gives 100.
    t = (t + ((t >> 8) & 0xFF00FF) + 0x800080) >> 8;
    t &= 0xFF00FF;
    x = ((x >> 8) & 0xFF00FF) * a;
    // No final shift here: this pair's results already sit in the bytes they belong to.
    x = (x + ((x >> 8) & 0xFF00FF) + 0x800080);
    x &= 0xFF00FF00;
    return x | t;
}

QImage* ImageOf(QPainter& p)
{
    QPaintDevice* d = p.device();
    return d && d->devType() == QInternal::Image ? static_cast<QImage*>(d) : nullptr;
}

}  // namespace

void FillPixels(QImage& image, int x, int y, int w, int h, QRgb argb)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        QPainter p(&image);
        p.fillRect(x, y, w, h, QColor::fromRgba(argb));
        return;
    }
    // Clipping keeps the far edge in place: x = -3, w = 10 fills columns 0 to 6. A negative size
    // counts as empty.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + std::max(w, 0), image.width()), y1 = std::min(y + std::max(h, 0), image.height());
    if (x0 >= x1 || y0 >= y1) return;
    const uint32_t src = qPremultiply(argb);
    const uint32_t alpha = qAlpha(argb);
    if (alpha == 0) return;
    for (int row = y0; row < y1; ++row) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(row));
        if (alpha == 255) {
            std::fill(line + x0, line + x1, src);
        } else {
            for (int i = x0; i < x1; ++i) line[i] = src + ByteMul(line[i], 255 - alpha);
        }
    }
}

void DrawAxisLine(QPainter& p, QRgb argb, int x1, int y1, int x2, int y2)
{
    QImage* image = ImageOf(p);
    if (image && (x1 == x2 || y1 == y2)) {
        // The + 1 includes both ends: x from 5 to 2 becomes x = 2, w = 4, and equal ends fill one
        // pixel.
        FillPixels(*image, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1, argb);
        return;
    }
    p.setPen(SolidPen(argb));
    p.drawLine(x1, y1, x2, y2);
}

void FillRect(QPainter& p, int x, int y, int w, int h, QRgb argb)
{
    if (QImage* image = ImageOf(p))
        FillPixels(*image, x, y, w, h, argb);
    else
        p.fillRect(x, y, w, h, QColor::fromRgba(argb));
}

void AddCardinalSpline(QPainterPath& path, const QPointF* p, int count, bool closed, qreal tension)
{
    if (count <= 0) return;
    path.moveTo(p[0]);
    if (count == 1) return;
    // GDI+: the Bezier control points lie tension / 3 of the neighbours' chord away.
    const qreal k = tension / 3.0;
    auto at = [&](int i) -> const QPointF& {
        // % keeps the sign in C++, so count is added back: for 4 points, index -1 becomes 3, the
        // last point.
        if (closed) return p[((i % count) + count) % count];
        return p[std::clamp(i, 0, count - 1)];
    };
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF& a = at(i);
        const QPointF& b = at(i + 1);
        // Open ends use the end point as its own neighbour. For x = 0, 30, 60 and tension 0.5, k
        // is 1/6 and the first segment's controls are at 5 and 20.
        const QPointF c1 = a + k * (b - at(i - 1));
        const QPointF c2 = b - k * (at(i + 2) - a);
        path.cubicTo(c1, c2, b);
    }
    if (closed) path.closeSubpath();
}

}  // namespace platform::ui
