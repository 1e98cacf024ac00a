// The control's window messages. Every handler returns 0 and marks its message handled; the
// drawing steps they lead to and the mouse editing come with the view.
#include "wavepane/document/AudioEditor3.h"

void CAudioEditor3::OnDraw(const RECT& bounds)
{
    // The same bounds again: only the cursor layer is repainted.
    if (bounds == m_LayoutRect) {
        RedrawCursorAndSelection();
        return;
    }
    m_LayoutRect = bounds;
    UpdateFonts();
    if (CUndoRecord* r = CurrentRecord()) SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
    UpdateScales();
}

// WM_SIZE and WM_ERASEBKGND: nothing (no erasing; the next paint request notices the new size).
LRESULT CAudioEditor3::OnSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnKeyDown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnAutoScrollTimer(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnMouseMove(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnRButtonDown(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnRButtonUp(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnRButtonDblClk(UINT, WPARAM, LPARAM, BOOL&) { return 0; }

LRESULT CAudioEditor3::OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
