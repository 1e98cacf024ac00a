// A window with no screen behind it, for tests: the test resizes it, injects messages, fires its
// timers, paints it and reads its pixels.
#pragma once

#include "platform/ui/Window.h"

namespace platform::ui {

class WindowVirtual final : public Window {
public:
    WindowVirtual(WindowMessageSink* sink, int width, int height);
    ~WindowVirtual() override;

    // A new client size: WM_SIZE, then the whole area is invalid.
    void SetSize(int width, int height) { Resize(width, height); }
    // Delivers the pending paint (WM_PAINT); false when nothing was invalid.
    bool PaintPending();
    // One tick of a running timer (WM_TIMER); false when no timer has that id.
    bool FireTimer(UINT_PTR id) { return TimerFired(id); }
    // A mouse message at client coordinates (x, y) with the MK_ bits in `keys`; the wheel takes
    // its delta and screen coordinates as Win32 does.
    LRESULT Mouse(UINT message, int x, int y, WPARAM keys = 0);
    LRESULT Wheel(int delta, int x, int y, WPARAM keys = 0);
    LRESULT Key(UINT message, int virtualKey);
    // The surface's pixel as 0xAARRGGBB (premultiplied).
    QRgb Pixel(int x, int y) const;

    void SetScreen(SIZE size, POINT origin);
    void SetAltKey(bool down) { m_alt = down; }
    bool AltKeyDown() const override { return m_alt; }
    SIZE ScreenSize() const override { return m_screen; }
    POINT ScreenOrigin() const override { return m_origin; }

private:
    SIZE m_screen = {1920, 1080};
    POINT m_origin = {0, 0};
    bool m_alt = false;
};

}  // namespace platform::ui
