/*
 * Answers mixer line properties by translating them into calls on the standard player or the
 * standard recorder. Two private helpers pick the target from the kind and the selector type, and
 * at most one of them is non-null because they test different kinds. Volume and balance test the
 * output selector themselves, since a DirectX output supports those two as well. The kind and
 * selectors are written from outside by the owning device; until then numeric reads give 0 and
 * writes have no effect.
 */
#include "wavepane/document/AudioEditor3DeviceLine.h"

extern const char kRgs_AudioEditor3DeviceLine[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3DeviceLine, CAudioEditor3DeviceLine)

HRESULT CAudioEditor3DeviceLine::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3DeviceLine, bRegister);
}

IAudioPlayer3* CAudioEditor3DeviceLine::StandardPlayer() const
{
    // The conditions bind tighter than the conditional operator, so the selector is read only once
    // it is known to be non-null. The pointer is returned without an added reference: callers must
    // not release it, and null means that this is not the active target.
    return m_DeviceKind == 1 && m_pOutput && m_pOutput->m_Type == 1 ? m_pOutput->m_pStandard.p : nullptr;
}

IAudioRecord3* CAudioEditor3DeviceLine::StandardRecorder() const
{
    return m_DeviceKind == 2 && m_pInput && m_pInput->m_Type == 1 ? m_pInput->m_pStandard.p : nullptr;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (auto* p = StandardPlayer())
        p->get_lineCount(pVal);
    else if (auto* r = StandardRecorder())
        r->get_srcInputCount(pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_Num(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (auto* p = StandardPlayer()) {
        SHORT v = 0;
        // The player reports a SHORT, so the value goes through a local and is widened. It is
        // copied only on success, which leaves 0 after a failure.
        if (SUCCEEDED(p->get_lineNum(&v))) *pVal = v;
    } else if (auto* r = StandardRecorder()) {
        r->get_srcInputNum(pVal);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::put_Num(LONG newVal)
{
    // The player takes a SHORT, the recorder the full LONG. A number outside -32768 to 32767 is
    // changed for the player: 40000 arrives as -25536.
    if (auto* p = StandardPlayer())
        p->put_lineNum(SHORT(newVal));
    else if (auto* r = StandardRecorder())
        r->put_srcInputNum(newVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_Name(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    if (auto* p = StandardPlayer())
        p->get_lineName(pVal);
    else if (auto* r = StandardRecorder())
        r->get_srcInputName(pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_AdvancedName(LONG Index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    // As in put_Num, the index is narrowed for the player only.
    if (auto* p = StandardPlayer())
        p->get_lineAdvancedName(SHORT(Index), pVal);
    else if (auto* r = StandardRecorder())
        r->get_srcAdvancedName(Index, pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_AdvancedCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (auto* p = StandardPlayer())
        p->get_lineAdvancedCount(pVal);
    else if (auto* r = StandardRecorder())
        r->get_srcAdvancedCount(pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_VolumeBalance(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    SHORT v = 0;
    // StandardPlayer would miss a DirectX output, so the selector is tested here. A DirectX input
    // has no branch and reads as 0.
    if (m_DeviceKind == 1 && m_pOutput) {
        if (m_pOutput->m_Type == 1 && m_pOutput->m_pStandard &&
            SUCCEEDED(m_pOutput->m_pStandard->get_lineVolumeBalance(&v)))
            *pVal = v;
        if (m_pOutput->m_Type == 2 && m_pOutput->m_pDirectX && SUCCEEDED(m_pOutput->m_pDirectX->get_VolumeBalance(&v)))
            *pVal = v;
    } else if (auto* r = StandardRecorder()) {
        r->get_srcVolumeBalance(pVal);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::put_VolumeBalance(LONG newVal)
{
    if (m_DeviceKind == 1 && m_pOutput) {
        if (m_pOutput->m_Type == 1 && m_pOutput->m_pStandard)
            m_pOutput->m_pStandard->put_lineVolumeBalance(SHORT(newVal));
        // Balance is narrowed to SHORT for both output types, while the recorder receives the LONG
        // unchanged.
        if (m_pOutput->m_Type == 2 && m_pOutput->m_pDirectX) m_pOutput->m_pDirectX->put_VolumeBalance(SHORT(newVal));
    } else if (auto* r = StandardRecorder()) {
        r->put_srcVolumeBalance(newVal);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_Volume(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    if (m_DeviceKind == 1 && m_pOutput) {
        // Volume is a LONG on all three targets, so no temporary is needed as it is for balance.
        if (m_pOutput->m_Type == 1 && m_pOutput->m_pStandard) m_pOutput->m_pStandard->get_lineVolume(pVal);
        if (m_pOutput->m_Type == 2 && m_pOutput->m_pDirectX) m_pOutput->m_pDirectX->get_Volume(pVal);
    } else if (auto* r = StandardRecorder()) {
        r->get_srcVolume(pVal);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::put_Volume(LONG newVal)
{
    if (m_DeviceKind == 1 && m_pOutput) {
        if (m_pOutput->m_Type == 1 && m_pOutput->m_pStandard) m_pOutput->m_pStandard->put_lineVolume(newVal);
        if (m_pOutput->m_Type == 2 && m_pOutput->m_pDirectX) m_pOutput->m_pDirectX->put_Volume(newVal);
    } else if (auto* r = StandardRecorder()) {
        r->put_srcVolume(newVal);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_AdvancedValue(LONG Index, VARIANT* pVal)
{
    if (!pVal) return E_POINTER;
    if (auto* p = StandardPlayer())
        p->get_lineAdvancedValue(SHORT(Index), pVal);
    else if (auto* r = StandardRecorder())
        r->get_srcAdvancedValue(Index, pVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::put_AdvancedValue(LONG Index, VARIANT newVal)
{
    if (auto* p = StandardPlayer())
        p->put_lineAdvancedValue(SHORT(Index), newVal);
    else if (auto* r = StandardRecorder())
        r->put_srcAdvancedValue(Index, newVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::get_Select(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = 0;
    // An output without a standard player, such as a DirectX one, has no mute flag to ask for here
    // and therefore stays selected. An input without a standard recorder reads as not selected.
    if (m_DeviceKind == 1) {
        // The player reports its line's mute flag: selected means not muted.
        *pVal = 1;
        if (auto* p = StandardPlayer()) {
            // Starting from 0 means that a call which fails without writing a value leaves the
            // line reported as selected.
            LONG mute = 0;
            p->get_lineMute(&mute);
            *pVal = mute == 0 ? 1 : 0;
        }
    } else if (auto* r = StandardRecorder()) {
        r->get_srcSelect(pVal);
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3DeviceLine::put_Select(VARIANT_BOOL newVal)
{
    // The flag is inverted for the player: any nonzero value, so both 1 and VARIANT_TRUE (-1),
    // gives mute 0, and 0 gives mute 1. The recorder has a select property of its own and gets the
    // value as it is.
    if (auto* p = StandardPlayer())
        p->put_lineMute(newVal == 0 ? 1 : 0);
    else if (auto* r = StandardRecorder())
        r->put_srcSelect(newVal);
    return S_OK;
}
