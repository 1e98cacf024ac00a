/*
 * Presents a PlayerCore as a COM object: the methods hand their arguments to the core inside
 * ComBoundary and return its result. The core is made in FinalConstruct and destroyed in
 * FinalRelease, so it is there for every call in between.
 */
#include "suite/devices/AudioDXPlayer3.h"

extern const char kRgs_AudioDXPlayer3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDXPlayer3, CAudioDXPlayer3)

HRESULT CAudioDXPlayer3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioDXPlayer3, bRegister); }

HRESULT CAudioDXPlayer3::FinalConstruct()
{
    return ComBoundary([&] {
        m_core = std::make_unique<suitedevices::PlayerCore>(static_cast<suitedevices::PlayerEvents*>(this),
                                                            GetUnknown(), CLSID_AudioDXPlayer3, IID_IAudioDXPlayer3);
        return S_OK;
    });
}

void CAudioDXPlayer3::FinalRelease()
{
    // The core was given this object as its event target, so it goes first, while the object's
    // connections still stand.
    m_core.reset();
    UnadviseAllConnections();
}

STDMETHODIMP CAudioDXPlayer3::SetBufferLength(LONG Milliseconds)
{
    return ComBoundary([&] { return m_core->SetBufferLength(Milliseconds); });
}

STDMETHODIMP CAudioDXPlayer3::get_Volume(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineVolume(pVal, true); });
}
STDMETHODIMP CAudioDXPlayer3::put_Volume(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_LineVolume(newVal, true); });
}
STDMETHODIMP CAudioDXPlayer3::get_VolumeBalance(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    // The core works with a LONG, so the balance passes through a local and is narrowed. It starts
    // at 0, which the caller gets if the core fails without writing it.
    LONG b = 0;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineBalance(&b, true); });
    *pVal = SHORT(b);
    return hr;
}
STDMETHODIMP CAudioDXPlayer3::put_VolumeBalance(SHORT newVal)
{
    return ComBoundary([&] { return m_core->put_LineBalance(newVal, true); });
}

STDMETHODIMP CAudioDXPlayer3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    return ComBoundary([&] { return m_core->SetAdditionalParam(ParamName, ParamValue); });
}
