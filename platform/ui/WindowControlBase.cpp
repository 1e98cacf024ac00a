#include "platform/ui/WindowControlBase.h"

#include "platform/ui/WindowVirtual.h"
#include "platform/ui/WindowWidget.h"

#include <new>

namespace platform::ui {

WindowControlBase::~WindowControlBase()
{
    // A control that did not destroy its window: the window must not call into it any more.
    if (m_pWindow) m_pWindow->DetachSink();
}

STDMETHODIMP WindowControlBase::CreateControlWindow(QWidget* parent, const RECT* position)
{
    if (!parent || !position) return E_POINTER;
    if (m_pWindow) return E_UNEXPECTED;
    try {
        m_pWindow = new WindowWidget(parent, this, *position);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

STDMETHODIMP WindowControlBase::CreateVirtualWindow(LONG width, LONG height)
{
    if (width < 0 || height < 0) return E_INVALIDARG;
    if (m_pWindow) return E_UNEXPECTED;
    try {
        m_pWindow = new WindowVirtual(this, width, height);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
    return S_OK;
}

STDMETHODIMP WindowControlBase::DestroyControlWindow()
{
    Window* window = m_pWindow;
    if (!window) return S_FALSE;
    delete window;  // its WM_DESTROY reaches the message map and clears m_pWindow
    m_pWindow = nullptr;
    return S_OK;
}

BOOL WindowControlBase::OnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Exceptions never leave a message handler (Qt's event loop cannot take them).
    try {
        if (message == WM_PAINT) {
            if (m_pWindow) DrawControl(m_pWindow->ClientRect());
            result = 0;
            return TRUE;
        }
        const BOOL handled = DispatchToMessageMap(window, message, wParam, lParam, result);
        if (message == WM_DESTROY) m_pWindow = nullptr;
        return handled;
    } catch (...) {
        if (message == WM_DESTROY) m_pWindow = nullptr;
        result = 0;
        return TRUE;
    }
}

}  // namespace platform::ui
