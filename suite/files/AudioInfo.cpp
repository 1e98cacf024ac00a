/*
 * Answers each property from the facts its owner holds at the moment of the call, with nothing
 * cached here. Attach must come before the getters, because they go straight through the owner
 * pointer. Plain numbers pass through Number and 64-bit values through Count, and both succeed
 * without writing when the value is unknown.
 */
#include "suite/files/AudioInfo.h"

void CAudioInfo::Attach(CAudioFile3* owner)
{
    // FinalRelease gives this reference back. Call Attach once per object, since the stored
    // pointer is simply overwritten.
    static_cast<IAudioFile3*>(owner)->AddRef();
    m_owner = owner;
}

void CAudioInfo::FinalRelease()
{
    // The pointer is null if Attach was never called.
    if (m_owner) static_cast<IAudioFile3*>(m_owner)->Release();
    m_owner = nullptr;
}

HRESULT CAudioInfo::Number(LONG* out, int value)
{
    if (!out) return E_POINTER;
    if (value != 0) *out = value;  // an unknown value leaves the caller's preset
    return S_OK;
}

HRESULT CAudioInfo::Count(VARIANT* out, int64_t value)
{
    if (!out) return E_POINTER;
    // The caller must initialise the VARIANT, as it stays untouched while the length is unknown. A
    // known zero is written, unlike in Number.
    if (!m_owner->Facts().lengthKnown) return S_OK;
    return suitefiles::PutInt64(out, value);
}

STDMETHODIMP CAudioInfo::get_SampleRate(LONG* pVal) { return Number(pVal, m_owner->Facts().rate); }
STDMETHODIMP CAudioInfo::get_Channels(LONG* pVal) { return Number(pVal, m_owner->Facts().channels); }
STDMETHODIMP CAudioInfo::get_BitsPerSample(LONG* pVal) { return Number(pVal, m_owner->Facts().bits); }
STDMETHODIMP CAudioInfo::get_FormatTag(LONG* pVal) { return Number(pVal, m_owner->Facts().formatTag); }
STDMETHODIMP CAudioInfo::get_BlockAlign(LONG* pVal) { return Number(pVal, m_owner->Facts().blockAlign); }
STDMETHODIMP CAudioInfo::get_ChannelsMask(LONG* pVal) { return Number(pVal, static_cast<int>(m_owner->Facts().mask)); }
STDMETHODIMP CAudioInfo::get_Duration(VARIANT* pVal) { return Count(pVal, m_owner->Facts().durationMs); }
STDMETHODIMP CAudioInfo::get_TotalSamples(VARIANT* pVal) { return Count(pVal, m_owner->Facts().totalFrames); }
STDMETHODIMP CAudioInfo::get_DataBytes(VARIANT* pVal) { return Count(pVal, m_owner->Facts().dataBytes); }
STDMETHODIMP CAudioInfo::get_BytesDecoded(VARIANT* pVal) { return Count(pVal, m_owner->Facts().bytesDecoded); }

STDMETHODIMP CAudioInfo::get_FormatString(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return suitefiles::PutText(pVal, m_owner->Facts().text);
}
