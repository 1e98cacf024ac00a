/*
 * Lets a test play the part of the user and the system: each call becomes a Win32-style message
 * that goes straight to the sink, with no event loop between.
 */
#include "platform/ui/WindowVirtual.h"

namespace platform::ui {

WindowVirtual::WindowVirtual(WindowMessageSink* sink, int width, int height) : Window(sink) { Resize(width, height); }

// Called here, not left to the base, so an owner answering WM_DESTROY still meets a whole
// WindowVirtual.
WindowVirtual::~WindowVirtual() { Destroyed(); }

bool WindowVirtual::PaintPending()
{
    if (!IsInvalid()) return false;
    Paint();
    return true;
}

LRESULT WindowVirtual::Mouse(UINT message, int x, int y, WPARAM keys)
{
    return SendMessage(message, keys, MAKELPARAM(x, y));
}

LRESULT WindowVirtual::Wheel(int delta, int x, int y, WPARAM keys)
{
    const POINT s = ClientToScreen({x, y});
    return SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(int(keys), delta), MAKELPARAM(s.x, s.y));
}

LRESULT WindowVirtual::Key(UINT message, int virtualKey) { return SendMessage(message, WPARAM(virtualKey), 1); }

QRgb WindowVirtual::Pixel(int x, int y) const
{
    // Outside the client area the answer is 0, transparent black.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0;
    return reinterpret_cast<const QRgb*>(Surface().constScanLine(y))[x];
}

void WindowVirtual::SetScreen(SIZE size, POINT origin)
{
    m_screen = size;
    m_origin = origin;
}

}  // namespace platform::ui
