// The control's window messages: the paint request and everything the mouse does in the view
// (selecting, dragging the selection's edges, the slider, the time scale, markers and channel
// bands, the wheel, double clicks) with the auto-scroll timer and the mouse events. Every handler
// returns 0 and marks its message handled. Positions are 64-bit byte offsets throughout.
#include "wavepane/view/ViewDrawing.h"

#include "platform/ui/Window.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Position.h"

#include <QString>

#include <cmath>

using namespace wavepane;
using namespace wavepane::view;

namespace {

// Passed to both SetTimer and KillTimer, so the two must keep using the same number.
constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr int kAutoScrollStepMs = 50;
// Milliseconds per column when the view scrolls by single frames: a frame 8 columns wide gives 200
// ms, and one of 30 columns gives 750, which DragSelection cuts to kAutoScrollMaxMs.
constexpr int kAutoScrollFrameMs = 25;
constexpr int kAutoScrollMaxMs = 500;
// Smallest height in rows that a drag may leave to either of the two bands it resizes.
constexpr int kMinBandHeight = 20;

// The control's pointers (resource numbers).
constexpr int kPointerHover = 231;
constexpr int kPointerGrab = 232;
constexpr int kPointerSliderEdge = 234;
constexpr int kPointerSelectionScale = 207;
constexpr int kPointerHandles = 233;
constexpr int kPointerUpper = 202;
constexpr int kPointerLower = 205;
constexpr int kPointerResize = 230;

// The speaker pointer of a channel's position (Ctrl held over its band); 0 for none.
int SpeakerPointer(int speaker)
{
    // Keyed by a single speaker bit. A value without an entry, or with several bits set, falls
    // through to 0, which SetPointer shows as the custom or default pointer.
    static constexpr struct {
        int speaker, pointer;
    } kPointers[] = {{0x1, 211},  {0x2, 212},   {0x4, 216},   {0x8, 219},  {0x10, 214},
                     {0x20, 215}, {0x100, 213}, {0x200, 217}, {0x400, 218}};
    for (const auto& p : kPointers)
        if (p.speaker == speaker) return p.pointer;
    return 0;
}

// Areas of the layout told apart by ZoneAt. They can overlap, so the order of the tests there
// decides which one wins.
enum class Zone { kNone, kSliderInside, kSliderEdge, kTimeScale, kTopBand, kBottomBand, kWave };

}  // namespace

namespace {

using Mouse = CViewMouse;

// Turns the message's client coordinates into layout coordinates, counted from the corner of the
// layout rectangle. They are not yet relative to the wave area: callers subtract the wave's left
// or top where they need a column or row of it.
Mouse ReadMouse(const CAudioEditor3& e, WPARAM w, LPARAM l)
{
    Mouse m;
    // The signed macros matter: with the mouse captured, the pointer can be left of or above the
    // window and the coordinates are then negative.
    m.x = GET_X_LPARAM(l) - int(e.LayoutRect().left);
    m.y = GET_Y_LPARAM(l) - int(e.LayoutRect().top);
    m.shift = (w & MK_SHIFT) != 0;
    m.ctrl = (w & MK_CONTROL) != 0;
    m.left = (w & MK_LBUTTON) != 0;
    // Alt from the keyboard state (wParam's bit 0x20 is MK_XBUTTON1).
    platform::ui::Window* window = const_cast<CAudioEditor3&>(e).ControlWindow();
    const bool alt = window && window->AltKeyDown();
    // Modifier mask for the mouse events: Shift 1, Ctrl 2, Alt 4, so Ctrl with Alt gives 6.
    // Without a window Alt counts as not pressed.
    m.shiftArg = (m.shift ? 1 : 0) + (m.ctrl ? 2 : 0) + (alt ? 4 : 0);
    return m;
}

// The gate for the mouse handlers: a record comes back only if it holds data and the frame size is
// above zero. Callers rely on this when they divide by FrameBytes or take a remainder with it.
CUndoRecord* DataRecord(const CAudioEditor3& e)
{
    CUndoRecord* r = e.CurrentRecord();
    return r && r->m_DataBytes > 0 && FrameBytes(e) > 0 ? r : nullptr;
}

// View and selection are kept per zoom level, and these four return references into the entry of
// the current level. The level must be a valid index when they are called, and a change of level
// makes them refer to another entry.
uint64_t& ViewStart(CUndoRecord& r) { return r.m_ViewStart[r.m_ZoomLevel]; }
uint64_t& ViewEnd(CUndoRecord& r) { return r.m_ViewEnd[r.m_ZoomLevel]; }
uint64_t& SelStart(CUndoRecord& r) { return r.m_SelStart[r.m_ZoomLevel]; }
uint64_t& SelEnd(CUndoRecord& r) { return r.m_SelEnd[r.m_ZoomLevel]; }

// Needs both a level above 0 and a view shorter than the data. The subtraction is unsigned, so the
// view's end must not lie before its start.
bool ZoomedIn(const CUndoRecord& r)
{
    return r.m_ZoomLevel > 0 && r.m_ViewEnd[r.m_ZoomLevel] - r.m_ViewStart[r.m_ZoomLevel] < r.m_DataBytes;
}

bool InView(const CUndoRecord& r, uint64_t pos)
{
    return r.m_ViewStart[r.m_ZoomLevel] <= pos && pos <= r.m_ViewEnd[r.m_ZoomLevel];
}

// A byte position limited to the document.
uint64_t InDocument(const CUndoRecord& r, int64_t pos)
{
    // Clamped as a signed value, so a position left of the document becomes 0 instead of a huge
    // unsigned number. Nothing is rounded to a frame here.
    return uint64_t(std::clamp<int64_t>(pos, 0, int64_t(r.m_DataBytes)));
}

// The first matching test wins, so the slider strip goes before the bands. The band and wave tests
// look at y alone; a caller that cares about the horizontal limits has to check x itself.
Zone ZoneAt(const CAudioEditor3& e, const CUndoRecord& r, int x, int y, bool shift, int sliderSlack = 0)
{
    const int L = e.WaveLeft(), R = e.WaveRight(), T0 = e.WaveTop(), B = e.WaveBottom(), E = e.EdgeBand();
    const int H = LayoutHeight(e);
    if (y >= 0 && y <= e.StripHeight() + 5 && ZoomedIn(r)) {
        // For a slider at 100 that is 50 wide, columns 101 to 148 are inside, and 97 to 100 and
        // 149 to 152 are the edges. A slack above 3 swallows the edges, because the inside test
        // comes first.
        const int sl = e.SliderLeft(), sr = e.SliderLeft() + e.SliderWidth() - 1;
        if (x > sl - sliderSlack && x < sr + sliderSlack) return Zone::kSliderInside;
        if ((x >= sl - 3 && x <= sl) || (x >= sr && x <= sr + 3)) return Zone::kSliderEdge;
    }
    if (ScaleX(e).visible && e.ScaleXHeight() > 0 && x >= L && x <= R && y >= H - e.ScaleXHeight() && y <= H)
        return Zone::kTimeScale;
    if (y >= T0 && y <= T0 + E) return Zone::kTopBand;
    if (y >= B - E && y <= B && !shift) return Zone::kBottomBand;
    // Shift gives the bottom band to the wave. With B at 300 and E at 6 the wave normally ends at
    // row 293 and the band takes 294 to 300; with Shift the wave reaches row 300.
    if (y > T0 + E && y < B - E + (shift ? E + 1 : 0)) return Zone::kWave;
    return Zone::kNone;
}

// The visible channel whose band holds y, or whose gap (below it) holds y when `gap`; -1 for none.
int ChannelAt(const CAudioEditor3& e, int y, bool gap)
{
    // Walks down the stack as it is laid out: the top edge band, then each visible channel's
    // height followed by the interval. Hidden channels take no room. Both limits are inclusive, so
    // with an interval of 0 the shared row belongs to the upper channel.
    int y0 = e.WaveTop() + e.EdgeBand();
    for (int c = 0; c < DocumentChannels(e); ++c) {
        if (!ChannelVisible(e, c)) continue;
        const int h = ChannelHeight(e, c);
        if (!gap && y >= y0 && y <= y0 + h) return c;
        y0 += h;
        if (gap && y >= y0 && y <= y0 + e.ChannelsInterval()) return c;
        y0 += e.ChannelsInterval();
    }
    return -1;
}

// The next visible channel after c, or -1.
int NextVisible(const CAudioEditor3& e, int c)
{
    for (int n = c + 1; n < DocumentChannels(e); ++n)
        if (ChannelVisible(e, n)) return n;
    return -1;
}

// Here x is relative to the wave area, like the selection's display columns, so callers subtract
// the wave's left edge first.
bool SelectionTimeScale(const CAudioEditor3& e, const CUndoRecord& r, int x)
{
    return r.m_Selected && x >= e.SelStartX() && x <= e.SelEndX();
}

// The nearest marker to column x of the layout when x lies within 2 E of its start, end or inner
// point: its cache index, or -1.
int MarkerNear(CAudioEditor3& e, int x, int* which = nullptr)
{
    CAudioEditor3Markers* m = e.MarkersObject();
    if (!m || m->m_Cache.Count() == 0) return -1;
    int32_t index = -1, number = 0;
    // The hit test proposes a marker by byte position; the checks below then measure in columns,
    // so the reach on screen stays the same at every zoom level.
    m->HitTestMarker(e.PixelToPosition(x - e.WaveLeft()), index, number);
    if (index < 0 || index >= m->m_Cache.Count()) return -1;
    const CMarkerCacheEntry& c = m->m_Cache[index];
    const int reach = 2 * e.EdgeBand();
    auto near = [&](int64_t pos) {
        return std::abs(x - (e.WaveLeft() + e.PositionToPixel(uint64_t(std::max<int64_t>(pos, 0))))) <= reach;
    };
    const bool start = near(c.start), end = c.length > 0 && near(c.End()),
               inner = c.inner > 0 && near(c.start + c.inner);
    if (!start && !end && !inner) return -1;
    // The result doubles as the drag mode: 7 a marker without length, 8 the start of a region, 9
    // its end, 10 the inner point. The inner point wins over the end and the end over the start,
    // so a region too narrow to separate its edges is dragged by its end.
    if (which) *which = inner ? 10 : (c.length > 0 ? (end ? 9 : 8) : 7);
    return index;
}

}  // namespace

void CAudioEditor3::OnDraw(const RECT& bounds)
{
    // The same bounds again: only the cursor layer is repainted.
    if (bounds == m_LayoutRect) {
        RedrawCursorAndSelection();
        return;
    }
    // Stored before the layout work: ReadMouse measures from this rectangle, and the next request
    // with equal bounds takes the short path above.
    m_LayoutRect = bounds;
    UpdateFonts();
    // The byte range itself does not change; it is applied again under the new bounds before the
    // scales are updated.
    if (CUndoRecord* r = CurrentRecord()) SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
    UpdateScales();
}

// WM_SIZE and WM_ERASEBKGND: nothing (no erasing; the next paint request notices the new size).
LRESULT CAudioEditor3::OnSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

// The control handles no keys.
LRESULT CAudioEditor3::OnKeyDown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

// Replays the last move stored by DragSelection, so scrolling goes on while the pointer rests
// outside the wave area. The buttons and the Shift and Ctrl state are those of that move, and each
// tick also fires the mouse move event.
LRESULT CAudioEditor3::OnAutoScrollTimer(UINT, WPARAM, LPARAM, BOOL& handled)
{
    OnMouseMove(WM_MOUSEMOVE, m_LastMoveWParam, m_LastMoveLParam, handled);
    return 0;
}

// Pointer 0 means nothing special: the custom cursor if one is set, otherwise the default one. Any
// other number takes precedence over the custom cursor.
void CAudioEditor3::SetPointer(int pointer)
{
    if (!m_pWindow) return;
    if (pointer == 0 && m_CustomCursor)
        m_pWindow->SetCursorImage(*m_CustomCursor);
    else
        m_pWindow->SetCursor(pointer ? pointer : m_DefaultCursor);
}

// Handlers read this before and after SetPointer to choose between a full and a partial repaint.
// Without a window it reports the default pointer, so no change is seen.
int CAudioEditor3::CurrentPointer() const { return m_pWindow ? m_pWindow->CursorId() : m_DefaultCursor; }

// Chooses the pointer by zone and modifiers and changes nothing itself. In the wave Ctrl is tested
// before Shift, so holding both shows the speaker pointer.
int CAudioEditor3::HoverPointer(int x, int y, bool shift, bool ctrl, bool pressing)
{
    CUndoRecord* r = DataRecord(*this);
    if (!r) return 0;
    const Zone zone = ZoneAt(*this, *r, x, y, shift);
    switch (zone) {
    case Zone::kSliderInside: return pressing ? kPointerGrab : kPointerHover;
    case Zone::kSliderEdge: return kPointerSliderEdge;
    case Zone::kTimeScale:
        if (SelectionTimeScale(*this, *r, x - m_WaveLeft)) return kPointerSelectionScale;
        return ZoomedIn(*r) ? (pressing ? kPointerGrab : kPointerHover) : 0;
    case Zone::kTopBand:
    case Zone::kBottomBand: return kPointerHandles;
    case Zone::kWave: {
        if (ctrl) {
            const int c = ChannelAt(*this, y, false);
            return c >= 0 ? SpeakerPointer(m_SpeakerList[c]) : 0;
        }
        if (shift) {
            // The resize pointer needs the gap under a visible channel and another visible channel
            // further down, the same pair that OnLButtonDown requires before it starts mode 15.
            const int c = ChannelAt(*this, y, true);
            return c >= 0 && NextVisible(*this, c) >= 0 ? kPointerResize : 0;
        }
        if (m_Channels == 2 && VisibleChannelCount(*this) == 2) {
            const int c = ChannelAt(*this, y, false);
            return c == 0 ? kPointerUpper : (c == 1 ? kPointerLower : 0);
        }
        return 0;
    }
    default: return 0;
    }
}

// Writes the byte selection of the current zoom level only. The ends may come in either order and
// are limited to the data: 500 and 200 in a document of 400 bytes give 200 to 400. The selected
// flag and the display columns are left to the caller.
void CAudioEditor3::SetSelectionBytes(uint64_t start, uint64_t end)
{
    CUndoRecord* r = CurrentRecord();
    if (!r) return;
    if (start > end) std::swap(start, end);
    SelStart(*r) = InDocument(*r, int64_t(start));
    SelEnd(*r) = InDocument(*r, int64_t(end));
}

void CAudioEditor3::ToggleOperationChannel(int channel, bool only)
{
    // ChannelAt's -1 for a row outside the channels ends here, so callers can pass its result on
    // unchecked.
    if (!m_ChannelsObj || channel < 0 || channel >= DocumentChannels(*this)) return;
    if (only) {
        for (int c = 0; c < DocumentChannels(*this); ++c) m_ChannelsObj->m_OperationFlags[c] = c == channel ? 1 : 0;
    } else {
        SHORT& f = m_ChannelsObj->m_OperationFlags[channel];
        f = f ? 0 : 1;
    }
    // The count and the mask are derived from the flags, so both are refreshed after every change
    // to them.
    m_ChannelsObj->CountOperationChannels(m_Channels);
    UpdateOperationChannelMask();
}

// Picks the drag mode that OnMouseMove carries out until the button is released: 1 new selection,
// 2 slider, 4 time scale, -16 and 16 the slider's left and right edge, 7 to 10 a marker, 11 an
// edge of the selection, 12 the whole selection, 15 the channel bands. Mode 0 means no drag.
LRESULT CAudioEditor3::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    int evx = m.x, evy = m.y;
    CUndoRecord* r = DataRecord(*this);
    const int L = m_WaveLeft, R = m_WaveRight, T0 = m_WaveTop, E = m_EdgeBand;
    if (m_MouseEventsEnabled && r && m.x >= L && m.x <= R && m.y >= 0 && m.y <= LayoutHeight(*this)) {
        // With the capture, moves and the release still arrive when the pointer leaves the window.
        // OnLButtonUp gives it back.
        if (m_pWindow) m_pWindow->SetCapture();
        const int before = CurrentPointer();
        int pointer = 0;
        m_DragMode = 0;
        const Zone zone = ZoneAt(*this, *r, m.x, m.y, m.shift);
        if (zone == Zone::kSliderInside) {
            pointer = kPointerGrab;
            m_DragAnchor = m.x;
            m_DragMode = 2;
        } else if (zone == Zone::kSliderEdge) {
            pointer = kPointerSliderEdge;
            if (m.x < m_SliderLeft + m_SliderWidth / 2) {
                // For the slider's edges the anchor is the distance between pointer and edge, so
                // the edge does not jump on the first move. With the left edge at 100 and a press
                // at 98 it is 2, and moving to 90 puts the edge at 92.
                m_DragAnchor = m_SliderLeft - m.x;
                m_DragMode = -16;
            } else {
                m_DragAnchor = m.x - m_SliderWidth - m_SliderLeft;
                m_DragMode = 16;
            }
        } else if (zone == Zone::kTimeScale) {
            // Over the selected stretch the scale moves the selection; elsewhere on it a drag
            // moves the view, which needs a zoom level above 0.
            if (SelectionTimeScale(*this, *r, m.x - L)) {
                pointer = kPointerSelectionScale;
                m_DragAnchor = m.x;
                m_DragMode = 12;
            } else if (r->m_ZoomLevel > 0) {
                pointer = kPointerGrab;
                m_DragAnchor = m.x;
                m_DragMode = 4;
            }
        } else if (zone == Zone::kTopBand || zone == Zone::kBottomBand) {
            pointer = kPointerHandles;
        }
        // Stays true for a Ctrl click, which toggles the channel and then also sets the cursor
        // below. Only a Shift press that starts a band resize clears it.
        bool selectHere = zone == Zone::kWave;
        if (zone == Zone::kWave) {
            if (m.ctrl) {
                const int c = ChannelAt(*this, m.y, false);
                ToggleOperationChannel(c, false);
                if (c >= 0) pointer = SpeakerPointer(m_SpeakerList[c]);
                InvalidateView();
            } else if (m.shift) {
                const int c = ChannelAt(*this, m.y, true);
                const int next = c >= 0 ? NextVisible(*this, c) : -1;
                if (next >= 0) {
                    pointer = kPointerResize;
                    m_DragMode = 15;
                    m_ResizeUpper = c;
                    m_ResizeLower = next;
                    selectHere = false;
                }
            } else if (m_Channels == 2) {
                const int c = ChannelAt(*this, m.y, false);
                if (VisibleChannelCount(*this) == 1) {
                    pointer = ChannelVisible(*this, 0) ? kPointerUpper : kPointerLower;
                } else if (c >= 0) {
                    pointer = c == 0 ? kPointerUpper : kPointerLower;
                    // If just one channel is being operated on, a click on the other one adds it.
                    // This comes before the outer-sixth tests, which then have the last word and
                    // leave a single channel.
                    if (m_ChannelsObj && m_ChannelsObj->m_OperationCount == 1 && !m_ChannelsObj->m_OperationFlags[c])
                        ToggleOperationChannel(c, false);
                    const int h0 = ChannelHeight(*this, 0), h1 = ChannelHeight(*this, 1);
                    // With the wave's top at 10, E at 6 and an upper band 120 high, rows 11 to 35
                    // select the upper channel alone. The lower band's last sixth does the same
                    // for the lower channel.
                    if (m.y > T0 && m.y < T0 + h0 / 6 + E)
                        ToggleOperationChannel(0, true);
                    else if (m.y > m_WaveBottom - h1 / 6 - E && m.y < m_WaveBottom)
                        ToggleOperationChannel(1, true);
                }
            }
        }
        if (m_DragMode == 0 && (zone == Zone::kTopBand || zone == Zone::kBottomBand)) {
            // The handles sit half an edge band inside the selection: with E at 6, the start can
            // be grabbed from 3 columns before its column to 9 after it.
            const int xs = L + m_SelStartX + E / 2, xe = L + m_SelEndX - E / 2;
            // The byte position must be in view as well, because a display column can stand at the
            // border while the real edge is scrolled out. The opposite edge becomes the anchor and
            // stays put during the drag.
            if (InView(*r, SelStart(*r)) && std::abs(m.x - xs) <= E) {
                m_DragMode = 11;
                m_AnchorX = m_SelEndX;
            } else if (InView(*r, SelEnd(*r)) && std::abs(m.x - xe) <= E) {
                m_DragMode = 11;
                m_AnchorX = m_SelStartX;
            } else if (m_MarkerMouseEventsEnabled && m_MarkersObj) {
                int mode = 0;
                const int index = MarkerNear(*this, m.x, &mode);
                if (index >= 0) {
                    const int number = m_MarkersObj->m_Cache[index].number;
                    // Makes the marker current before the event. DragMarker later asks for the
                    // current number to find the marker it has to move.
                    m_MarkersObj->put_Num(number);
                    m_PositionObj->SelectMarkerRegion(number);
                    Fire_MarkerClick(number);
                    m_DragMode = mode;
                }
            }
        } else if (m_DragMode == 0 && selectHere) {
            const int xw = m.x - L;
            // For a click that selects, the event reports coordinates relative to the wave area;
            // other clicks report layout coordinates.
            evx = xw;
            evy = m.y - T0;
            const uint64_t p = InDocument(*r, PixelToPosition(xw));
            if (m.shift) {
                // Shift only widens: with 1000 to 2000 selected, a click at 2600 gives 1000 to
                // 2600 and a click at 1500 changes neither end. No drag mode is set, so the
                // following moves do not alter the selection.
                if (p < SelStart(*r)) SelStart(*r) = p;
                if (p > SelEnd(*r)) SelEnd(*r) = p;
                r->m_Selected = 1;
                UpdateDisplayRange();
            } else {
                m_DragMode = 1;
                r->m_Selected = 0;
                SelStart(*r) = SelEnd(*r) = p;
                m_SelStartX = m_SelEndX = m_AnchorX = PositionToPixel(p);
                // While playing, playback goes on from the new cursor.
                if (m_Status == kStatusPlaying && m_PlaybackObj) {
                    // The play type and list are read before Stop and handed to Play afterwards,
                    // and the drag mode is put back, so the selection can still be dragged after
                    // the restart.
                    const LONG type = m_PlaybackObj->m_PlayType, list = m_PlaybackObj->m_MarkersPlayList;
                    const int mode = m_DragMode;
                    Stop();
                    Play(type, list);
                    m_DragMode = mode;
                }
            }
        }
        if (m_DragMode == 15) m_ResizeAnchorY = m.y;
        SetPointer(pointer);
        // A changed pointer calls for a full repaint. Otherwise the cursor and selection are
        // enough, and during playback nothing is repainted here.
        if (CurrentPointer() != before)
            InvalidateView();
        else if (m_Status != kStatusPlaying)
            RedrawCursorAndSelection();
    }
    // Sent even when the handling above was skipped, for instance with mouse events off or no
    // data.
    Fire_MouseDown(1, m.shiftArg, evx, evy);
    return 0;
}

// Can be called at any time: the flag keeps KillTimer from running without a timer, and it is
// cleared in either case.
void CAudioEditor3::StopAutoScroll()
{
    if (m_pWindow && m_AutoScrollActive) m_pWindow->KillTimer(kAutoScrollTimer);
    m_AutoScrollActive = 0;
}

// Mode 1: the selection follows the pointer; beyond an edge the view scrolls.
int CAudioEditor3::DragSelection(const CViewMouse& m, WPARAM wParam, LPARAM lParam)
{
    // Not tested for null, since OnMouseMove calls this only after it has found a data record.
    CUndoRecord* r = DataRecord(*this);
    m_LastMoveWParam = wParam;
    m_LastMoveLParam = lParam;
    int xw = m.x - m_WaveLeft;
    const int64_t frame = FrameBytes(*this);
    const int64_t vs = int64_t(ViewStart(*r)), ve = int64_t(ViewEnd(*r)), len = std::max<int64_t>(ve - vs, 1);
    const int W = std::max(m_WaveWidth, 1);
    bool scrolled = false;
    int interval = kAutoScrollStepMs;
    // Scrolls by one whole frame where two columns cover no distance. With 4-byte frames, a view
    // of 400 bytes and 800 columns, a frame is 8 columns wide and the timer waits 200 ms, so the
    // speed stays even however wide a frame is drawn.
    auto frameStep = [&] {
        const int p = int(std::lround(double(frame) / double(len) * W));
        interval = std::abs(p) * kAutoScrollFrameMs;
        return p;
    };
    if (xw < 0 && PixelToPosition(-2) > 0) {
        const int64_t to = PixelToPosition(-2), d = vs - to;
        if (d > 0) {
            SetViewRange(uint64_t(to), uint64_t(ve - d));
            // The anchor is a column of the view, so it has to move along with the content to stay
            // on the same sound. If the view goes back 20 of its 8000 bytes over 800 columns, the
            // anchor moves 2 columns right.
            m_AnchorX += int(std::lround(double(d) / double(len) * W));
        } else {
            SetViewRange(uint64_t(std::max<int64_t>(vs - frame, 0)), uint64_t(ve - frame));
            m_AnchorX += frameStep();
        }
        xw = 0;
        scrolled = true;
    } else if (xw > m_WaveWidth && PixelToPosition(m_WaveWidth + 2) <= int64_t(r->m_DataBytes)) {
        const int64_t d = PixelToPosition(2) - vs;
        if (d > 0) {
            SetViewRange(uint64_t(vs + d), uint64_t(ve + d));
            m_AnchorX -= 2;
        } else {
            SetViewRange(uint64_t(vs + frame), uint64_t(ve + frame));
            m_AnchorX -= frameStep();
        }
        xw = m_WaveWidth;
        scrolled = true;
    } else {
        // The pointer is back inside, or the view cannot go further that way.
        StopAutoScroll();
    }
    interval = std::min(interval, kAutoScrollMaxMs);
    xw = std::clamp(xw, 0, std::max(m_WaveWidth, 0));
    // The positions from the columns as they are (the anchor may have scrolled out of the area);
    // only the display positions are limited to it.
    const uint64_t a = InDocument(*r, PixelToPosition(m_AnchorX)), b = InDocument(*r, PixelToPosition(xw));
    SetSelectionBytes(std::min(a, b), std::max(a, b));
    m_SelStartX = std::clamp(std::min(m_AnchorX, xw), 0, std::max(m_WaveWidth, 0));
    m_SelEndX = std::clamp(std::max(m_AnchorX, xw), 0, std::max(m_WaveWidth, 0));
    // A selection of no length counts as a cursor only.
    r->m_Selected = SelStart(*r) != SelEnd(*r) ? 1 : 0;
    const int before = CurrentPointer();
    if (m_Channels == 2 && VisibleChannelCount(*this) == 2 && m_ChannelsObj) {
        const int c = ChannelAt(*this, m.y, false);
        // Dragging across a channel adds it to the operation channels; none is taken out during
        // the drag.
        if (c >= 0 && !m_ChannelsObj->m_OperationFlags[c]) ToggleOperationChannel(c, false);
        if (c >= 0) SetPointer(c == 0 ? kPointerUpper : kPointerLower);
    }
    if (scrolled || CurrentPointer() != before)
        InvalidateView();
    else
        RedrawCursorAndSelection();
    Fire_ChangePosition();
    if (scrolled && m_pWindow) {
        // A running timer is kept while the interval is the same; a different interval stops it
        // and starts a new one.
        if (m_AutoScrollActive && m_AutoScrollInterval != interval) StopAutoScroll();
        if (!m_AutoScrollActive) m_pWindow->SetTimer(kAutoScrollTimer, UINT(std::max(interval, 1)));
        m_AutoScrollActive = 1;
        m_AutoScrollInterval = interval;
    }
    // The limited column, which OnMouseMove reports in its event instead of the raw position.
    return xw;
}

LRESULT CAudioEditor3::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    int evx = m.x, evy = m.y;
    const int buttons =
        ((wParam & MK_LBUTTON) ? 1 : 0) + ((wParam & MK_RBUTTON) ? 2 : 0) + ((wParam & MK_MBUTTON) ? 4 : 0);
    CUndoRecord* r = DataRecord(*this);
    const bool dragging = m.left && m_DragMode != 0;
    // While a drag mode is set but the left button is not held, moves do nothing except fire the
    // event. A held button with mode 0 is treated as plain hovering.
    if (m_MouseEventsEnabled && r && (m.left || m_DragMode == 0)) {
        const int L = m_WaveLeft;
        const int64_t frame = FrameBytes(*this);
        const int64_t vs = int64_t(ViewStart(*r)), ve = int64_t(ViewEnd(*r)), len = ve - vs;
        const int64_t bytes = int64_t(r->m_DataBytes);
        const int W = std::max(m_WaveWidth, 1);
        if (!dragging) {
            if (m.x >= L && m.x <= m_WaveRight) {
                SetPointer(HoverPointer(m.x, m.y, m.shift, m.ctrl, false));
                const Zone zone = ZoneAt(*this, *r, m.x, m.y, m.shift);
                if (zone == Zone::kTopBand || zone == Zone::kBottomBand) UpdateMarkerToolTip(m.x);
            }
        } else if (m_DragMode == 1) {
            // Holding Ctrl suspends the selection drag, so a Ctrl click that toggled a channel
            // does not turn into a selection at the first small move.
            if (!m.ctrl) {
                evx = DragSelection(m, wParam, lParam);
                evy = m.y - m_WaveTop;
            }
        } else if (m_DragMode == 2 || m_DragMode == 4) {
            const double dx = m.x - m_DragAnchor;
            // A slider column stands for a share of the whole document, a time scale column for a
            // share of the view. With 800 columns, 80000 bytes and a view of 8000, a move of 10
            // columns is 1000 bytes on the slider and 100 on the scale.
            int64_t shift = int64_t(std::llround(dx / W * double(m_DragMode == 2 ? bytes : len)));
            shift -= shift % frame;
            // A move shorter than a frame leaves the anchor where it was, so slow movement adds up
            // until it reaches one.
            if (shift != 0) {
                // The slider takes the view along with the pointer, whereas the time scale drags
                // the content, so the view goes the opposite way.
                int64_t start = m_DragMode == 2 ? vs + shift : vs - shift;
                start = std::clamp<int64_t>(start, 0, std::max<int64_t>(bytes - len, 0));
                m_DragAnchor = m.x;
                const int mode = m_DragMode;
                SetViewRange(uint64_t(start), uint64_t(start + len));
                m_DragMode = mode;
                InvalidateView();
            }
        } else if (m_DragMode == -16 || m_DragMode == 16) {
            const int mode = m_DragMode;
            if (mode == -16) {
                const int right = m_SliderLeft + m_SliderWidth;
                // The right edge stays fixed and the slider keeps at least 3 columns.
                m_SliderLeft = std::clamp(m.x + m_DragAnchor, 0, std::max(right - 3, 0));
                m_SliderWidth = std::min(right - m_SliderLeft, m_WaveWidth);
                int64_t start = int64_t(std::trunc((m_SliderLeft - L - 0.5) / W * double(bytes)));
                // Rounded to a whole frame and kept at least one frame before the view's end, so
                // the view cannot become empty.
                start = std::clamp<int64_t>(start - start % frame, 0, std::max<int64_t>(ve - frame, 0));
                SetViewRange(uint64_t(start), uint64_t(ve));
            } else {
                int rr = m.x - m_DragAnchor;
                int64_t end = bytes;
                if (rr >= m_WaveWidth) {
                    rr = m_WaveWidth;
                } else {
                    rr = std::max(rr, m_SliderLeft + 3);
                    end = int64_t(std::trunc((rr - L - 0.5) / W * double(bytes)));
                    // The counterpart for the right edge: at least one frame after the view's
                    // start and not beyond the data.
                    end = std::clamp<int64_t>(end - end % frame, vs + frame, bytes);
                }
                m_SliderWidth = std::min(rr - m_SliderLeft, m_WaveWidth);
                SetViewRange(uint64_t(vs), uint64_t(end));
            }
            m_DragMode = mode;
            InvalidateView();
        } else if (m_DragMode >= 7 && m_DragMode <= 10) {
            DragMarker(m.x);
        } else if (m_DragMode == 11) {
            const int xw = std::clamp(m.x - L, 0, std::max(m_WaveRight - L, 0));
            evx = xw;
            if (r->m_Selected && SelStart(*r) != SelEnd(*r)) {
                // Movement under 3 columns from the edge is ignored. Crossing the anchor swaps the
                // edges: with the anchor at 200, a drag of the end to 150 selects columns 150 to
                // 200.
                if (xw > m_AnchorX && std::abs(xw - m_SelEndX) >= 3) {
                    m_SelStartX = m_AnchorX;
                    m_SelEndX = xw;
                } else if (xw < m_AnchorX && std::abs(xw - m_SelStartX) >= 3) {
                    m_SelStartX = xw;
                    m_SelEndX = m_AnchorX;
                }
            } else {
                // With no selection there is no edge to pull, so the cursor and the anchor simply
                // follow the pointer.
                m_SelStartX = m_SelEndX = m_AnchorX = xw;
            }
            m_SelEndX = std::min(m_SelEndX, m_WaveWidth);
            // An edge outside the view whose column still stands at the border keeps its bytes.
            // Converting the column would cut the selection to the view: with the view starting at
            // 5000 and the selection at 2000, the start stays 2000. The end is handled the same
            // way.
            const uint64_t s = InView(*r, SelStart(*r)) || m_SelStartX != 0
                                   ? InDocument(*r, PixelToPosition(m_SelStartX))
                                   : SelStart(*r);
            const uint64_t e = InView(*r, SelEnd(*r)) || m_SelEndX != m_WaveWidth
                                   ? InDocument(*r, PixelToPosition(m_SelEndX))
                                   : SelEnd(*r);
            SetSelectionBytes(s, std::max(s, e));
            RedrawCursorAndSelection();
            Fire_ChangePosition();
        } else if (m_DragMode == 12) {
            const int dx = m.x - m_DragAnchor;
            // The bytes covered by the moved columns, measured from the view's left edge.
            const int64_t d = PixelToPosition(std::abs(dx)) - vs;
            const int64_t ss = int64_t(SelStart(*r)), se = int64_t(SelEnd(*r)), width = se - ss;
            int64_t ns = ss;
            // The length is preserved at both ends of the document. Moving 1000 to 3000 by 9000 in
            // 10000 bytes gives 8000 to 10000, and moving it back by 1500 gives 0 to 2000.
            if (dx < 0)
                ns = std::max<int64_t>(ss - d, 0);
            else if (dx > 0)
                ns = std::min<int64_t>(se + d, bytes) - width;
            SetSelectionBytes(uint64_t(ns), uint64_t(ns + width));
            m_DragAnchor = m.x;
            UpdateDisplayRange();
        } else if (m_DragMode == 15) {
            ResizeBands(std::max(m.y, 0));
        }
    }
    Fire_MouseMove(buttons, m.shiftArg, evx, evy);
    return 0;
}

void CAudioEditor3::DragMarker(int x)
{
    CUndoRecord* r = DataRecord(*this);
    CAudioEditor3Markers* markers = m_MarkersObj;
    if (!r || !markers) return;
    LONG number = 0;
    markers->get_Num(&number);
    const CMarkerCacheEntry* entry = nullptr;
    // Looked up by number, since the drag remembers the marker's number and not its place in the
    // cache.
    for (const auto& c : markers->m_Cache.Entries())
        if (c.number == number) entry = &c;
    if (!entry) return;
    const int64_t frame = FrameBytes(*this);
    const int64_t p = int64_t(InDocument(*r, PixelToPosition(x - m_WaveLeft)));
    // Copied now because the calls below change the marker this entry describes.
    const int64_t s = entry->start, e = entry->End();
    if (m_DragMode == 7) {
        // The markers object takes frames while positions here are bytes, hence the divisions.
        markers->MoveMarker(p / frame, 0);
    } else if (m_DragMode == 8 || m_DragMode == 9) {
        // Dragging the end of 1000 to 2000 down to 600 gives 600 to 1000 and turns mode 9 into 8.
        // On the next move the fixed edge is then the region's new end, 1000, which is the same
        // point as before.
        const int64_t fixed = m_DragMode == 9 ? s : e;
        // Passing the fixed edge turns the drag into one of the other edge.
        if (m_DragMode == 9 && p < fixed)
            m_DragMode = 8;
        else if (m_DragMode == 8 && p > fixed)
            m_DragMode = 9;
        const int64_t lo = std::min(p, fixed), hi = std::max(p, fixed);
        SetSelectionBytes(uint64_t(lo), uint64_t(hi));
        r->m_Selected = hi > lo ? 1 : 0;
        m_SelStartX = PositionToPixel(uint64_t(lo));
        m_SelEndX = PositionToPixel(uint64_t(hi));
        markers->MoveMarker(lo / frame, int32_t(std::min<int64_t>((hi - lo) / frame, INT32_MAX)));
    } else {
        // The inner point is an offset from the marker's start and cannot go before it.
        markers->SetMarkerInnerPoint(std::max<int64_t>(0, p - s) / frame);
    }
    Fire_ChangeMarker(number);
}

void CAudioEditor3::ResizeBands(int y)
{
    const int dy = y - m_ResizeAnchorY;
    // Moves under 2 rows are skipped without moving the anchor, so they add up.
    if (std::abs(dy) < 2 || !m_ChannelsObj || m_ResizeUpper < 0 || m_ResizeLower < 0) return;
    int& upper = m_ChannelsObj->m_Heights[m_ResizeUpper];
    int& lower = m_ChannelsObj->m_Heights[m_ResizeLower];
    // A step that would push either band below the minimum is dropped whole and ends the drag: a
    // lower band of 30 rows stays at 30 when 12 are asked of it. The two resize indices stay set,
    // so OnLButtonUp still takes over the heights reached.
    if (lower - dy < kMinBandHeight || upper + dy < kMinBandHeight) {
        m_DragMode = 0;
        return;
    }
    // What one band gains the other loses, so their total height stays the same.
    upper += dy;
    lower -= dy;
    m_ResizeAnchorY = y;
    if (m_ViewType == 1) BuildSpectrum();
    // The quick way repaints only; the shares and the scale layer then wait for the button's
    // release.
    if (m_FastChannelResize || !ScaleY(*this).visible) {
        InvalidateView();
        return;
    }
    TakeBandShares();
    RebuildScaleLayer();
}

void CAudioEditor3::TakeBandShares()
{
    if (m_ChannelSpace <= 0 || !m_ChannelsObj) return;
    for (int c : {m_ResizeUpper, m_ResizeLower}) {
        if (c < 0) continue;
        // Keeps the height as a fraction of the channel space, 150 of 600 rows being 0.25. The
        // check for a positive space above prevents a division by zero.
        m_ChannelShare[c] = double(m_ChannelsObj->m_Heights[c]) / m_ChannelSpace;
        UpdateAmplitudeScale(c);
    }
}

LRESULT CAudioEditor3::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    // Done before any condition, so the timer cannot outlive the button press.
    StopAutoScroll();
    CUndoRecord* r = DataRecord(*this);
    if (m_MouseEventsEnabled && r) {
        const Zone zone = ZoneAt(*this, *r, m.x, m.y, m.shift);
        SetPointer(zone == Zone::kTimeScale ? kPointerHover : HoverPointer(m.x, m.y, m.shift, m.ctrl, false));
        if (m_pWindow) m_pWindow->ReleaseCapture();
        // A new selection narrower than 3 pixels (5 while playing) is a cursor at its start.
        const int narrow = m_Status == kStatusPlaying ? 5 : 3;
        // Only a drag from mode 1 is collapsed; a narrow selection made by pulling an edge stays
        // as it is.
        if (m_DragMode == 1 && m_SelEndX - m_SelStartX < narrow) {
            r->m_Selected = 0;
            SelEnd(*r) = SelStart(*r);
            m_SelEndX = m_SelStartX;
            if (m_Status != kStatusPlaying) RedrawCursorAndSelection();
            Fire_ChangePosition();
        }
        // The second case is a resize that ResizeBands ended early at the minimum height: the mode
        // is already 0 but the indices still name the two bands.
        if (m_DragMode == 15 || (m_DragMode == 0 && m_ResizeUpper >= 0 && m_ResizeLower >= 0)) {
            TakeBandShares();
            RebuildScaleLayer();
            m_ResizeUpper = m_ResizeLower = -1;
        }
        // Cleared last, since the steps above still depend on the mode.
        m_DragMode = 0;
    }
    Fire_MouseUp(1, m.shiftArg, m.x, m.y);
    return 0;
}

LRESULT CAudioEditor3::OnLButtonDblClk(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    if (!m_MouseEventsEnabled) {
        Fire_DblClick();
        return 0;
    }
    CUndoRecord* r = DataRecord(*this);
    if (!r || m.x < m_WaveLeft || m.x > m_WaveRight || m.y > LayoutHeight(*this)) return 0;
    SetPointer(HoverPointer(m.x, m.y, m.shift, m.ctrl, false));
    // The slack of 5 makes the slider's edges count as inside, so a double click beside the slider
    // is not taken for one on the top band.
    const Zone zone = ZoneAt(*this, *r, m.x, m.y, m.shift, 5);
    if (zone == Zone::kWave) {
        Fire_DblClick();
        return 0;
    }
    if ((zone != Zone::kTopBand && zone != Zone::kBottomBand) || !m_MarkerMouseEventsEnabled || !m_MarkersObj) return 0;
    const int index = MarkerNear(*this, m.x);
    // A double click on an existing marker deletes it; elsewhere in the bands it inserts one.
    if (index >= 0) {
        m_MarkersObj->put_Num(m_MarkersObj->m_Cache[index].number);
        m_MarkersObj->Delete();
        return 0;
    }
    const int64_t frame = FrameBytes(*this);
    LONG position = 0, length = 0;
    // A selection becomes a region of its length. Without one, the marker goes to the cursor if
    // the click was within two edge bands of it, otherwise under the pointer. Values are in
    // frames, capped at INT32_MAX.
    if (r->m_Selected && SelEnd(*r) > SelStart(*r)) {
        position = LONG(std::min<uint64_t>(SelStart(*r) / uint64_t(frame), INT32_MAX));
        length = LONG(std::min<uint64_t>((SelEnd(*r) - SelStart(*r)) / uint64_t(frame), INT32_MAX));
    } else if (std::abs(m.x - m_WaveLeft - m_SelStartX) <= 2 * m_EdgeBand) {
        position = LONG(std::min<uint64_t>(SelStart(*r) / uint64_t(frame), INT32_MAX));
    } else {
        position =
            LONG(std::min<uint64_t>(InDocument(*r, PixelToPosition(m.x - m_WaveLeft)) / uint64_t(frame), INT32_MAX));
    }
    LONG count = 0;
    m_MarkersObj->get_Count(&count);
    // Numbered from the count before the insertion, so with 3 markers present the new label is
    // "Marker 4".
    const std::string label = "Marker " + std::to_string(count + 1);
    m_MarkersObj->Insert(position, length, CComBSTR(label), CComBSTR(""));
    Fire_NewMarker(r->m_MarkerCount);
    return 0;
}

LRESULT CAudioEditor3::OnRButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    if (m_MouseEventsEnabled) {
        const int W = LayoutWidth(*this), H = LayoutHeight(*this), E = m_EdgeBand;
        const ScaleSettings sx = ScaleX(*this), sy = ScaleY(*this);
        const bool left = sy.orientation == 2;
        // The scale areas reach 3 pixels past the scales themselves. With a height of 400, a
        // 30-row time scale and E at 6, the time scale takes rows 367 to 400 and the waveform ends
        // at row 361. The tests are independent of each other, so a press near a corner can raise
        // both scale events.
        if (sx.visible && m_ScaleXHeight > 0 && m.x >= m_WaveLeft && m.x <= m_WaveRight &&
            m.y >= H - m_ScaleXHeight - 3 && m.y <= H)
            Fire_ScaleXClick();
        if (sy.visible && m_ScaleYWidth > 0 && m.y >= 0 && m.y <= H - m_ScaleXHeight &&
            (left ? (m.x >= 0 && m.x <= m_ScaleYWidth + 3) : (m.x >= W - m_ScaleYWidth - 3 && m.x <= W)))
            Fire_ScaleYClick();
        const int bottom = m_ScaleXHeight > 0 ? H - m_ScaleXHeight - E - 3 : H - E;
        const bool inWidth = m_ScaleYWidth > 0 ? (left ? m.x >= m_ScaleYWidth + 3 && m.x <= m_WaveRight
                                                       : m.x >= m_WaveLeft && m.x <= W - m_ScaleYWidth - 3)
                                               : m.x >= m_WaveLeft && m.x <= m_WaveRight;
        if (m.y >= m_WaveTop + E && m.y <= bottom && inWidth) Fire_WaveformRClick();
        if (DataRecord(*this) && m.x >= m_WaveLeft && m.x <= m_WaveRight)
            SetPointer(HoverPointer(m.x, m.y, m.shift, m.ctrl, false));
    }
    // Follows the more specific click events, so a container receives those first.
    Fire_MouseDown(2, m.shiftArg, m.x, m.y);
    return 0;
}

LRESULT CAudioEditor3::OnRButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    if (m_MouseEventsEnabled && DataRecord(*this)) SetPointer(HoverPointer(m.x, m.y, m.shift, m.ctrl, false));
    Fire_MouseUp(2, m.shiftArg, m.x, m.y);
    return 0;
}

LRESULT CAudioEditor3::OnRButtonDblClk(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const Mouse m = ReadMouse(*this, wParam, lParam);
    CUndoRecord* r = DataRecord(*this);
    // With mouse events off a double click anywhere is reported; with them on, only one in the
    // wave.
    if (!m_MouseEventsEnabled || (r && ZoneAt(*this, *r, m.x, m.y, m.shift) == Zone::kWave)) Fire_DblClick();
    return 0;
}

LRESULT CAudioEditor3::OnMouseWheel(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    CUndoRecord* r = DataRecord(*this);
    if (!m_MouseEventsEnabled || !r || !m_pWindow) return 0;
    if (m_Status != 0) return 0;
    // Unlike the other mouse messages, the wheel message carries screen coordinates, so they are
    // converted to the client area before the layout corner and the wave's origin are subtracted.
    const POINT client = m_pWindow->ScreenToClient({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    const int xw = client.x - int(m_LayoutRect.left) - m_WaveLeft, yw = client.y - int(m_LayoutRect.top) - m_WaveTop;
    if (xw < 0 || xw > m_WaveWidth || yw < 0 || yw > m_WaveHeight || m_WaveWidth <= 0) return 0;
    const int64_t frame = FrameBytes(*this);
    const double vs = double(ViewStart(*r)), len = double(ViewEnd(*r) - ViewStart(*r));
    const double f = double(xw) / m_WaveWidth;
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    if (r->m_ZoomLevel == 0) m_SelectionZoomLevel = 0;
    if (delta > 0) {
        // Removes a quarter of the view, split so that the sound under the pointer stays there.
        // From 1000 with a length of 8000 and the pointer in the middle, the view becomes 2000 to
        // 8000, and 5000 stays under the pointer.
        const int64_t start = int64_t(std::trunc(len * f * 0.25 + vs));
        const int64_t end = int64_t(double(start) + 0.75 * len);
        const int64_t s = start / frame, e = end / frame;
        // Both ends are cut to whole frames, and a result shorter than 2 frames is not applied.
        if (std::llabs(e - s) >= 2) ZoomBytes(s * frame, e * frame);
    } else if (delta < 0) {
        if (len >= double(r->m_DataBytes)) return 0;
        // One level out: a view 1 / 0.75 as long around the pointer.
        const int level = std::max(r->m_ZoomLevel - 1, 0);
        // The level can be -1 from here until ZoomBytes has run, and must not be used as an index
        // meanwhile. The view's start and length were read earlier for that reason; if the level
        // is still negative afterwards, it is set to the target.
        r->m_ZoomLevel = level - 1;
        // Adds a third of the length, split by the pointer's position, which reverses the step
        // inwards: 2000 to 8000 around the middle becomes 1000 to 9000.
        const int64_t start = int64_t(std::trunc(vs - len * f / 3));
        const int64_t end = int64_t(double(start) + len / 0.75);
        ZoomBytes((start / frame) * frame, (end / frame) * frame);
        if (r->m_ZoomLevel < 0) r->m_ZoomLevel = level;
    }
    m_SelectionZoomLevel = r->m_ZoomLevel;
    return 0;
}

void CAudioEditor3::UpdateMarkerToolTip(int x)
{
    if (!m_MarkerToolTipEnabled || !m_pWindow || !m_MarkersObj) return;
    const int index = MarkerNear(*this, x);
    if (index < 0) {
        // Clears the text so that the label of the previous marker does not linger away from it.
        m_pWindow->SetToolTip("");
        return;
    }
    // Labels come from files: shown as plain text, never as markup.
    const QString label = QString::fromUtf16(m_MarkersObj->m_Cache[index].label);
    m_pWindow->SetToolTip(label.isEmpty() ? std::string() : label.toHtmlEscaped().toStdString());
}
