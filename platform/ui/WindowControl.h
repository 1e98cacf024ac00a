// How a host places a windowed control: the control makes its own window, as a child of the
// host's widget or (tests) as a virtual window, and destroys it when it is released.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/ui/WindowMessages.h"

class QWidget;

namespace platform::ui {
class Window;
}

inline constexpr IID IID_IWindowControl = MakeGuid("06B75C4A-0300-4ADC-8CE6-C06EE86BC8F9");

struct IWindowControl : IUnknown {
    // Creates the control's window as a child of `parent` at `position` (parent coordinates).
    // E_POINTER for a null argument; E_UNEXPECTED while the control has a window.
    STDMETHOD(CreateControlWindow)(QWidget* parent, const RECT* position) = 0;
    // Creates the control's window without a screen (platform::ui::WindowVirtual).
    STDMETHOD(CreateVirtualWindow)(LONG width, LONG height) = 0;
    // Destroys the control's window; S_FALSE when there is none.
    STDMETHOD(DestroyControlWindow)() = 0;
    // The control's window, or null.
    STDMETHOD_(platform::ui::Window*, ControlWindow)() = 0;
};
COM_DECLARE_IID(IWindowControl)
