// The three cached layers of the view (frame, scales, wave), each built on a copy of the one below,
// and the paint that adds the cursor, the selection and the play cursor to a copy of the wave layer.
#include "wavepane/view/ViewDrawing.h"

#include "platform/ui/Window.h"

#include <cstring>

using namespace wavepane;
using namespace wavepane::view;

namespace {

// A step that cannot draw now asks the window for a paint (never from inside one).
void InvalidateWindow(CAudioEditor3& e)
{
    platform::ui::Window* w = e.ControlWindow();
    if (w && !w->Painting()) w->Invalidate();
}

// A layer of w x h pixels: the one held when it has that size (its memory is reused), else a new one.
bool MakeLayer(std::unique_ptr<QImage>& layer, int w, int h)
{
    // A reused layer still holds its old pixels, so each caller must overwrite the whole image:
    // UpdateScales fills it and CopyLayer copies over it.
    if (layer && layer->width() == w && layer->height() == h) return true;
    layer = std::make_unique<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its pixel memory cannot be had. Dropping it here keeps one rule for the
    // later steps: a layer pointer that is set can be painted on.
    if (layer->isNull()) layer.reset();
    return layer != nullptr;
}

// `layer` becomes a copy of `below`.
bool CopyLayer(std::unique_ptr<QImage>& layer, const QImage& below)
{
    if (!MakeLayer(layer, below.width(), below.height())) return false;
    // One block copy is enough because both images come from MakeLayer with the same size and
    // format, so their rows have the same length in bytes.
    std::memcpy(layer->bits(), below.constBits(), size_t(below.sizeInBytes()));
    return true;
}

}  // namespace

// Rebuilds the view from the lowest layer up. The frame is drawn here, RebuildScaleLayer then
// leads to InvalidateView and that to RedrawCursorAndSelection, so one successful call ends with
// the new picture in the window. The result is 0 on every path and tells the caller nothing about
// failure.
int CAudioEditor3::UpdateScales()
{
    const int W = LayoutWidth(*this), H = LayoutHeight(*this);
    // With no window or no area the layers already held are left as they are.
    if (!m_pWindow || W < 1 || H < 1) return 0;
    if (!MakeLayer(m_FrameLayer, W, H)) {
        InvalidateWindow(*this);
        return 0;
    }
    // Comes before the scale and wave steps, which place their drawing by the channel bands.
    LayoutChannelHeights();
    m_FrameLayer->fill(QColor::fromRgba(Color(*this, &CAudioEditor3Colors::Values::Background)));
    {
        // The inner block ends the painter before RebuildScaleLayer reads the layer. The layers
        // above and the window surface are handled the same way.
        QPainter p(m_FrameLayer.get());
        DrawBorder(*this, p);
    }
    RebuildScaleLayer();
    return 0;
}

// Can be called alone when the frame still holds: it starts again from the stored frame layer, so
// nothing of the former scale has to be erased, and then renews the wave layer above it.
void CAudioEditor3::RebuildScaleLayer()
{
    if (!m_FrameLayer) {
        InvalidateWindow(*this);
        return;
    }
    if (!CopyLayer(m_ScaleLayer, *m_FrameLayer)) {
        InvalidateWindow(*this);
        return;
    }
    if (ScaleY(*this).visible && m_ScaleYWidth > 0) {
        QPainter p(m_ScaleLayer.get());
        const bool left = AmplitudeScaleOnLeft(*this);
        // Three pixel columns stay free between the scale and the waveform for the lines of
        // DrawBorder. With m_WaveLeft 60 and a width of 40 the scale covers columns 17 to 56, and
        // the lines stand at 57, 58 and 59.
        const int x = left ? m_WaveLeft - m_ScaleYWidth - 3 : m_WaveRight + 3;
        platform::ui::FillRect(p, x, 2, m_ScaleYWidth, m_WaveBottom + 4 - 2,
                               Color(*this, &CAudioEditor3Colors::Values::Scales));
        ChannelBand bands[kMaxChannels];
        const int n = ChannelBands(*this, bands);
        for (int i = 0; i < n; ++i) DrawAmplitudeScale(*this, p, bands[i]);
    }
    InvalidateView();
}

// Draws the wave layer at once instead of waiting for a paint; the window is asked for one only
// when a layer is missing or cannot be made. Use it when the waveform, time scale or markers
// change but the amplitude scale does not.
void CAudioEditor3::InvalidateView()
{
    if (!m_ScaleLayer) {
        InvalidateWindow(*this);
        return;
    }
    if (!CopyLayer(m_WaveLayer, *m_ScaleLayer)) {
        InvalidateWindow(*this);
        return;
    }
    {
        QPainter p(m_WaveLayer.get());
        // The order decides what covers what. Range backgrounds go under the waveform, the edge
        // bands go over those backgrounds, and the markers come after both the strip fill and the
        // waveform because they draw on each of them.
        DrawTimeScale(*this, p);
        DrawRangeMarkerBackgrounds(p);
        DrawStripAndEdgeBands(*this, p);
        ChannelBand bands[kMaxChannels];
        const int n = ChannelBands(*this, bands);
        // The first row of the next channel in the spectrum picture. The picture stacks the
        // channels without the gaps seen on screen, so two bands of height 100 read from rows 0
        // and 100 whatever the interval between them.
        int spectrumRow = 0;
        for (int i = 0; i < n; ++i) {
            if (m_ViewType != 1 && m_BoundaryEnabled) DrawBoundaryLines(*this, p, bands[i]);
            DrawChannelContents(*this, p, bands[i], spectrumRow);
            spectrumRow += std::max(bands[i].height, 0);
        }
        DrawMarkers(p);
        DrawUnitCaptions(*this, p);
        DrawChannelIcons(*this, p);
    }
    RedrawCursorAndSelection();
}

// The cheapest step, enough when only the cursor, selection or play cursor moves. These are drawn
// on the window surface and not on the wave layer, so copying the layer again wipes their former
// position.
void CAudioEditor3::RedrawCursorAndSelection()
{
    if (!m_WaveLayer || !m_pWindow) {
        InvalidateWindow(*this);
        return;
    }
    QImage& surface = m_pWindow->Surface();
    if (surface.isNull()) return;
    {
        QPainter p(&surface);
        // Source mode replaces the old surface pixels, alpha included, instead of blending with
        // them. SourceOver has to be back before the overlay is drawn, or a translucent selection
        // colour would replace the waveform instead of tinting it.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, *m_WaveLayer);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        DrawCursorAndSelection(*this, p);
    }
    m_pWindow->Present();
}

namespace wavepane::view {

void DrawBorder(CAudioEditor3& e, QPainter& p)
{
    const int W = LayoutWidth(e), H = LayoutHeight(e);
    const auto& pen = e.Pens();
    // The pens of the eight border lines for BorderType 0 .. 3 (any other value: the scales pen).
    const uint32_t kinds[4][8] = {
        {pen.shadow, pen.scales, pen.shadow, pen.scales, pen.shadow, pen.window, pen.window, pen.shadow},
        {pen.window, pen.shadow, pen.window, pen.shadow, pen.window, pen.shadow, pen.shadow, pen.window},
        {pen.window, pen.scales, pen.window, pen.scales, pen.shadow, pen.black, pen.black, pen.shadow},
        {pen.shadow, pen.shadow, pen.shadow, pen.shadow, pen.scales, pen.window, pen.window, pen.scales},
    };
    const int type = e.BorderType();
    // The range test also guards the table index. BorderType 4 has no row of its own: its eight
    // lines use the scales pen, and it differs further in the line ends chosen below.
    auto penOf = [&](int line) { return type >= 0 && type <= 3 ? kinds[type][line] : pen.scales; };
    Line(p, penOf(0), 0, 0, W, 0);
    Line(p, penOf(1), 0, 1, W, 1);
    Line(p, penOf(2), 0, 0, 0, H);
    Line(p, penOf(3), 1, 1, 1, H);
    Line(p, penOf(4), 0, H - 2, W, H - 2);
    Line(p, penOf(5), 0, H - 1, W, H - 1);
    Line(p, penOf(6), W - 1, 1, W - 1, H);
    Line(p, penOf(7), W - 2, 1, W - 2, H);

    const int L = e.WaveLeft(), R = e.WaveRight(), B = e.WaveBottom(), E = e.EdgeBand();
    const bool left = AmplitudeScaleOnLeft(e);
    const bool type4 = type == 4;
    // Two rows under the waveform. BorderType 4 pulls their ends in on the side opposite the
    // amplitude scale: with the scale on the left the right ends stop at R - 1, with it on the
    // right both lines start at L.
    if (ScaleX(e).visible) {
        if (type4 && !left) {
            Line(p, pen.window, L, B + 1, R + 1, B + 1);
            Line(p, pen.shadow, L, B + 2, R + 2, B + 2);
        } else if (type4) {
            Line(p, pen.window, L - 1, B + 1, R - 1, B + 1);
            Line(p, pen.shadow, L - 2, B + 2, R - 1, B + 2);
        } else {
            Line(p, pen.window, L - 1, B + 1, R + 1, B + 1);
            Line(p, pen.shadow, L - 2, B + 2, R + 2, B + 2);
        }
    } else {
        Line(p, pen.scales, L - 1, B + 1, R + 1, B + 1);
        Line(p, pen.scales, L - 2, B + 2, R + 2, B + 2);
    }
    if (ScaleY(e).visible) {
        if (!left) {
            Line(p, pen.shadow, R, e.WaveTop(), R, B - E);
            Line(p, pen.window, R + 1, 2, R + 1, B + 1);
        } else {
            Line(p, pen.shadow, L - 1, e.WaveTop(), L - 1, B - E);
            Line(p, pen.window, L - 2, 2, L - 2, B + 1);
        }
    }
    // This line separates the amplitude scale from the waveform's frame and is drawn even when
    // that scale is hidden.
    const int edge = left ? L - 3 : R + 2;
    Line(p, pen.shadow, edge, 2, edge, B + 2);
    // The strip fill starts at row 3, so a StripHeight of 10 covers rows 3 to 12. The line then
    // lies at row 14, with row 13 between them.
    const int y = e.StripHeight() + 4;
    if (type4 && !left)
        Line(p, pen.window, L, y, R, y);
    else if (type4)
        Line(p, pen.window, L - 1, y, R - 1, y);
    else
        Line(p, pen.window, L - 1, y, R, y);
}

// Covers the rows the waveform must not use: the strip at the top, a band at the upper and lower
// edge, and the gaps between channels. It runs on the wave layer after the range backgrounds and
// before the channel contents.
void DrawStripAndEdgeBands(CAudioEditor3& e, QPainter& p)
{
    const int L = e.WaveLeft(), R = e.WaveRight(), B = e.WaveBottom(), E = e.EdgeBand(), T = e.WaveTop();
    const auto& pen = e.Pens();
    platform::ui::FillRect(p, e.SliderLeft(), 3, e.SliderWidth(), e.StripHeight(),
                           Color(e, &CAudioEditor3Colors::Values::Slider));
    const bool left = AmplitudeScaleOnLeft(e);
    // The shadow row's extent: with BorderType 4 it starts (or ends) one pixel further in.
    int from = L - 1, to = R;
    if (e.BorderType() == 4) {
        from = L;
        if (left) to = R - 1;
    }
    // The upper band is E rows high, the last one in the shadow pen: with T 20 and E 6, rows 20 to
    // 24 use the scales pen and row 25 the shadow pen. The lower band mirrors it, with its shadow
    // row at B - E.
    for (int y = T; y <= T + E - 2; ++y) Line(p, pen.scales, L - 1, y, R, y);
    Line(p, pen.shadow, from, T + E - 1, to, T + E - 1);

    ChannelBand bands[CAudioEditor3::kMaxChannels];
    const int n = ChannelBands(e, bands);
    const int gap = e.ChannelsInterval();
    // Stops before the last band, which has no gap below it.
    for (int i = 0; i + 1 < n; ++i) {
        const int g = bands[i].top + bands[i].height;
        Line(p, pen.shadow, L, g, R - 1, g);
        for (int k = 1; k <= gap - 2; ++k) Line(p, pen.scales, L, g + k, R, g + k);
        // With a gap of 4 the shadow rows are g and g + 3, and the loop above fills g + 1 and g +
        // 2. The minimum of 1 keeps two separate shadow rows even for a gap of 0 or 1.
        const int last = g + std::max(1, gap - 1);
        Line(p, pen.shadow, L, last, R - 1, last);
    }
    Line(p, pen.shadow, from, B - E, to, B - E);
    for (int y = B - E + 1; y <= B; ++y) Line(p, pen.scales, L - 1, y, R, y);
}

// Draws a line above and below the centre where the full-scale amplitude falls at the present zoom
// and headroom. With full scale 32768, half height 100, headroom 0 and zoom 200 the range is 65536
// and the lines lie 50 pixels from the centre.
void DrawBoundaryLines(CAudioEditor3& e, QPainter& p, const ChannelBand& band)
{
    const int half = std::max(band.height, 0) / 2;
    const int yc = band.top + half;
    const int type = ScaleY(e).type;
    const double G = double(AmplitudeFullScale(e, type));
    // At least 1, so that a very small zoom cannot make the range zero through truncation.
    const double R = std::max(1.0, std::trunc(G * e.VerticalZoom() / 100.0));
    const double range = std::trunc((1 + e.Headroom()) * R);
    if (range <= 0) return;
    const int l = int(std::trunc(G / range * half));
    // Full scale at or beyond the band's edge gives no lines. With headroom 0 and zoom 100 the
    // offset equals half, so nothing is drawn.
    if (l >= half) return;
    const uint32_t color = Color(e, &CAudioEditor3Colors::Values::Boundary);
    const int x = e.WaveLeft(), w = e.WaveWidth();
    Line(p, color, x, yc - l, x + w - 1, yc - l);
    Line(p, color, x, yc + l, x + w - 1, yc + l);
}

namespace {

// The placement shared by the drawing styles of one channel band. Offsets count upwards from the
// centre row yc, so callers subtract them. An odd height is rounded down: 101 rows give a half of
// 50.
struct BandGeometry {
    int x, w, half, yc;
    double A;  // the amplitude drawn at the band's half height
    int Offset(double v) const
    {
        // With half 50 and A 32768, a value of 16384 gives 25, while -40000 gives -61 and is held
        // at -50. Limiting before the conversion keeps the number within the range of int.
        const double o = std::trunc(half * v / A);
        return int(std::clamp(o, -double(half), double(half)));
    }
};

void DrawPlaceholder(CAudioEditor3& e, QPainter& p, const BandGeometry& g)
{
    // The picture grows with the opening progress: at 25 percent a width of 800 shows 200 columns,
    // if the placeholder has enough entries. An empty placeholder makes the count -1 and ends the
    // drawing below.
    const int n =
        std::min<int>(g.w * std::clamp(e.OverviewPercent(), 0, 100) / 100, int(e.PlaceholderWave().size()) - 1);
    if (n <= 0) return;
    QPolygon points;
    points.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        const int d = g.half * e.PlaceholderWave()[size_t(i)] / 100;
        // Two points per column, below and above the centre, turn one polyline into a dense zigzag
        // that looks like a filled wave. The placeholder values are percentages of the half
        // height.
        points << QPoint(g.x + i, g.yc + d) << QPoint(g.x + i, g.yc - d);
    }
    p.setPen(platform::ui::SolidPen(e.Pens().digital));
    p.drawPolyline(points);
}

void DrawPeakColumns(CAudioEditor3& e, QPainter& p, const BandGeometry& g, int ch, uint32_t pen)
{
    const CPeakTable& t = e.PeakTable();
    if (ch >= t.Channels()) return;
    const int columns = std::min(g.w, t.Columns());
    for (int j = 0; j < columns; ++j) {
        if (!t.Filled(j)) continue;
        const int32_t M = t.Max(ch, j), m = t.Min(ch, j);
        // A maximum below the minimum is no usable pair, so the column stays blank like an
        // unfilled one.
        if (M < m) continue;
        const int top = g.Offset(M);
        // The added 1 moves the lower end up a pixel before truncation: with half 100 and A 32768,
        // a minimum of -16384 gives -49, where the maximum 16384 gives 50. If both ends then meet,
        // the line below is stretched by one pixel so that it keeps a length.
        const int bottom = int(std::clamp(std::trunc(g.half * double(m) / g.A + 1), -double(g.half), double(g.half)));
        uint32_t color = pen;
        // The call changes the colour only inside a range marker; elsewhere the channel's pen
        // stays, so its result need not be tested.
        if (e.MarkerType() >= 2) e.MarkerColorAt(j, color);
        Line(p, color, g.x + j, g.yc - top, g.x + j, top == bottom ? g.yc - bottom - 1 : g.yc - bottom);
    }
}

// Draws a smoothed outline. Each point is the geometric mean of up to three columns, starting with
// its own, taken through logarithms: maxima of 100, 1000 and 10000 give 1000, so a single peak
// lifts the outline less than in a plain average.
void DrawEnvelope(CAudioEditor3& e, QPainter& p, const BandGeometry& g, int ch, bool inOperation)
{
    const CPeakTable& t = e.PeakTable();
    if (ch >= t.Channels() || g.w <= 0) return;
    const int columns = std::min(g.w, t.Columns());
    std::vector<QPointF> outline(size_t(2 * columns));
    for (int i = 0; i < columns; ++i) {
        double up = 0, down = 0;
        int nu = 0, nd = 0;
        for (int k = i; k < i + 3 && k < columns; ++k) {
            if (!t.Filled(k) || t.Max(ch, k) < t.Min(ch, k)) continue;
            // Only values on the proper side of zero have a logarithm here, so a silent column is
            // left out of the mean and not counted as zero. If none remain, the outline falls to
            // the centre line.
            if (t.Max(ch, k) > 0) {
                up += std::log(double(t.Max(ch, k)));
                ++nu;
            }
            if (t.Min(ch, k) < 0) {
                down += std::log(-double(t.Min(ch, k)));
                ++nd;
            }
        }
        const double upper = nu ? std::exp(up / nu) : 0, lower = nd ? std::exp(down / nd) : 0;
        const int ou = int(std::min(std::trunc(upper / g.A * g.half), double(g.half)));
        const int od = int(std::min(std::trunc(lower / g.A * g.half), double(g.half)));
        outline[size_t(i)] = QPointF(g.x + i, g.yc - ou);
        // The lower edge is stored from the back, so the points run left to right along the top
        // and right to left along the bottom, as one ring. With 4 columns the first column uses
        // entries 0 and 7.
        outline[size_t(2 * columns - 1 - i)] = QPointF(g.x + i, g.yc + od);
    }
    QPainterPath path;
    platform::ui::AddCardinalSpline(path, outline.data(), int(outline.size()), true);
    const uint32_t fill = inOperation ? Color(e, &CAudioEditor3Colors::Values::EnvelopeWaveform)
                                      : Color(e, &CAudioEditor3Colors::Values::UnSelectedChannel);
    p.setPen(platform::ui::SolidPen(inOperation ? e.Pens().envelope : e.Pens().unselected));
    p.setBrush(QColor::fromRgba(fill));
    p.drawPath(path);
    // The painter is shared with the drawing that follows, which must not inherit the fill.
    p.setBrush(Qt::NoBrush);
}

void DrawCurve(CAudioEditor3& e, QPainter& p, const BandGeometry& g, int ch, bool inOperation)
{
    const CPeakTable& t = e.PeakTable();
    if (ch >= t.Channels()) return;
    const int level = e.SmoothingLevel();
    const bool envelope = e.ViewType() == 2;
    uint32_t linePen = e.Pens().unselected, dotPen = e.Pens().unselected;
    if (inOperation) {
        // Level 1 has no dots, so the line itself takes the waveform's pen. From level 2 the line
        // uses the analog pen and the dots carry the waveform's pen.
        linePen = level == 1 ? (envelope ? e.Pens().envelope : e.Pens().digital) : e.Pens().analog;
        dotPen = envelope ? e.Pens().envelope : e.Pens().digital;
    }
    const int columns = std::min(g.w, t.Columns());
    QVector<QLine> lines, dots;
    for (int u = 1; u < columns; ++u) {
        const double pa = t.Curve(ch, u - 1), pb = t.Curve(ch, u);
        const int a = g.Offset(pa), b = g.Offset(pb);
        // Tested before limiting, because Offset hides how far a value lies outside. With half 50,
        // offsets 70 and 65 would both become 50 and draw a false flat line along the edge, so
        // that segment is dropped; 70 to -70 crosses the band and is kept.
        const bool limitedA = std::fabs(std::trunc(g.half * pa / g.A)) > g.half;
        const bool limitedB = std::fabs(std::trunc(g.half * pb / g.A)) > g.half;
        if (!(limitedA && limitedB && a == b)) lines << QLine(g.x + u - 1, g.yc - a, g.x + u, g.yc - b);
    }
    // Sample dots; each covers the next `level` columns, which get none.
    if (level >= 2) {
        for (int u = 1; u < columns; ++u) {
            if (!t.Filled(u)) continue;
            const int v = int(std::trunc(t.Curve(ch, u) / g.A * g.half));
            // A dot outside the band is left out, not moved to its edge, where it would show a
            // wrong level.
            if (std::abs(v) > g.half) continue;
            // Each dot is a row of short vertical lines, 2 * level + 1 columns wide. With level 2
            // and u 10 it spans columns 7 to 11, cut at the sides of the waveform area.
            for (int c = g.x + u - level - 1; c <= g.x + u + level - 1; ++c)
                if (c > g.x && c < g.x + g.w) dots << QLine(c, g.yc - v - level, c, g.yc - v + level);
            u += level;
        }
    }
    p.setPen(platform::ui::SolidPen(linePen));
    p.drawLines(lines);
    p.setPen(platform::ui::SolidPen(dotPen));
    p.drawLines(dots);
}

}  // namespace

void DrawChannelContents(CAudioEditor3& e, QPainter& p, const ChannelBand& band, int spectrumRow)
{
    BandGeometry g;
    g.x = e.WaveLeft();
    g.w = e.WaveWidth();
    g.half = std::max(band.height, 0) / 2;
    g.yc = band.top + g.half;
    // A smaller zoom value enlarges the waveform: with full scale 32768 and headroom 0, zoom 50
    // puts 16384 at the half height.
    g.A = double(PeakFullScale(e)) * (1 + e.Headroom()) * e.VerticalZoom() / 100.0;
    const int ch = band.channel;
    const bool inOperation = ChannelInOperation(e, ch);
    const CUndoRecord* r = e.CurrentRecord();
    const bool hasData = r && r->m_DataBytes > 0;
    auto centerLine = [&] {
        if (e.CenterLineEnabled()) Line(p, e.Pens().centerLine, g.x, g.yc, g.x + g.w - 1, g.yc);
    };
    // Tested before the data, since the placeholder needs none.
    if (e.Status() == kStatusOpening) {
        centerLine();
        DrawPlaceholder(e, p, g);
        return;
    }
    if (e.ViewType() == 1) {
        const QImage* picture = (inOperation ? e.SpectrumBitmap() : e.DarkSpectrumBitmap()).get();
        // Source and target have the same size, so the picture is not scaled; spectrumRow picks
        // this channel's rows. Without data or a picture the band keeps what is below it.
        if (hasData && picture)
            p.drawImage(QRect(g.x, band.top, g.w, band.height), *picture, QRect(0, spectrumRow, g.w, band.height));
        return;
    }
    centerLine();
    if (!hasData || g.w <= 0) return;
    const bool recording = e.Status() == kStatusRecording || e.Status() == kStatusRecordingPaused;
    if (recording && e.RecordDisplay() == 3) {
        Line(p, e.Pens().digital, g.x, g.yc, g.x + g.w, g.yc);
        return;
    }
    // Smoothing takes precedence over the view type: from level 1 on DrawCurve serves both
    // remaining views, and only level 0 separates columns from the envelope.
    if (e.SmoothingLevel() == 0 && e.ViewType() == 0)
        DrawPeakColumns(e, p, g, ch, inOperation ? e.Pens().digital : e.Pens().unselected);
    else if (e.SmoothingLevel() == 0)
        DrawEnvelope(e, p, g, ch, inOperation);
    else
        DrawCurve(e, p, g, ch, inOperation);
}

void DrawCursorAndSelection(CAudioEditor3& e, QPainter& p)
{
    const CUndoRecord* r = e.CurrentRecord();
    if (!r) return;
    const int z = r->m_ZoomLevel;
    const uint64_t vs = r->m_ViewStart[z], ve = r->m_ViewEnd[z], ss = r->m_SelStart[z], se = r->m_SelEnd[z];
    const int L = e.WaveLeft(), B = e.WaveBottom(), E = e.EdgeBand(), T0 = e.WaveTop();
    const uint32_t cursor = Color(e, &CAudioEditor3Colors::Values::Cursor);
    const uint32_t select = Color(e, &CAudioEditor3Colors::Values::Select);

    // The whole document in the top strip.
    const double k = r->m_DataBytes ? double(e.WaveWidth()) / double(r->m_DataBytes) : 0.0;
    if (r->m_Selected) {
        const int x0 = int(std::trunc(L + k * double(ss))), x1 = int(std::trunc(L + k * double(se)));
        platform::ui::FillRect(p, x0, 3, x1 - x0, e.StripHeight(), select);
    } else {
        const int x = L + int(std::trunc(k * double(ss)));
        Line(p, cursor, x, 2, x, e.StripHeight() + 3);
    }
    if (r->m_Selected && e.ScaleXHeight() > 1)
        platform::ui::FillRect(p, L + e.SelStartX(), B + 4, e.SelEndX() - e.SelStartX(), e.ScaleXHeight() - 2, select);

    // The extent over the channels: only the operation channel of a stereo pair.
    int t = E + 1, b = e.WaveHeight() - E - 1;
    const int visible = VisibleChannelCount(e);
    if (visible == 0) t = b = 0;
    if (e.Channels() == 2 && e.ChannelsObject() && e.ChannelsObject()->m_OperationCount == 1) {
        const int op = e.ChannelsObject()->m_OperationFlags[0] ? 0 : 1;
        if (visible == 1 && !ChannelVisible(e, op))
            t = b = 0;
        else if (visible == 2) {
            // The upper channel keeps t and ends its own height below it: with E 6 and height 120
            // the extent is 7 to 127. The lower channel keeps b and moves t down instead.
            if (op == 0)
                b = ChannelHeight(e, 0) + E + 1;
            else
                t = B - ChannelHeight(e, 1) - T0 - E - 1;
        }
    }
    auto triangle = [&](QPoint a, QPoint bb, QPoint c) { FillTriangle(e, p, a, bb, c, cursor); };
    const bool startInView = vs <= ss && ss <= ve;
    // A selection whose ends are equal has no width to fill, so it is shown as the dashed cursor.
    if (!r->m_Selected || ss == se) {
        if (startInView) {
            const int x = L + e.SelStartX();
            p.setPen(platform::ui::DashedPen(cursor, 2, 2));
            p.drawLine(x, T0 + t, x, T0 + b);
            triangle({x - E, T0}, {x + E + 1, T0}, {x, T0 + E});
            triangle({x - E - 1, B + 1}, {x + E + 2, B + 1}, {x, B - E});
        }
    } else {
        // The fill does not depend on an end being in view; the handles do, so a selection running
        // past both sides shows none.
        platform::ui::FillRect(p, L + e.SelStartX(), T0 + t, e.SelEndX() - e.SelStartX(), b - t, select);
        if (startInView) {
            const int xs = L + e.SelStartX();
            triangle({xs, T0}, {xs + E, T0}, {xs, T0 + E});
            triangle({xs, B - E}, {xs + E + 1, B + 1}, {xs, B + 1});
        }
        if (vs <= se && se <= ve) {
            const int xe = L + e.SelEndX();
            triangle({xe, T0 + E}, {xe - E, T0}, {xe, T0});
            triangle({xe, B - E}, {xe, B + 1}, {xe - E - 1, B + 1});
        }
    }
    // Comes last so that the play cursor stays visible over the selection. A negative position
    // means there is nothing to draw.
    if ((e.Status() == kStatusPlaying || e.Status() == kStatusPaused || e.Status() == kStatusWriteStream) &&
        e.PlayCursorX() >= 0) {
        const int x = L + e.PlayCursorX();
        Line(p, Color(e, &CAudioEditor3Colors::Values::PlayCursor), x, T0 + t, x, T0 + b);
    }
}

void FillTriangle(CAudioEditor3& e, QPainter& p, QPoint a, QPoint b, QPoint c, uint32_t argb)
{
    // std::clamp needs its lower bound not to exceed the upper one, so R is raised to L when the
    // area has no width. The limits keep a handle at the edge out of the scales: with L 60 and E
    // 6, a cursor at column 60 has its left corner moved from 54 to 60.
    const int L = e.WaveLeft(), R = std::max(e.WaveRight(), e.WaveLeft());
    const QPoint pts[3] = {QPoint(std::clamp(a.x(), L, R), a.y()), QPoint(std::clamp(b.x(), L, R), b.y()),
                           QPoint(std::clamp(c.x(), L, R), c.y())};
    // The pen stays off on return, so a caller has to set its own before drawing lines directly.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(argb));
    p.drawPolygon(pts, 3);
    p.setBrush(Qt::NoBrush);
}

void DrawChannelIcons(CAudioEditor3& e, QPainter& p)
{
    if (!e.ChannelLabelEnabled() || e.Channels() <= 0) return;
    ChannelBand bands[CAudioEditor3::kMaxChannels];
    const int n = ChannelBands(e, bands);
    for (int i = 0; i < n; ++i) {
        // The speaker is looked up by the band's channel number, not by its place on screen. A
        // speaker without an icon is passed over.
        const QImage* icon = SpeakerIcon(e.SpeakerList()[bands[i].channel]);
        if (icon) p.drawImage(e.WaveRight() - 28, bands[i].top - 4, *icon);
    }
}

}  // namespace wavepane::view
