// The part of IWindowControl that every windowed control shares: it owns the control's window,
// answers WM_PAINT by drawing the control into the window's surface and offers every other
// message to the control's message map (see WindowControlImpl).
#pragma once

#include "platform/ui/WindowControl.h"
#include "platform/ui/WindowMessageSink.h"

namespace platform::ui {

class WindowControlBase : public IWindowControl, public WindowMessageSink {
public:
    STDMETHOD(CreateControlWindow)(QWidget* parent, const RECT* position) override;
    STDMETHOD(CreateVirtualWindow)(LONG width, LONG height) override;
    STDMETHOD(DestroyControlWindow)() override;
    STDMETHOD_(Window*, ControlWindow)() override { return m_pWindow; }

    BOOL OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    WindowControlBase() = default;
    ~WindowControlBase();

    // The control draws itself into its window's surface; `bounds` is the client area.
    virtual void DrawControl(const RECT& bounds) = 0;
    virtual BOOL DispatchToMessageMap(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

    Window* m_pWindow = nullptr;
};

}  // namespace platform::ui
