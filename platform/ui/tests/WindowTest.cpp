/*
 * Exercises the window through its virtual form, and the control layer on top of it. A recording
 * sink stands in for the owner, so most tests make a call, then compare the messages that arrived
 * and the state the window kept. Creating a window already delivers WM_SIZE, which is why many
 * tests clear the record before the part they check. The last test replaces the recorder with a
 * small control whose message map and OnDraw receive the messages.
 */
#include "platform/ui/WindowControlImpl.h"
#include "platform/ui/WindowVirtual.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace platform::ui;

namespace {

struct Message {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Records what reaches it; handles everything with result 7.
class Recorder : public WindowMessageSink {
public:
    BOOL OnWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        got.push_back({message, wParam, lParam});
        // The hook runs inside the delivery, after the message is recorded, so a test can call
        // back into the window as a real owner might.
        if (onMessage) onMessage(message);
        result = 7;
        return TRUE;
    }
    std::vector<UINT> Kinds() const
    {
        std::vector<UINT> k;
        for (const Message& m : got) k.push_back(m.message);
        return k;
    }
    std::vector<Message> got;
    std::function<void(UINT)> onMessage;
};

TEST(WindowVirtual, ASizeChangeDeliversWmSizeAndInvalidatesEverything)
{
    Recorder sink;
    WindowVirtual w(&sink, 300, 120);
    // The constructor itself sized the window, so the message is there before the test does
    // anything.
    ASSERT_EQ(sink.Kinds(), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(LOWORD(uintptr_t(sink.got[0].lParam)), 300);
    EXPECT_EQ(HIWORD(uintptr_t(sink.got[0].lParam)), 120);
    EXPECT_EQ(w.Surface().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(w.Surface().size(), QSize(300, 120));
    EXPECT_TRUE(w.IsInvalid());
    EXPECT_EQ(w.InvalidArea(), (RECT{0, 0, 300, 120}));

    EXPECT_TRUE(w.PaintPending());
    EXPECT_EQ(sink.got.back().message, UINT(WM_PAINT));
    EXPECT_FALSE(w.IsInvalid());
    EXPECT_FALSE(w.PaintPending()) << "nothing left to paint";

    sink.got.clear();
    w.SetSize(300, 120);
    EXPECT_TRUE(sink.got.empty()) << "the same size is no change";
    // One pixel of difference is enough for a new surface and a new WM_SIZE.
    w.SetSize(301, 120);
    ASSERT_EQ(sink.Kinds(), std::vector<UINT>{WM_SIZE});
    EXPECT_EQ(w.Surface().size(), QSize(301, 120));
    EXPECT_EQ(w.ClientRect(), (RECT{0, 0, 301, 120}));
}

TEST(WindowVirtual, InvalidAreasAreClippedAndJoined)
{
    Recorder sink;
    WindowVirtual w(&sink, 100, 50);
    w.PaintPending();
    w.InvalidateRect({-10, 5, 20, 10});
    EXPECT_EQ(w.InvalidArea(), (RECT{0, 5, 20, 10}));
    w.InvalidateRect({60, 40, 500, 500});
    // The second rectangle is first clipped to {60, 40, 100, 50}. The join is the bounding box of
    // both, so it also covers ground that neither of them touched.
    EXPECT_EQ(w.InvalidArea(), (RECT{0, 5, 100, 50}));
    w.PaintPending();
    // Its left edge, 200, lies beyond the width of 100, so clipping leaves nothing to add.
    w.InvalidateRect({200, 0, 300, 10});
    EXPECT_FALSE(w.IsInvalid()) << "an area outside the window is nothing";
    w.Update();
    EXPECT_EQ(sink.got.back().message, UINT(WM_PAINT));

    // What the owner invalidates while it paints is painted next time.
    sink.onMessage = [&](UINT m) {
        if (m == WM_PAINT) w.InvalidateRect({1, 1, 2, 2});
    };
    w.Invalidate();
    EXPECT_TRUE(w.PaintPending());
    EXPECT_TRUE(w.IsInvalid());
    // Just the small rectangle remains, not the whole window: the old area is cleared before the
    // owner hears WM_PAINT, so what it adds during the paint is neither lost nor merged with the
    // old.
    EXPECT_EQ(w.InvalidArea(), (RECT{1, 1, 2, 2}));
}

TEST(WindowVirtual, TimersTickByIdUntilKilled)
{
    Recorder sink;
    WindowVirtual w(&sink, 10, 10);
    sink.got.clear();
    EXPECT_FALSE(w.FireTimer(1));
    EXPECT_TRUE(w.SetTimer(1, 50));
    EXPECT_TRUE(w.SetTimer(2, 20));
    // Id 1 is set a second time with 30 in place of 50; the later interval wins and there is still
    // one timer with that id.
    EXPECT_TRUE(w.SetTimer(1, 30));
    EXPECT_EQ(w.TimerInterval(1), 30u) << "setting a running id restarts it";
    EXPECT_TRUE(w.FireTimer(1));
    EXPECT_TRUE(w.FireTimer(2));
    // Exactly two messages: neither setting a timer nor firing the unknown id at the start sent
    // anything.
    ASSERT_EQ(sink.Kinds(), (std::vector<UINT>{WM_TIMER, WM_TIMER}));
    EXPECT_EQ(sink.got[0].wParam, 1u);
    EXPECT_EQ(sink.got[1].wParam, 2u);
    EXPECT_TRUE(w.KillTimer(1));
    // The second kill finds no such timer and says so; timer 2 is untouched by either call.
    EXPECT_FALSE(w.KillTimer(1));
    EXPECT_FALSE(w.FireTimer(1));
    EXPECT_TRUE(w.HasTimer(2));
}

TEST(WindowVirtual, MouseAndWheelMessagesPackLikeWin32)
{
    Recorder sink;
    WindowVirtual w(&sink, 200, 100);
    w.SetScreen({1024, 768}, {300, 400});
    sink.got.clear();
    // The 7 is the recorder's result, handed back through SendMessage. The x of -3 is packed as
    // 0xFFFD and has to come back negative, as it would in a drag past the left edge.
    EXPECT_EQ(w.Mouse(WM_LBUTTONDOWN, -3, 17, MK_LBUTTON | MK_SHIFT), 7);
    EXPECT_EQ(GET_X_LPARAM(sink.got[0].lParam), -3);
    EXPECT_EQ(GET_Y_LPARAM(sink.got[0].lParam), 17);
    EXPECT_EQ(sink.got[0].wParam, MK_LBUTTON | MK_SHIFT);
    w.Wheel(-WHEEL_DELTA, 5, 6, MK_CONTROL);
    EXPECT_EQ(sink.got[1].message, UINT(WM_MOUSEWHEEL));
    // The delta of -120 sits in the high word as 0xFF88 and is read back as signed, while the low
    // word keeps the key bits.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(sink.got[1].wParam), -WHEEL_DELTA);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(sink.got[1].wParam), int(MK_CONTROL));
    // The client point (5, 6) plus the screen origin (300, 400) gives (305, 406); ScreenToClient
    // below undoes the same step.
    EXPECT_EQ(GET_X_LPARAM(sink.got[1].lParam), 305) << "the wheel carries screen coordinates";
    EXPECT_EQ(GET_Y_LPARAM(sink.got[1].lParam), 406);
    const POINT c = w.ScreenToClient({305, 406});
    EXPECT_EQ(c.x, 5);
    EXPECT_EQ(c.y, 6);
    EXPECT_EQ(w.GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(w.GetSystemMetrics(SM_CYSCREEN), 768);
    w.Key(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(sink.got[2].message, UINT(WM_KEYDOWN));
    EXPECT_EQ(sink.got[2].wParam, WPARAM(VK_LEFT));
}

TEST(WindowVirtual, CaptureCursorAndToolTipAreKept)
{
    Recorder sink;
    WindowVirtual w(&sink, 10, 10);
    EXPECT_FALSE(w.HasCapture());
    w.SetCapture();
    EXPECT_TRUE(w.HasCapture());
    w.ReleaseCapture();
    EXPECT_FALSE(w.HasCapture());
    EXPECT_EQ(w.CursorId(), IDC_ARROW);
    // The window keeps the number as given and does not turn it into a shape; WindowWidget does
    // that when it shows the cursor.
    w.SetCursor(231);
    EXPECT_EQ(w.CursorId(), 231);
    w.SetToolTip("Marker 1");
    EXPECT_EQ(w.ToolTip(), "Marker 1");
}

TEST(WindowVirtual, DestructionSendsOneWmDestroyAndThenNothing)
{
    Recorder sink;
    auto* w = new WindowVirtual(&sink, 10, 10);
    const HWND h = w->Handle();
    EXPECT_EQ(Window::FromHandle(h), w);
    w->SetTimer(1, 10);
    // The owner may still use the window while it hears of its end.
    bool killed = true;
    sink.onMessage = [&](UINT m) {
        if (m == WM_DESTROY) killed = w->KillTimer(1);
    };
    sink.got.clear();
    delete w;
    EXPECT_FALSE(killed) << "the window's timers are gone before its end is announced";
    EXPECT_EQ(sink.Kinds(), std::vector<UINT>{WM_DESTROY});
    // The handle must stop resolving once the window is gone, or a stored one would lead to a
    // deleted object.
    EXPECT_EQ(Window::FromHandle(h), nullptr);
}

TEST(WindowVirtual, ADetachedOwnerHearsNothing)
{
    Recorder sink;
    WindowVirtual w(&sink, 10, 10);
    sink.got.clear();
    w.DetachSink();
    // With no sink the result is 0, not the recorder's 7. The resize that follows is likewise
    // silent.
    EXPECT_EQ(w.SendMessage(WM_TIMER, 1, 0), 0);
    w.SetSize(20, 20);
    EXPECT_TRUE(sink.got.empty());
}

// A control with a message map: paint reaches OnDraw, the rest its map.
class TestControl : public IWindowControlImpl<TestControl> {
public:
    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    // The control lives on the test's stack, so references are not counted and Release must never
    // delete it.
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }

    // WM_PAINT has no entry because the base answers it by calling OnDraw.
    BEGIN_MSG_MAP(TestControl)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    void OnDraw(const RECT& bounds)
    {
        draws.push_back(bounds);
        // The colour is fully opaque, so its premultiplied form is the same value and Pixel() can
        // be compared with it directly.
        m_pWindow->Surface().fill(0xFF102030);
    }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) { return ++sizes; }
    LRESULT OnTimer(UINT, WPARAM id, LPARAM, BOOL& handled)
    {
        // Clearing `handled` makes the map pass the message on, so the 5 returned below is dropped
        // and the sender gets 0.
        handled = id == 1;  // other timers are not this map's
        return 5;
    }
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
    {
        // Keeps the pointer as the control sees it during WM_DESTROY, to show that it is not reset
        // before the message.
        windowAtDestroy = m_pWindow;
        return 0;
    }

    std::vector<RECT> draws;
    int sizes = 0;
    Window* windowAtDestroy = nullptr;
};

TEST(WindowControl, PaintDrawsTheControlIntoTheSurfaceAndTheMapTakesTheRest)
{
    TestControl c;
    EXPECT_EQ(c.ControlWindow(), nullptr);
    ASSERT_EQ(c.CreateVirtualWindow(40, 30), S_OK);
    EXPECT_EQ(c.CreateVirtualWindow(40, 30), E_UNEXPECTED) << "one window per control";
    // A window exists already, yet the answer is E_POINTER and not E_UNEXPECTED: the arguments are
    // checked first.
    EXPECT_EQ(c.CreateControlWindow(nullptr, nullptr), E_POINTER);
    auto* w = dynamic_cast<WindowVirtual*>(c.ControlWindow());
    ASSERT_NE(w, nullptr);
    // Still one WM_SIZE, so the refused second creation did not reach the control.
    EXPECT_EQ(c.sizes, 1);
    ASSERT_TRUE(w->PaintPending());
    ASSERT_EQ(c.draws.size(), 1u);
    EXPECT_EQ(c.draws[0], (RECT{0, 0, 40, 30}));
    // (39, 29) is the last pixel of a 40 by 30 surface, so the fill reached the far corner.
    EXPECT_EQ(w->Pixel(39, 29), 0xFF102030u);
    w->SetTimer(1, 10);
    w->SetTimer(2, 10);
    EXPECT_EQ(w->SendMessage(WM_TIMER, 1, 0), 5);
    EXPECT_EQ(w->SendMessage(WM_TIMER, 2, 0), 0) << "not handled";
    EXPECT_EQ(w->SendMessage(WM_MOUSEMOVE, 0, 0), 0) << "no entry";

    EXPECT_EQ(c.DestroyControlWindow(), S_OK);
    EXPECT_EQ(c.windowAtDestroy, w) << "the map hears WM_DESTROY while the window still exists";
    EXPECT_EQ(c.ControlWindow(), nullptr);
    // Destroying again is harmless and is told apart from the first time by S_FALSE.
    EXPECT_EQ(c.DestroyControlWindow(), S_FALSE);
}

}  // namespace
