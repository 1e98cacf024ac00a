/*
 * Exposes the display settings of the control as COM properties. Getters go through GetLong or
 * GetFlag, which take a pointer to the control's field; setters store the value and then start
 * just the refresh that the setting needs, from nothing at all to a new layout. A change of view
 * type or channel interval also runs the current view range again through ReapplyView before the
 * scales are updated. Without an owner, getters give 0, VARIANT_FALSE or a null string, and
 * setters do nothing and return S_OK.
 */
#include "wavepane/view/AudioEditor3Visualization.h"

#include "wavepane/document/AudioEditor3.h"

#include <algorithm>

extern const char kRgs_AudioEditor3Visualization[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Visualization, CAudioEditor3Visualization)

HRESULT CAudioEditor3Visualization::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Visualization, bRegister);
}

namespace {

// Serves the settings kept as int in the control; the member pointer selects the field, and the
// value is widened or copied to LONG.
HRESULT GetLong(const CAudioEditor3* e, int CAudioEditor3::*field, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = e ? LONG(e->*field) : 0;
    return S_OK;
}

}  // namespace

HRESULT CAudioEditor3Visualization::GetFlag(VARIANT_BOOL CAudioEditor3::*field, VARIANT_BOOL* pVal) const
{
    if (!pVal) return E_POINTER;
    *pVal = m_pOwner ? m_pOwner->*field : VARIANT_FALSE;
    return S_OK;
}

HRESULT CAudioEditor3Visualization::PutFlag(VARIANT_BOOL CAudioEditor3::*field, VARIANT_BOOL value, bool redraw)
{
    // Compares the raw values, so 1 and VARIANT_TRUE (-1) count as different and cause a redraw.
    if (!m_pOwner || m_pOwner->*field == value) return S_OK;
    m_pOwner->*field = value;
    if (redraw) m_pOwner->InvalidateView();
    return S_OK;
}

bool CAudioEditor3Visualization::ReapplyView()
{
    // Uses the owner without a test, so callers must have checked it.
    CUndoRecord* r = m_pOwner->CurrentRecord();
    // Nothing to reapply counts as success, so the setters still go on to update the scales.
    if (!r || m_pOwner->Status() != 0) return true;
    return m_pOwner->SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]) != 0;
}

STDMETHODIMP CAudioEditor3Visualization::get_BorderType(LONG* pVal)
{
    return GetLong(m_pOwner, &CAudioEditor3::m_BorderType, pVal);
}

STDMETHODIMP CAudioEditor3Visualization::put_BorderType(LONG newVal)
{
    // Not compared with the old value: the scales are updated even when the same type is set
    // again.
    if (!m_pOwner) return S_OK;
    m_pOwner->m_BorderType = newVal;
    m_pOwner->UpdateScales();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::get_MousePointer(LONG* pVal)
{
    return GetLong(m_pOwner, &CAudioEditor3::m_MousePointer, pVal);
}

STDMETHODIMP CAudioEditor3Visualization::put_MousePointer(LONG newVal)
{
    if (!m_pOwner || newVal == m_pOwner->m_MousePointer) return S_OK;
    m_pOwner->m_MousePointer = newVal;
    m_pOwner->LoadDefaultPointer();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::get_MouseCustom(BSTR* pVal)
{
    // The caller gets its own copy to free with SysFreeString. Passing the length keeps characters
    // after an embedded null.
    if (!pVal) return E_POINTER;
    *pVal = m_pOwner && m_pOwner->m_MouseCustom
                ? SysAllocStringLen(m_pOwner->m_MouseCustom, SysStringLen(m_pOwner->m_MouseCustom))
                : nullptr;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::put_MouseCustom(BSTR newVal)
{
    if (!m_pOwner) return S_OK;
    m_pOwner->LoadCustomPointer(newVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::get_ViewType(LONG* pVal)
{
    return GetLong(m_pOwner, &CAudioEditor3::m_ViewType, pVal);
}

// Values outside 0 .. 2 are brought into that range.
STDMETHODIMP CAudioEditor3Visualization::put_ViewType(LONG newVal)
{
    CAudioEditor3* e = m_pOwner;
    // Limited before the comparison, so 7 while the type is already 2 is no change. While the
    // control is busy (a status other than 0) the new value is dropped, still with S_OK.
    newVal = std::clamp<LONG>(newVal, 0, kMaxViewType);
    if (!e || e->Status() != 0 || newVal == e->ViewType()) return S_OK;
    e->m_ViewType = newVal;
    e->UpdateFonts();
    // On failure the new type stays stored, but the scales aren't updated.
    if (!ReapplyView()) return S_OK;
    e->UpdateScales();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::get_RecordType(LONG* pVal)
{
    return GetLong(m_pOwner, &CAudioEditor3::m_RecordType, pVal);
}

STDMETHODIMP CAudioEditor3Visualization::put_RecordType(LONG newVal)
{
    if (!m_pOwner) return S_OK;
    // Sets both fields to the same value, limited to 1 .. 3: 0 becomes 1 and 9 becomes 3.
    m_pOwner->m_RecordType = m_pOwner->m_RecordDisplay = std::clamp<LONG>(newVal, 1, 3);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::get_MarkerType(LONG* pVal)
{
    return GetLong(m_pOwner, &CAudioEditor3::m_MarkerType, pVal);
}

STDMETHODIMP CAudioEditor3Visualization::put_MarkerType(LONG newVal)
{
    if (!m_pOwner || newVal == m_pOwner->MarkerType()) return S_OK;
    m_pOwner->m_MarkerType = newVal;
    // Rebuilt before the view is invalidated, so that drawing finds the markers in the new type.
    m_pOwner->RebuildMarkerCache();
    m_pOwner->InvalidateView();
    return S_OK;
}

// Builds the getter and setter of one flag. The name serves for both the property and the
// control's m_ field, so the two must match and the field must be a VARIANT_BOOL.
#define WAVEPANE_FLAG_PROPERTY(name, redraw)                                 \
    STDMETHODIMP CAudioEditor3Visualization::get_##name(VARIANT_BOOL* pVal)  \
    {                                                                        \
        return GetFlag(&CAudioEditor3::m_##name, pVal);                      \
    }                                                                        \
    STDMETHODIMP CAudioEditor3Visualization::put_##name(VARIANT_BOOL newVal) \
    {                                                                        \
        return PutFlag(&CAudioEditor3::m_##name, newVal, redraw);            \
    }
// The second argument says whether a change redraws the view; the tooltip flag is the one in this
// list that doesn't.
WAVEPANE_FLAG_PROPERTY(MarkerBarEnabled, true)
WAVEPANE_FLAG_PROPERTY(MarkerBackgroundEnabled, true)
WAVEPANE_FLAG_PROPERTY(MarkerToolTipEnabled, false)
WAVEPANE_FLAG_PROPERTY(MarkerPointEnabled, true)
WAVEPANE_FLAG_PROPERTY(MarkerLabelEnabled, true)
WAVEPANE_FLAG_PROPERTY(ChannelLabelEnabled, true)
WAVEPANE_FLAG_PROPERTY(BoundaryEnabled, true)
WAVEPANE_FLAG_PROPERTY(CenterLineEnabled, true)
#undef WAVEPANE_FLAG_PROPERTY

STDMETHODIMP CAudioEditor3Visualization::get_FastChannelResize(VARIANT_BOOL* pVal)
{
    return GetFlag(&CAudioEditor3::m_FastChannelResize, pVal);
}

STDMETHODIMP CAudioEditor3Visualization::put_FastChannelResize(VARIANT_BOOL newVal)
{
    // Only stored; nothing is laid out or redrawn by this setter.
    if (m_pOwner) m_pOwner->m_FastChannelResize = newVal;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Visualization::get_ChannelsInterval(LONG* pVal)
{
    return GetLong(m_pOwner, &CAudioEditor3::m_ChannelsInterval, pVal);
}

STDMETHODIMP CAudioEditor3Visualization::put_ChannelsInterval(LONG newVal)
{
    CAudioEditor3* e = m_pOwner;
    // Raised to 3 before the comparison, so -5 while the interval is 3 changes nothing.
    newVal = std::max<LONG>(newVal, 3);
    if (!e || newVal == e->ChannelsInterval()) return S_OK;
    e->m_ChannelsInterval = newVal;
    // The heights depend on the interval, so they are laid out before the view is applied again;
    // the scales come last.
    e->LayoutChannelHeights();
    if (!ReapplyView()) return S_OK;
    e->UpdateScales();
    return S_OK;
}
