// What a window delivers its messages to: the control that owns it.
#pragma once

#include "platform/ui/WindowMessages.h"

namespace platform::ui {

class WindowMessageSink {
public:
    // One message; returns TRUE when it was handled, with its result in `result`.
    virtual BOOL OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;

protected:
    ~WindowMessageSink() = default;
};

}  // namespace platform::ui
