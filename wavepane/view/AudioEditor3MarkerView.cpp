// Markers in the view: shaded backgrounds behind range markers, ticks and bands in the top strip,
// dashed lines, handles and labels in the waveform area, and the waveform coloured inside range
// markers (MarkerType 2 or more).
#include "wavepane/view/ViewDrawing.h"

#include "platform/ui/Drawing.h"
#include "wavepane/document/AudioEditor3Markers.h"

using namespace wavepane;
using namespace wavepane::view;

namespace {

// More markers than this on screen draw only their strip marks.
constexpr int kMostMarkersDrawn = 50;
// About 39 percent opaque, so the strip and overlapping bands remain visible through each other.
constexpr uint32_t kStripBandAlpha = 0x63;

// A marker colour 0x00BBGGRR as opaque ARGB.
uint32_t MarkerArgb(uint32_t colour, uint32_t alpha = 0xFF) { return platform::ui::OleColorToArgb(colour, alpha); }

// Both ends of the view count as inside. The bounds are made signed because marker positions are,
// so a negative position compares as lying before the view.
bool InView(const CUndoRecord& r, int64_t pos)
{
    const int z = r.m_ZoomLevel;
    return int64_t(r.m_ViewStart[z]) <= pos && pos <= int64_t(r.m_ViewEnd[z]);
}

// The marker's range meets the view: its start or end lies in it, or it spans it.
bool MeetsView(const CUndoRecord& r, const CMarkerCacheEntry& m)
{
    const int z = r.m_ZoomLevel;
    return InView(r, m.start) || InView(r, m.End()) ||
           (m.start < int64_t(r.m_ViewStart[z]) && m.End() > int64_t(r.m_ViewEnd[z]));
}

// The vertical extent over the channels, as for the cursor: the operation channel of a stereo pair.
void OperationExtent(const CAudioEditor3& e, int& top, int& height)
{
    // Gives the same default extent as the cursor, as a window row and a height. A single
    // operation channel narrows it only while both channels are visible: the upper one keeps the
    // top, the lower one is measured up from the bottom.
    const int T0 = e.WaveTop(), B = e.WaveBottom(), E = e.EdgeBand();
    top = T0 + E + 1;
    height = e.WaveHeight() - 2 * E - 2;
    if (e.Channels() == 2 && e.ChannelsObject() && e.ChannelsObject()->m_OperationCount == 1 &&
        VisibleChannelCount(e) == 2) {
        if (e.ChannelsObject()->m_OperationFlags[0]) {
            height = ChannelHeight(e, 0);
        } else {
            top = B - E - ChannelHeight(e, 1) - 1;
            height = ChannelHeight(e, 1);
        }
    }
}

}  // namespace

// Serves marker types 0 and 1 only; from type 2 on DrawPeakColumns colours the waveform through
// MarkerColorAt instead.
void CAudioEditor3::DrawRangeMarkerBackgrounds(QPainter& p)
{
    CUndoRecord* r = CurrentRecord();
    if (!r || r->m_DataBytes == 0 || m_Status == kStatusOpening || !m_MarkersObj || !m_MarkerBackgroundEnabled ||
        m_MarkerType > 1)
        return;
    // With several channels and none in operation there is no extent to shade.
    if (!m_ChannelsObj || (m_Channels > 1 && m_ChannelsObj->m_OperationCount == 0)) return;
    const uint32_t color =
        m_ViewType == 1 ? 0xFF000000 : Color(*this, &CAudioEditor3Colors::Values::RangeMarkerBackground);
    int top = 0, height = 0;
    OperationExtent(*this, top, height);
    const int z = r->m_ZoomLevel;
    for (const CMarkerCacheEntry& m : m_MarkersObj->m_Cache.Entries()) {
        if (m.length <= 0 || !MeetsView(*r, m)) continue;
        // Both ends are limited to the view before conversion, so a marker from 500 to 1500 in a
        // view from 1000 to 2000 is shaded from pixel 0 to the pixel of 1500.
        const int x0 = m.start < int64_t(r->m_ViewStart[z]) ? 0 : PositionToPixel(uint64_t(m.start));
        const int x1 = PositionToPixel(uint64_t(std::min<int64_t>(m.End(), int64_t(r->m_ViewEnd[z]))));
        platform::ui::FillRect(p, m_WaveLeft + x0, top, x1 - x0, height, color);
    }
}

// Besides drawing, stores the first and last index in view in the cache, or -1 in both when there
// is none. They are reset before the empty test so that no old indexes remain after the markers
// are gone.
void CAudioEditor3::DrawMarkers(QPainter& p)
{
    CUndoRecord* r = CurrentRecord();
    if (!r || !m_MarkersObj) return;
    CMarkerCache& cache = m_MarkersObj->m_Cache;
    cache.m_FirstVisible = cache.m_LastVisible = -1;
    if (cache.Count() == 0) return;
    for (int32_t i = 0; i < cache.Count(); ++i) {
        if (!InView(*r, cache[i].start) && !InView(*r, cache[i].End())) continue;
        if (cache.m_FirstVisible < 0) cache.m_FirstVisible = i;
        cache.m_LastVisible = i;
    }
    // Measures the span of indexes, including entries between them that are out of view: 10 to 60
    // still gets details, 10 to 61 does not.
    const bool detail = cache.m_LastVisible - cache.m_FirstVisible <= kMostMarkersDrawn;
    const int L = m_WaveLeft, T0 = m_WaveTop, B = m_WaveBottom, E = m_EdgeBand;
    const double k = r->m_DataBytes ? double(m_WaveWidth) / double(r->m_DataBytes) : 0.0;
    const uint32_t cuePen = Color(*this, &CAudioEditor3Colors::Values::CueMarker);
    const uint32_t rangePen = Color(*this, &CAudioEditor3Colors::Values::RangeMarker);
    const uint32_t fontMarker = Color(*this, &CAudioEditor3Colors::Values::FontMarker);
    int t = E + 1, b = m_WaveHeight - E - 1;
    {
        int top = 0, height = 0;
        OperationExtent(*this, top, height);
        if (m_Channels == 2 && m_ChannelsObj && m_ChannelsObj->m_OperationCount == 1 &&
            VisibleChannelCount(*this) == 2) {
            t = top - T0;
            b = top - T0 + height;
        }
    }
    const int hT = m_TimeFont ? m_TimeFont->Height() : 15;
    for (const CMarkerCacheEntry& m : cache.Entries()) {
        const int64_t s = m.start, e = m.End();
        const bool cue = m.length <= 0;
        // From type 1 on each marker brings its own colour; type 0 uses the view's two marker
        // colours.
        const uint32_t pen = m_MarkerType > 0 ? MarkerArgb(m.colour) : (cue ? cuePen : rangePen);
        const int xsStrip = int(std::trunc(k * double(s))) + L, xeStrip = int(std::trunc(k * double(e))) + L;
        // The strip shows the whole document, so these marks are drawn before the tests for detail
        // and view, and for markers outside the view too.
        if (cue || m_MarkerType <= 1) {
            Line(p, pen, xsStrip, 2, xsStrip, m_StripHeight + 3);
            if (!cue) Line(p, pen, xeStrip, 2, xeStrip, m_StripHeight + 3);
        } else {
            platform::ui::FillRect(p, xsStrip, 3, int(std::trunc(k * double(e - s))), m_StripHeight,
                                   MarkerArgb(m.colour, kStripBandAlpha));
        }
        if (!detail) continue;
        if (!(m_MarkerType <= 1 || m_MarkerLabelEnabled)) continue;
        if (!InView(*r, s) && !InView(*r, e) && !InView(*r, s + m.inner)) continue;
        const int z = r->m_ZoomLevel;
        // Here -1 says that this end is beyond the view, and the handles and bars below skip it.
        // The label still uses it, so the text of a marker that starts earlier stays at the left
        // edge of the waveform.
        const int xs = s < int64_t(r->m_ViewStart[z]) ? -1 : PositionToPixel(uint64_t(s));
        const int xe = e <= int64_t(r->m_ViewEnd[z]) ? PositionToPixel(uint64_t(e)) : -1;
        if (m_MarkerLabelEnabled && m_TimeFont && m_TimeFont->Font()) {
            p.setFont(*m_TimeFont->Font());
            p.setPen(QColor::fromRgba(fontMarker));
            // Shifting by E leaves room for the handle at the marker's start.
            p.drawText(QRect(L + xs + E, T0, 20 * hT, hT), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf16(m.label));
        }
        if (m_MarkerType > 1) continue;
        if (m_MarkerPointEnabled) {
            // A range gets half handles that point inwards, to the right of its start and to the
            // left of its end. A cue gets a whole one centred on its position.
            if (!cue) {
                if (xs >= 0) {
                    FillTriangle(*this, p, {L + xs, T0}, {L + xs + E, T0}, {L + xs, T0 + E}, pen);
                    FillTriangle(*this, p, {L + xs, B + 1}, {L + xs + E + 1, B + 1}, {L + xs, B - E}, pen);
                }
                if (xe >= 0) {
                    FillTriangle(*this, p, {L + xe - E, T0}, {L + xe, T0}, {L + xe, T0 + E}, pen);
                    FillTriangle(*this, p, {L + xe - E - 1, B + 1}, {L + xe, B + 1}, {L + xe, B - E}, pen);
                }
            } else if (xs >= 0) {
                FillTriangle(*this, p, {L + xs - E, T0}, {L + xs + E + 1, T0}, {L + xs, T0 + E}, pen);
                FillTriangle(*this, p, {L + xs - E - 1, B + 1}, {L + xs + E + 2, B + 1}, {L + xs, B - E}, pen);
            }
        }
        if (m_MarkerBarEnabled) {
            // Has to follow the handles, since FillTriangle leaves the painter without a pen.
            p.setPen(platform::ui::DashedPen(pen, 2, 2));
            if (xs >= 0) p.drawLine(L + xs, T0 + t, L + xs, T0 + b);
            if (!cue && xe >= 0) p.drawLine(L + xe, T0 + t, L + xe, T0 + b);
        }
    }
}

// Takes a column counted from the left of the waveform. Where ranges overlap, the first in cache
// order wins, and both ends of a range belong to it. When false is returned argb is untouched,
// which DrawPeakColumns relies on to keep its own pen. The list is walked anew for each column
// asked.
bool CAudioEditor3::MarkerColorAt(int x, uint32_t& argb)
{
    CUndoRecord* r = CurrentRecord();
    if (!r || !m_MarkersObj) return false;
    const int64_t pos = PixelToPosition(x);
    for (const CMarkerCacheEntry& m : m_MarkersObj->m_Cache.Entries()) {
        if (m.length <= 0 || !MeetsView(*r, m)) continue;
        if (m.start <= pos && pos <= m.End()) {
            argb = MarkerArgb(m.colour);
            return true;
        }
    }
    return false;
}
