/*
 * Holds the state that windows of every kind share and reports changes in two directions: to the
 * owner as messages through the sink, and to the derived class through the On... hooks.
 * InvalidateRect gathers a dirty area and calls OnInvalidated; Paint, reached from Update or the
 * derived class, clears it and sends WM_PAINT. Destroyed ends the traffic and has to run from the
 * derived destructor, while its hook overrides still exist.
 */
#include "platform/ui/Window.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <unordered_set>

namespace platform::ui {
namespace {

// Handles of the windows alive now (UI thread only).
std::unordered_set<const Window*>& LiveWindows()
{
    static std::unordered_set<const Window*> live;
    return live;
}

}  // namespace

Window::Window(WindowMessageSink* sink) : m_sink(sink) { LiveWindows().insert(this); }

// Erased only here, after Destroyed, so FromHandle still finds the window while WM_DESTROY is
// handled.
Window::~Window() { LiveWindows().erase(this); }

Window* Window::FromHandle(HWND handle)
{
    // The pointer is only compared with the set, not dereferenced, so a stale handle can be looked
    // up.
    auto* w = static_cast<Window*>(handle);
    return LiveWindows().count(w) ? w : nullptr;
}

bool Window::ReadScreenSize(SIZE& size)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QSize s = screen->size();
    if (s.width() <= 0 || s.height() <= 0) return false;
    size = {s.width(), s.height()};
    return true;
}

void Window::Invalidate() { InvalidateRect(ClientRect()); }

void Window::InvalidateRect(const RECT& area)
{
    // In a 100 x 100 window, {-5, 10, 50, 200} becomes {0, 10, 50, 100}. A window of zero width or
    // height thus never turns invalid.
    const RECT r = {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, m_width),
                    std::min<LONG>(area.bottom, m_height)};
    if (r.right <= r.left || r.bottom <= r.top) return;
    if (m_invalid) {
        // One bounding box is kept, not a list: {0, 0, 10, 10} and {50, 50, 60, 60} merge into {0,
        // 0, 60, 60}.
        m_invalidArea = {std::min(m_invalidArea.left, r.left), std::min(m_invalidArea.top, r.top),
                         std::max(m_invalidArea.right, r.right), std::max(m_invalidArea.bottom, r.bottom)};
    } else {
        m_invalidArea = r;
        m_invalid = true;
    }
    OnInvalidated();
}

void Window::Update()
{
    if (m_invalid) Paint();
}

void Window::Present()
{
    if (m_painting || m_destroyed) return;
    OnPresented();
}

void Window::Paint()
{
    // A nested call from a WM_PAINT handler returns before the invalid flag is cleared, so that
    // request stays pending.
    if (m_painting || m_destroyed) return;
    // Valid from here on, as with BeginPaint: what the owner invalidates while it paints stays due.
    m_invalid = false;
    m_invalidArea = {0, 0, 0, 0};
    m_painting = true;
    // The area is already reset, so a handler sees an empty InvalidArea. The sink must not throw:
    // m_painting would stay set and block later paints.
    SendMessage(WM_PAINT);
    m_painting = false;
}

void Window::Resize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The null check lets a first Resize to 0 x 0 through, so a surface exists and WM_SIZE is sent
    // even then.
    if (width == m_width && height == m_height && !m_surface.isNull()) return;
    m_width = width;
    m_height = height;
    // At least 1 x 1, since a QImage without pixels is null and cannot be painted on; m_width and
    // m_height keep the true size.
    m_surface = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied);
    m_surface.fill(0);
    // Sent after the surface is replaced, so the handler can already draw into the new one.
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    Invalidate();
}

void Window::SetCapture()
{
    if (m_captured) return;
    m_captured = true;
    OnCaptureChanged(true);
}

void Window::ReleaseCapture()
{
    if (!m_captured) return;
    m_captured = false;
    OnCaptureChanged(false);
}

bool Window::SetTimer(UINT_PTR id, UINT milliseconds)
{
    if (m_destroyed) return false;
    m_timers[id] = milliseconds;
    OnTimerChanged(id, milliseconds, true);
    return true;
}

bool Window::KillTimer(UINT_PTR id)
{
    if (!m_timers.erase(id)) return false;
    OnTimerChanged(id, 0, false);
    return true;
}

UINT Window::TimerInterval(UINT_PTR id) const
{
    auto it = m_timers.find(id);
    // 0 also fits a timer set with interval 0; HasTimer tells the two apart.
    return it == m_timers.end() ? 0 : it->second;
}

bool Window::TimerFired(UINT_PTR id)
{
    // A tick that arrives after KillTimer finds no entry and is dropped.
    if (!HasTimer(id)) return false;
    SendMessage(WM_TIMER, id, 0);
    return true;
}

void Window::SetCursor(int id)
{
    if (id == m_cursor) return;
    m_cursor = id;
    OnCursorChanged(id);
}

void Window::SetCursorImage(const QImage& image)
{
    // There is no equality check as in SetCursor: each image reaches the hook. The id -1 also
    // makes a later SetCursor with the earlier standard id take effect.
    m_cursor = kCustomCursor;
    OnCursorImageChanged(image);
}

void Window::SetToolTip(const std::string& text)
{
    if (text == m_toolTip) return;
    m_toolTip = text;
    OnToolTipChanged();
}

int Window::GetSystemMetrics(int index) const
{
    const SIZE s = ScreenSize();
    if (index == SM_CXSCREEN) return s.cx;
    if (index == SM_CYSCREEN) return s.cy;
    return 0;
}

POINT Window::ClientToScreen(POINT p) const
{
    const POINT o = ScreenOrigin();
    return {p.x + o.x, p.y + o.y};
}

POINT Window::ScreenToClient(POINT p) const
{
    const POINT o = ScreenOrigin();
    return {p.x - o.x, p.y - o.y};
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_sink) return 0;
    LRESULT result = 0;
    // A result written by a handler that then declines the message is discarded.
    if (!m_sink->OnWindowMessage(Handle(), message, wParam, lParam, result)) return 0;
    return result;
}

void Window::Destroyed()
{
    if (m_destroyed) return;
    // Set first, so that SetTimer fails from here on, even from the WM_DESTROY handler. The sink
    // is dropped only after that message has gone out.
    m_destroyed = true;
    while (!m_timers.empty()) KillTimer(m_timers.begin()->first);
    SendMessage(WM_DESTROY);
    m_sink = nullptr;
}

}  // namespace platform::ui
