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

constexpr SystemColor kSystemColors[] = {
    {COLOR_WINDOW, QPalette::Base, 0xFFFFFF},           {COLOR_WINDOWTEXT, QPalette::Text, 0x000000},
    {COLOR_HIGHLIGHT, QPalette::Highlight, 0xD77800},   {COLOR_HIGHLIGHTTEXT, QPalette::HighlightedText, 0xFFFFFF},
    {COLOR_BTNFACE, QPalette::Button, 0xF0F0F0},        {COLOR_BTNSHADOW, QPalette::Dark, 0xA0A0A0},
    {COLOR_GRAYTEXT, QPalette::PlaceholderText, 0x6D6D6D}, {COLOR_BTNTEXT, QPalette::ButtonText, 0x000000},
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
    if (!c) return 0;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return c->fallback;
    return FromQColor(QGuiApplication::palette().color(QPalette::Active, c->role));
}

HRESULT OleTranslateColor(OLE_COLOR color, void*, COLORREF* out)
{
    if (!out) return E_POINTER;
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
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

QPen DashedPen(QRgb argb, qreal dash, qreal gap)
{
    QPen pen = SolidPen(argb);
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({dash, gap});
    return pen;
}

void AddCardinalSpline(QPainterPath& path, const QPointF* p, int count, bool closed, qreal tension)
{
    if (count <= 0) return;
    path.moveTo(p[0]);
    if (count == 1) return;
    // GDI+: the Bezier control points lie tension / 3 of the neighbours' chord away.
    const qreal k = tension / 3.0;
    auto at = [&](int i) -> const QPointF& {
        if (closed) return p[((i % count) + count) % count];
        return p[std::clamp(i, 0, count - 1)];
    };
    const int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        const QPointF& a = at(i);
        const QPointF& b = at(i + 1);
        const QPointF c1 = a + k * (b - at(i - 1));
        const QPointF c2 = b - k * (at(i + 2) - a);
        path.cubicTo(c1, c2, b);
    }
    if (closed) path.closeSubpath();
}

}  // namespace platform::ui
