// Zoom levels of the view: IAudioEditor3's Zoom, ZoomIn, ZoomOut, ZoomFull, Refresh,
// ZoomVertical and FrameRate. Every position is a 64-bit byte offset inside.
#include "wavepane/view/ViewLayout.h"

#include <cmath>

using namespace wavepane;
using namespace wavepane::view;

namespace {

constexpr int kLastZoomLevel = CUndoRecord::kZoomLevels - 1;
constexpr LONG kMinVerticalZoom = 10;
constexpr LONG kMaxVerticalZoom = 1000;

// Also covers a null record, so callers can pass CurrentRecord() untested.
bool HasData(const CUndoRecord* r) { return r && r->m_DataBytes > 0; }

}  // namespace

// Opens a new zoom level showing bytes s to e, in either order. The callers pass multiples of the
// frame size; no alignment happens here. At the last level the call does nothing.
void CAudioEditor3::ZoomBytes(int64_t s, int64_t e)
{
    CUndoRecord* r = CurrentRecord();
    if (!HasData(r) || r->m_ZoomLevel >= kLastZoomLevel) return;
    if (s > e) std::swap(s, e);
    // Taken before any clamping, since a range wholly past the end keeps this length: with 1000
    // bytes, 1200 .. 1500 becomes 700 .. 1000. A range only partly past the end is cut instead.
    const int64_t length = e - s;
    const int64_t bytes = int64_t(r->m_DataBytes);
    if (s < 0) s = 0;
    // A range past the end is moved back to end there (never before the start).
    if (s > bytes) {
        s = std::max<int64_t>(bytes - length, 0);
        e = bytes;
    }
    e = std::min(e, bytes);
    // Raises the level before anything is stored, which ZoomOut relies on when it sets the level
    // one too low.
    const int z = ++r->m_ZoomLevel;
    // The selection comes from the level recorded in m_SelectionZoomLevel, which need not be the
    // one just left; the clamp keeps it a valid index.
    const int from = std::clamp(m_SelectionZoomLevel, 0, kLastZoomLevel);
    r->m_ViewStart[z] = uint64_t(s);
    r->m_ViewEnd[z] = uint64_t(e);
    r->m_SelStart[z] = r->m_SelStart[from];
    r->m_SelEnd[z] = r->m_SelEnd[from];
    if (!SetViewRange(uint64_t(s), uint64_t(e))) return;
    if (r->m_SelStart[z] == r->m_SelEnd[z]) r->m_Selected = 0;
    InvalidateView();
}

STDMETHODIMP CAudioEditor3::Zoom(LONG Start, LONG End)
{
    return ComBoundary([&] {
        const int64_t bpf = FrameBytes(*this);
        // Widened to 64 bits first, as the difference of two LONGs can overflow. Ranges under two
        // frames are ignored.
        if (std::llabs(int64_t(End) - int64_t(Start)) < 2 || bpf <= 0) return S_OK;
        ZoomBytes(int64_t(Start) * bpf, int64_t(End) * bpf);
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::ZoomIn()
{
    return ComBoundary([&] {
        CUndoRecord* r = CurrentRecord();
        const int64_t bpf = FrameBytes(*this);
        if (!HasData(r) || bpf <= 0) return S_OK;
        const int z = r->m_ZoomLevel;
        const int64_t vs = int64_t(r->m_ViewStart[z]), ve = int64_t(r->m_ViewEnd[z]);
        const int64_t ss = int64_t(r->m_SelStart[z]), se = int64_t(r->m_SelEnd[z]);
        // Both ends must lie strictly inside the view; a selection touching an edge leaves the
        // zoom centred on the view.
        const bool selectionInside = ss > vs && ss < ve && se > vs && se < ve;
        const int64_t centre = selectionInside ? (ss + se) / 2 : (vs + ve) / 2;
        const double len = double(ve - vs);
        // Keeps the middle third around the centre: a view of 0 .. 6000 with 4-byte frames gives
        // frames 500 to 1000, so bytes 2000 .. 4000.
        const int64_t start = int64_t(std::trunc(double(centre) - len / 6));
        const int64_t s = start / bpf, e = int64_t(std::trunc((double(start) + len / 3) / double(bpf)));
        if (std::llabs(e - s) >= 2) ZoomBytes(s * bpf, e * bpf);
        m_SelectionZoomLevel = r->m_ZoomLevel;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::ZoomOut()
{
    return ComBoundary([&] {
        CUndoRecord* r = CurrentRecord();
        const int64_t bpf = FrameBytes(*this);
        if (!HasData(r) || bpf <= 0) return S_OK;
        if (r->m_ZoomLevel == 0) m_SelectionZoomLevel = 0;
        const int z = r->m_ZoomLevel;
        const int64_t vs = int64_t(r->m_ViewStart[z]), ve = int64_t(r->m_ViewEnd[z]);
        const int64_t len = ve - vs;
        if (uint64_t(len) >= r->m_DataBytes) return S_OK;
        // One level lower (never below 0) with a view three times as long around the old one.
        const int level = std::max(z - 1, 0);
        // ZoomBytes raises the level by one, so it ends at `level`. From level 0 or 1 this is -1
        // for a moment, which must not remain, hence the check after the call.
        r->m_ZoomLevel = level - 1;
        // One old length is added on each side: 4000 .. 6000 becomes 2000 .. 8000. ZoomBytes cuts
        // what falls outside the document.
        const int64_t s = (vs - len) / bpf, e = (vs + 2 * len) / bpf;
        ZoomBytes(s * bpf, e * bpf);
        if (r->m_ZoomLevel < 0) r->m_ZoomLevel = level;
        m_SelectionZoomLevel = r->m_ZoomLevel;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::ZoomFull()
{
    return ComBoundary([&] {
        CUndoRecord* r = CurrentRecord();
        if (!HasData(r)) return S_OK;
        const int z = r->m_ZoomLevel;
        // Read before the level is reset, so the current selection replaces the one stored at
        // level 0.
        const uint64_t ss = r->m_SelStart[z], se = r->m_SelEnd[z];
        r->m_ZoomLevel = 0;
        r->m_ViewStart[0] = 0;
        r->m_ViewEnd[0] = r->m_DataBytes;
        r->m_SelStart[0] = ss;
        r->m_SelEnd[0] = se;
        r->m_Selected = ss != se ? 1 : 0;
        m_SelectionZoomLevel = 0;
        if (SetViewRange(0, r->m_DataBytes)) InvalidateView();
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::Refresh()
{
    return ComBoundary([&] {
        if (CUndoRecord* r = CurrentRecord()) {
            // Sets the same range again to have the view rebuilt; the redraw follows whatever the
            // result.
            SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
            InvalidateView();
        }
        return S_OK;
    });
}

// The amplitude range in percent of full scale, limited to 10 .. 1000.
STDMETHODIMP CAudioEditor3::ZoomVertical(LONG Procent)
{
    return ComBoundary([&] {
        const int value = int(std::clamp(Procent, kMinVerticalZoom, kMaxVerticalZoom));
        if (value == m_VerticalZoom) return S_OK;
        m_VerticalZoom = value;
        UpdateAmplitudeScales();
        UpdateScales();
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::put_FrameRate(float newVal)
{
    // NaN, infinity, zero and negative rates are ignored with S_OK, so the caller isn't told and
    // the old rate stays.
    if (!std::isfinite(newVal) || newVal <= 0) return S_OK;
    m_FrameRate = newVal;
    return ComBoundary([&] {
        ApplyScaleSettings();
        return S_OK;
    });
}
