// The mouse in the view: selecting, the events, auto-scroll on the window timer, marker dragging,
// the wheel, double clicks and the slider; and random messages that must keep the selection in
// the document.
#include "ViewFixture.h"

#include "wavepane/document/AudioEditor3Markers.h"

#include <random>

using namespace viewtest;

namespace {

constexpr int kRate = 44100;

struct MouseEvent {
    char kind;  // 'D' down, 'U' up, 'M' move
    // Where x and y are measured from depends on the kind: from the waveform area for a press or
    // move, but from the layout for a release.
    LONG button, shift, x, y;
};

// Stores what the control fires between DispEventAdvise and DispEventUnadvise, in order of
// arrival, so tests can check both the arguments and the number of calls.
class MouseRecorder : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT MouseDown(INT b, INT s, LONG x, LONG y) override { return Add('D', b, s, x, y); }
    HRESULT MouseUp(INT b, INT s, LONG x, LONG y) override { return Add('U', b, s, x, y); }
    HRESULT MouseMove(INT b, INT s, LONG x, LONG y) override { return Add('M', b, s, x, y); }
    HRESULT ChangePosition() override
    {
        ++positions;
        return S_OK;
    }
    HRESULT DblClick() override
    {
        ++doubleClicks;
        return S_OK;
    }
    HRESULT MarkerClick(LONG n) override
    {
        markerClicks.push_back(n);
        return S_OK;
    }
    HRESULT ChangeMarker(LONG n) override
    {
        markerChanges.push_back(n);
        return S_OK;
    }
    HRESULT NewMarker(LONG n) override
    {
        newMarkers.push_back(n);
        return S_OK;
    }
    std::vector<MouseEvent> events;
    std::vector<LONG> markerClicks, markerChanges, newMarkers;
    int positions = 0, doubleClicks = 0;

private:
    HRESULT Add(char k, LONG b, LONG s, LONG x, LONG y)
    {
        events.push_back({k, b, s, x, y});
        return S_OK;
    }
};

void HideScales(IAudioEditor3* e)
{
    CComPtr<IAudioEditor3Scale> sx, sy;
    e->get_ScaleX(&sx);
    e->get_ScaleY(&sy);
    sx->put_Visible(VARIANT_FALSE);
    sy->put_Visible(VARIANT_FALSE);
}

// Start and end in frames, read fresh from the control at each call. A plain cursor has both
// equal.
std::pair<LONGLONG, LONGLONG> Selection(IAudioEditor3* e)
{
    CComPtr<IAudioEditor3Position> pos;
    e->get_Position(&pos);
    LONGLONG a = 0, b = 0;
    pos->get_StartSelect(&a);
    pos->get_EndSelect(&b);
    return {a, b};
}

TEST_F(ViewTest, PressMoveAndReleaseSelectAndFireTheMouseEvents)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 10 * kRate, [](int64_t, int) { return 0; }));
    v.w->PaintPending();
    ASSERT_EQ(v.ed->WaveWidth(), 595);
    MouseRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(v.e), S_OK);
    const QRgb before = v.w->Pixel(103, 150);
    v.w->SetAltKey(true);
    // MK_SHIFT * 0 adds nothing, so the message carries the left button alone. Mouse messages have
    // no bit for Alt, which is why the window's key state is set for this press and cleared again
    // before the move.
    v.w->Mouse(WM_LBUTTONDOWN, 102, 150, MK_LBUTTON | MK_SHIFT * 0);
    v.w->SetAltKey(false);
    v.w->Mouse(WM_MOUSEMOVE, 105, 150, MK_LBUTTON);
    v.w->Mouse(WM_LBUTTONUP, 105, 150, 0);
    sink.DispEventUnadvise();
    // Column 100 of 595 over 441000 frames and column 103.
    EXPECT_EQ(Selection(v.e), (std::pair<LONGLONG, LONGLONG>(74118, 76341)));
    VARIANT_BOOL selected = 0;
    CComPtr<IAudioEditor3Position> pos;
    v.e->get_Position(&pos);
    pos->get_Selected(&selected);
    EXPECT_NE(selected, 0);
    ASSERT_EQ(sink.events.size(), 3u);
    const MouseEvent& down = sink.events[0];
    EXPECT_EQ(down.kind, 'D');
    EXPECT_EQ(down.button, 1);
    EXPECT_EQ(down.shift, 4) << "Alt from the keyboard state";
    EXPECT_EQ(down.x, 100) << "relative to the waveform area";
    EXPECT_EQ(down.y, 150 - 13);
    EXPECT_EQ(sink.events[1].kind, 'M');
    EXPECT_EQ(sink.events[1].button, 1);
    EXPECT_EQ(sink.events[1].x, 103);
    EXPECT_EQ(sink.events[2].kind, 'U');
    EXPECT_EQ(sink.events[2].x, 105) << "relative to the layout";
    EXPECT_GE(sink.positions, 1);
    EXPECT_NE(v.w->Pixel(103, 150), before) << "the selection is painted";
    EXPECT_EQ(v.w->Pixel(103, 150), 0xFF646464u);

    // 2 pixels: a cursor at the start.
    v.w->Mouse(WM_LBUTTONDOWN, 302, 150, MK_LBUTTON);
    v.w->Mouse(WM_MOUSEMOVE, 304, 150, MK_LBUTTON);
    v.w->Mouse(WM_LBUTTONUP, 304, 150, 0);
    const auto cursor = Selection(v.e);
    EXPECT_EQ(cursor.first, cursor.second);
    pos->get_Selected(&selected);
    EXPECT_EQ(selected, 0);
}

TEST_F(ViewTest, DraggingPastTheRightEdgeScrollsOnTheTimerUntilRelease)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 10 * kRate, [](int64_t, int) { return 0; }));
    ASSERT_EQ(v.e->Zoom(0, 44100), S_OK);
    CUndoRecord* r = v.ed->CurrentRecord();
    // View bounds are kept per zoom level and in bytes. The level is looked up at each read, while
    // the record itself stays the current one throughout.
    const uint64_t start = r->m_ViewStart[r->m_ZoomLevel];
    v.w->Mouse(WM_LBUTTONDOWN, 300, 150, MK_LBUTTON);
    // The move beyond the window's 600 pixels scrolls once by itself and starts timer 1; from then
    // on the timer continues the scroll with the pointer at rest.
    v.w->Mouse(WM_MOUSEMOVE, 650, 150, MK_LBUTTON);
    ASSERT_TRUE(v.w->HasTimer(1));
    EXPECT_EQ(v.w->TimerInterval(1), 50u) << "2 pixels per 50 ms";
    const uint64_t after1 = r->m_ViewStart[r->m_ZoomLevel];
    EXPECT_GT(after1, start);
    // Two pixels of a view of 44100 frames over 595 columns.
    const int64_t step = v.ed->PixelToPosition(2) - v.ed->PixelToPosition(0);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(v.w->FireTimer(1));
    EXPECT_NEAR(double(r->m_ViewStart[r->m_ZoomLevel] - after1), 5.0 * double(step), 5.0 * 2);
    const auto sel = Selection(v.e);
    // The selection is in frames and the view in bytes, hence the factor of 2.
    EXPECT_EQ(uint64_t(sel.second) * 2, r->m_ViewEnd[r->m_ZoomLevel]) << "the selection reaches the view's end";
    EXPECT_LT(sel.first, sel.second);
    v.w->Mouse(WM_LBUTTONUP, 650, 150, 0);
    EXPECT_FALSE(v.w->HasTimer(1));
    const uint64_t stopped = r->m_ViewStart[r->m_ZoomLevel];
    // A move without a button after the release must not start the scroll again, although the
    // pointer is still outside.
    v.w->Mouse(WM_MOUSEMOVE, 660, 150, 0);
    EXPECT_EQ(r->m_ViewStart[r->m_ZoomLevel], stopped);

    // At 10 pixels per frame the view moves one frame per 10 x 25 = 250 ms.
    ASSERT_EQ(v.e->ZoomFull(), S_OK);
    ASSERT_EQ(v.e->Zoom(1000, 1000 + 60), S_OK);  // 59.5 frames over 595 pixels
    v.w->Mouse(WM_LBUTTONDOWN, 300, 150, MK_LBUTTON);
    v.w->Mouse(WM_MOUSEMOVE, 650, 150, MK_LBUTTON);
    EXPECT_EQ(v.w->TimerInterval(1), 250u);
    v.w->Mouse(WM_LBUTTONUP, 650, 150, 0);
}

TEST_F(ViewTest, WheelDoubleClickAndSliderChangeTheViewAndSelection)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    const int64_t N = 10 * kRate;
    ASSERT_TRUE(Open(v, kRate, 1, 16, N, [](int64_t, int) { return 0; }));
    CAudioEditor3TestAccess ed = v.ed;
    CUndoRecord* r = ed->CurrentRecord();
    // Gives the current level's bounds in frames; it reads the zoom level each time because the
    // wheel changes it.
    auto view = [&] {
        return std::pair<int64_t, int64_t>(int64_t(r->m_ViewStart[r->m_ZoomLevel]) / 2,
                                           int64_t(r->m_ViewEnd[r->m_ZoomLevel]) / 2);
    };
    MouseRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(v.e), S_OK);
    // Wheel forward at the left edge keeps the start and shows 75 %.
    v.w->Wheel(120, 2, 150);
    EXPECT_EQ(r->m_ZoomLevel, 1);
    // Three quarters of 441000 frames is 330750.
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(0, 330750)));
    // At the right edge the end stays (the start moves by a quarter).
    v.w->Wheel(120, 597, 150);
    // A quarter of 330750 is 82687.5, cut to 82687.
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(82687, 330750)));
    // Backward: one level out.
    v.w->Wheel(-120, 2, 150);
    EXPECT_EQ(r->m_ZoomLevel, 1);
    EXPECT_EQ(view().first, 82687);
    // Outside the waveform area the wheel does nothing.
    const auto kept = view();
    // The point is left of the area, which starts at x = 2, and above its top at 13.
    v.w->Wheel(120, 1, 5);
    EXPECT_EQ(view(), kept);
    // The slider drags the view; it cannot leave the document.
    ASSERT_EQ(v.e->Zoom(0, 44100), S_OK);
    const int mid = ed->SliderLeft() + ed->SliderWidth() / 2;
    v.w->Mouse(WM_LBUTTONDOWN, mid, 5, MK_LBUTTON);
    EXPECT_EQ(ed.DragMode(), 2);
    v.w->Mouse(WM_MOUSEMOVE, mid + 30, 5, MK_LBUTTON);
    // A slider drag is measured on the scale of the whole document, not of the view: 30 of 595
    // columns are 44471 bytes, or frame 22235. The view keeps its length of 44100 frames while it
    // moves, which the next check relies on.
    EXPECT_EQ(view().first, int64_t(std::llround(30.0 / 595 * 882000)) / 2);
    v.w->Mouse(WM_MOUSEMOVE, mid + 2000, 5, MK_LBUTTON);
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(N - 44100, N))) << "the end of the document can be reached";
    v.w->Mouse(WM_LBUTTONUP, mid + 2000, 5, 0);
    // A double click in the waveform area fires DblClick; in the top band it adds a marker.
    v.w->Mouse(WM_LBUTTONDBLCLK, 300, 150, 0);
    EXPECT_EQ(sink.doubleClicks, 1);
    // The whole document is shown again, so the column of the next double click maps to a position
    // in all of it. Row 15 is in the top band, just below the area's top at 13.
    ASSERT_EQ(v.e->ZoomFull(), S_OK);
    v.w->Mouse(WM_LBUTTONDBLCLK, 400, 15, 0);
    ASSERT_EQ(sink.newMarkers.size(), 1u);
    EXPECT_EQ(sink.newMarkers[0], 1);
    CComPtr<IAudioEditor3Markers> markers;
    v.e->get_Markers(&markers);
    LONG count = 0;
    markers->get_Count(&count);
    EXPECT_EQ(count, 1);
    markers->put_Num(1);
    CComBSTR label;
    markers->get_Label(&label);
    EXPECT_EQ(BstrToUtf8(label), "Marker 1");
    LONG position = 0;
    markers->get_Position(&position);
    EXPECT_EQ(position, LONG(v.ed->PixelToPosition(398) / 2));
    // A double click on its handle deletes it.
    v.w->Mouse(WM_LBUTTONDBLCLK, 400, 15, 0);
    markers->get_Count(&count);
    EXPECT_EQ(count, 0);
    // Mouse editing off: a double click only fires the event.
    v.e->put_MouseEventsEnabled(VARIANT_FALSE);
    v.w->Mouse(WM_LBUTTONDBLCLK, 400, 15, 0);
    markers->get_Count(&count);
    EXPECT_EQ(count, 0);
    // One from the waveform area and one from this last click: the double clicks that added and
    // deleted the marker did not fire DblClick.
    EXPECT_EQ(sink.doubleClicks, 2);
    sink.DispEventUnadvise();
}

TEST_F(ViewTest, DraggingAMarkerMovesItInTheDocument)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 10 * kRate, [](int64_t, int) { return 0; }));
    CComPtr<IAudioEditor3Markers> markers;
    v.e->get_Markers(&markers);
    ASSERT_EQ(markers->Insert(44100, 44100, CComBSTR("range"), CComBSTR("")), S_OK);
    v.w->PaintPending();
    MouseRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(v.e), S_OK);
    // The range runs from frame 44100 to 88200; its end is doubled to bytes and shifted by the 2
    // pixels left of the area.
    const int endX = 2 + v.ed->PositionToPixel(2 * 88200);
    // Grab the end handle in the top band and pull it left of the start: it becomes the start.
    v.w->Mouse(WM_LBUTTONDOWN, endX, 16, MK_LBUTTON);
    EXPECT_EQ(v.ed.DragMode(), 9);
    ASSERT_EQ(sink.markerClicks.size(), 1u);
    const int to = 2 + v.ed->PositionToPixel(2 * 22050);
    v.w->Mouse(WM_MOUSEMOVE, to, 16, MK_LBUTTON);
    v.w->Mouse(WM_LBUTTONUP, to, 16, 0);
    sink.DispEventUnadvise();
    EXPECT_EQ(v.ed.DragMode(), 0);
    EXPECT_FALSE(sink.markerChanges.empty());
    markers->put_Num(1);
    LONG position = 0, length = 0;
    markers->get_Position(&position);
    markers->get_Length(&length);
    // The expected start is worked back from the pixel, since a column covers about 741 frames and
    // 22050 itself can't be hit exactly.
    const LONG p = LONG(v.ed->PixelToPosition(to - 2) / 2);
    EXPECT_EQ(position, p);
    EXPECT_EQ(length, 44100 - p) << "from the pointer to the old start";
    // The selection follows the dragged marker, with its ends in the right order although they
    // crossed.
    EXPECT_EQ(Selection(v.e), (std::pair<LONGLONG, LONGLONG>(p, 44100)));
}

TEST_F(ViewTest, RandomMessagesKeepTheSelectionInTheDocument)
{
    // A fixed seed with plain remainders gives the same sequence with each standard library, so
    // the step number printed on failure is enough to repeat it.
    std::mt19937 random(1234);
    const struct {
        int64_t frames;
        int channels;
    } kDocs[] = {{1, 1}, {2, 2}, {3600 * 1000, 1}};
    // Moves are listed three times so that drags have something to work with between a press and a
    // release.
    const UINT kMessages[] = {WM_LBUTTONDOWN,   WM_MOUSEMOVE,     WM_MOUSEMOVE,   WM_MOUSEMOVE,
                              WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP,
                              WM_RBUTTONDBLCLK, WM_MOUSEWHEEL,    WM_KEYDOWN,     WM_TIMER};
    for (const auto& d : kDocs) {
        View v = MakeView(600, 300);
        ASSERT_TRUE(v.w);
        ASSERT_TRUE(Open(v, 1000, d.channels, 16, d.frames,
                         [](int64_t f, int c) { return int32_t((f * 13 + c) % 2000) - 1000; }));
        CComPtr<IAudioEditor3Markers> markers;
        v.e->get_Markers(&markers);
        // Half the document's length, so with a single frame it is a marker of length 0 rather
        // than a range.
        markers->Insert(0, LONG(d.frames / 2), CComBSTR("m"), CComBSTR(""));
        for (int i = 0; i < 10000; ++i) {
            if (i % 2000 == 0) {
                // Sizes go down to 1 x 1, too small for the margins and scales, and the change can
                // come in the middle of a drag.
                const int w = 1 + int(random() % 2000), h = 1 + int(random() % 1000);
                v.w->SetSize(w, h);
                v.w->PaintPending();
            }
            const UINT msg = kMessages[random() % std::size(kMessages)];
            // Coordinates reach from 20 pixels before the window to 19 past its far edge, so drags
            // also leave it on each side.
            const int x = int(random() % (v.w->Width() + 40)) - 20, y = int(random() % (v.w->Height() + 40)) - 20;
            // The key bits are random too and may contradict the message, such as a move that
            // claims no button during a drag.
            const WPARAM keys = WPARAM(random() % 0x80);
            if (msg == WM_MOUSEWHEEL)
                v.w->Wheel((random() % 2) ? 120 : -120, x, y, keys);
            else if (msg == WM_KEYDOWN)
                v.w->Key(WM_KEYDOWN, int(random() % 0x80));
            else if (msg == WM_TIMER)
                v.w->FireTimer(1);
            else
                v.w->Mouse(msg, x, y, keys);
            if (i % 97 == 0) v.w->PaintPending();
            const auto sel = Selection(v.e);
            // Checked after each message and not just at the end, so the first one that breaks 0
            // <= start <= end <= frames is the one reported.
            ASSERT_GE(sel.first, 0) << i;
            ASSERT_LE(sel.first, sel.second) << i;
            ASSERT_LE(sel.second, d.frames) << i;
        }
    }
}

}  // namespace
