/*
 * Keeps one button's selection, down flag and animation phase, and calls its owner's handler only
 * after the fields have changed, so the handler reads the new values.
 */
#include "chimesmith/controls/LumAnimateButton.h"

void TLumAnimateButton::SetSelected(bool selected)
{
    if (selected == m_selected || !m_enabled) return;
    m_selected = selected;
    if (m_onChange) m_onChange(this, SelectionChanged);
}

void TLumAnimateButton::SetDown(bool down)
{
    if (down == m_down) return;
    m_down = down;
    m_state = down ? Down : Idle;
    m_phase = 0.0;
    if (m_onChange) m_onChange(this, DownChanged);
}

void TLumAnimateButton::Advance(double step)
{
    if (m_state == Growing) {
        m_phase += step;
        // Clamped: 0.9 plus a step of 0.25 ends at 1.0.
        if (m_phase >= 1.0) {
            m_phase = 1.0;
            m_state = Selected;
        }
    } else if (m_state == Shrinking) {
        m_phase -= step;
        if (m_phase <= 0.0) {
            m_phase = 0.0;
            m_state = Idle;
        }
    }
}
