// The abstract window of a control: a drawing surface the size of its client area, invalidation,
// mouse capture, timers by id, a cursor id, a tooltip text and the screen's metrics, with every
// event delivered to the owner as a Win32-style message (WM_SIZE, WM_PAINT, mouse, wheel, keys,
// WM_TIMER). WindowVirtual (tests) and WindowWidget (a child of a QWidget) implement it.
// UI thread only.
#pragma once

#include "platform/ui/WindowMessageSink.h"

#include <QImage>

#include <map>
#include <string>

namespace platform::ui {

class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window();

    HWND Handle() const { return static_cast<HWND>(const_cast<Window*>(this)); }
    // The live window behind a handle, or null.
    static Window* FromHandle(HWND handle);
    // The primary screen's size; false without a GUI application (no screen to ask).
    static bool ReadScreenSize(SIZE& size);

    // The owner gets no further messages.
    void DetachSink() { m_sink = nullptr; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    RECT ClientRect() const { return {0, 0, m_width, m_height}; }
    // ARGB32 premultiplied, the size of the client area; kept until the next size change.
    QImage& Surface() { return m_surface; }
    const QImage& Surface() const { return m_surface; }

    // The whole client area, or a part of it, needs painting; the paint comes later (or from Update).
    void Invalidate();
    void InvalidateRect(const RECT& area);
    bool IsInvalid() const { return m_invalid; }
    RECT InvalidArea() const { return m_invalidArea; }
    // Delivers a pending paint now.
    void Update();
    // The owner drew into the surface outside a paint: show it (no WM_PAINT follows).
    void Present();
    // A WM_PAINT is being delivered.
    bool Painting() const { return m_painting; }

    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const { return m_captured; }

    // WM_TIMER with `id` every `milliseconds`; setting a running id restarts it with the new interval.
    bool SetTimer(UINT_PTR id, UINT milliseconds);
    bool KillTimer(UINT_PTR id);
    bool HasTimer(UINT_PTR id) const { return m_timers.count(id) != 0; }
    UINT TimerInterval(UINT_PTR id) const;

    // IDC_ARROW and the other standard ids, or a control's own cursor resource number.
    void SetCursor(int id);
    int CursorId() const { return m_cursor; }
    // A pointer of the owner's own image (its hot spot in the centre); the cursor id becomes
    // kCustomCursor.
    static constexpr int kCustomCursor = -1;
    void SetCursorImage(const QImage& image);

    // Shown while the pointer rests over the window; empty for none.
    void SetToolTip(const std::string& text);
    const std::string& ToolTip() const { return m_toolTip; }

    // The Alt key is held (the keyboard state of the platform; mouse messages carry no Alt bit).
    virtual bool AltKeyDown() const = 0;

    virtual SIZE ScreenSize() const = 0;
    // The client area's top-left corner in screen coordinates.
    virtual POINT ScreenOrigin() const = 0;
    int GetSystemMetrics(int index) const;
    POINT ClientToScreen(POINT p) const;
    POINT ScreenToClient(POINT p) const;

    // Delivers one message to the owner now; 0 when it is not handled or the owner has gone.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

protected:
    explicit Window(WindowMessageSink* sink);

    // The client area took a new size: a new surface, WM_SIZE, and everything invalid.
    void Resize(int width, int height);
    // WM_PAINT (the owner draws into the surface); the area is valid afterwards.
    void Paint();
    // A running timer's tick: WM_TIMER with its id.
    bool TimerFired(UINT_PTR id);
    // Called once by the implementation's destructor: WM_DESTROY, then no further messages.
    void Destroyed();

    virtual void OnInvalidated() {}
    virtual void OnPresented() {}
    virtual void OnTimerChanged(UINT_PTR id, UINT milliseconds, bool running) {}
    virtual void OnCursorChanged(int id) {}
    virtual void OnCursorImageChanged(const QImage& image) {}
    virtual void OnCaptureChanged(bool captured) {}
    virtual void OnToolTipChanged() {}

private:
    WindowMessageSink* m_sink;
    int m_width = 0;
    int m_height = 0;
    QImage m_surface;
    bool m_invalid = false;
    RECT m_invalidArea = {0, 0, 0, 0};
    bool m_painting = false;
    bool m_captured = false;
    bool m_destroyed = false;
    std::map<UINT_PTR, UINT> m_timers;
    int m_cursor = IDC_ARROW;
    std::string m_toolTip;
};

}  // namespace platform::ui
