// IWindowControl for a control class T with an OnDraw(const RECT&) and a message map
// (BEGIN_MSG_MAP ... END_MSG_MAP). T destroys its window in FinalRelease.
#pragma once

#include "platform/ui/WindowControlBase.h"

namespace platform::ui {

template <class T>
class IWindowControlImpl : public WindowControlBase {
protected:
    void DrawControl(const RECT& bounds) override { static_cast<T*>(this)->OnDraw(bounds); }
    BOOL DispatchToMessageMap(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        return static_cast<T*>(this)->ProcessWindowMessage(window, message, wParam, lParam, result);
    }
};

}  // namespace platform::ui
