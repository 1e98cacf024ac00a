// Drawing helpers where QPainter differs from GDI+: OLE colours (0x00BBGGRR) and ARGB, the
// system colours behind OLE colour indexes, pens with a custom dash pattern, and cardinal
// splines as Bezier segments. UI thread only.
#pragma once

#include "platform/com/types.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRgb>

namespace platform::ui {

using OLE_COLOR = ULONG;
using COLORREF = DWORD;

// System colour indexes (GetSysColor).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// 0x00BBGGRR with the given alpha -> 0xAARRGGBB.
constexpr QRgb OleColorToArgb(COLORREF c, unsigned alpha = 0xFF)
{
    return (QRgb(alpha & 0xFF) << 24) | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
// 0xAARRGGBB -> 0x00BBGGRR (the alpha is dropped).
constexpr OLE_COLOR ArgbToOleColor(QRgb argb)
{
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

// The system colour of an index as 0x00BBGGRR: the application palette's colour when a GUI
// application runs, else the Windows default.
COLORREF GetSysColor(int index);
// An OLE colour (0x00BBGGRR, or 0x80000000 | a system colour index) as 0x00BBGGRR; E_INVALIDARG
// for another high byte or an unknown index. The palette argument is not used.
HRESULT OleTranslateColor(OLE_COLOR color, void* palette, COLORREF* out);

// A 1-pixel pen drawing `dash` pixels and leaving `gap` pixels, over and over.
QPen DashedPen(QRgb argb, qreal dash, qreal gap);
// A solid 1-pixel pen.
QPen SolidPen(QRgb argb);

// A rectangle of pixels (x, y, w, h) of an ARGB32-premultiplied image filled with a colour drawn
// over them (source over, as QPainter blends); clipped to the image. Axis-aligned lines and
// rectangles this way cost a fraction of QPainter's.
void FillPixels(QImage& image, int x, int y, int w, int h, QRgb argb);
// A horizontal or vertical 1-pixel line, both ends included (others are drawn by the painter).
void DrawAxisLine(QPainter& p, QRgb argb, int x1, int y1, int x2, int y2);
// A rectangle filled through the painter's image when it paints one.
void FillRect(QPainter& p, int x, int y, int w, int h, QRgb argb);

// Appends a cardinal spline through the points (GDI+ semantics: tension 0.5 is the default
// curve, 0 gives straight lines); a closed spline runs back to the first point.
void AddCardinalSpline(QPainterPath& path, const QPointF* points, int count, bool closed, qreal tension = 0.5);

}  // namespace platform::ui
