/*
 * Exposes a RecorderCore as the standard recorder. The core does the recording and the mixer work;
 * the members here check or convert arguments where the COM types differ and pass the call on
 * inside ComBoundary. In the other direction the core calls the Raise methods, which turn its
 * reports into events for the connected sinks. The switch and the advanced controls belong to the
 * input chosen with put_srcInputNum, so the choice of input comes before their use.
 */
#include "suite/devices/AudioRecord3.h"

#include "suite/devices/StoredProperty.h"

extern const char kRgs_AudioRecord3[];

OBJECT_ENTRY_AUTO(CLSID_AudioRecord3, CAudioRecord3)

HRESULT CAudioRecord3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioRecord3, bRegister); }

HRESULT CAudioRecord3::FinalConstruct()
{
    return ComBoundary([&] {
        // The explicit cast is allowed only inside the class, because RecorderEvents is a private
        // base.
        m_core = std::make_unique<suitedevices::RecorderCore>(static_cast<suitedevices::RecorderEvents*>(this),
                                                              GetUnknown(), CLSID_AudioRecord3, IID_IAudioRecord3);
        return S_OK;
    });
}

void CAudioRecord3::FinalRelease()
{
    // The core holds on to nothing here after this step, so no report can come from it once the
    // sinks are dropped.
    m_core.reset();
    UnadviseAllConnections();
}

void CAudioRecord3::RaiseEndArrayRecord(LONG frames)
{
    CComVariant v(frames);
    Fire_EndArrayRecord(v);
}

void CAudioRecord3::RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels)
{
    // This event does not use the proxy's Fire_ method: the helper gets the connection list m_cp
    // and the levels as they are.
    suitedevices::RaiseTimerToEachSink(m_cp, GetUnknown(), position, levels);
}

STDMETHODIMP CAudioRecord3::get_devSrcEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->HasDevice();
    return S_OK;
}

STDMETHODIMP CAudioRecord3::get_srcInputCount(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineCount(pVal); });
}
STDMETHODIMP CAudioRecord3::get_srcInputName(BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_LineName(pVal); });
}
STDMETHODIMP CAudioRecord3::get_srcInputNum(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineNum(pVal); });
}
STDMETHODIMP CAudioRecord3::put_srcInputNum(LONG newVal)
{
    // Inputs count from 1, and a number outside the list is refused with E_INVALIDARG, leaving the
    // current input as it was.
    return ComBoundary([&] { return m_core->put_LineNum(newVal); });
}
STDMETHODIMP CAudioRecord3::get_srcVolumeEnabled(VARIANT_BOOL* pVal)
{
    return ComBoundary([&] { return m_core->get_LineHasVolume(pVal); });
}
STDMETHODIMP CAudioRecord3::get_srcVolume(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineVolume(pVal); });
}
STDMETHODIMP CAudioRecord3::put_srcVolume(LONG newVal)
{
    // Writing goes through put_InputVolume, while reading uses the general get_LineVolume.
    return ComBoundary([&] { return m_core->put_InputVolume(newVal); });
}
STDMETHODIMP CAudioRecord3::get_srcVolumeBalanceEnabled(VARIANT_BOOL* pVal)
{
    return ComBoundary([&] { return m_core->get_LineHasBalance(pVal); });
}
STDMETHODIMP CAudioRecord3::get_srcVolumeBalance(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineBalance(pVal); });
}
STDMETHODIMP CAudioRecord3::put_srcVolumeBalance(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_LineBalance(newVal); });
}
STDMETHODIMP CAudioRecord3::get_srcSelect(VARIANT_BOOL* pVal)
{
    // Tested here, because the core only sees the address of the local below.
    if (!pVal) return E_POINTER;
    // Stays false if the call fails early, so the caller then reads VARIANT_FALSE together with
    // the error.
    bool on = false;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineSwitch(&on); });
    *pVal = on ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}
STDMETHODIMP CAudioRecord3::put_srcSelect(VARIANT_BOOL newVal)
{
    // Comparing with VARIANT_FALSE makes every nonzero value count as on, both VARIANT_TRUE (-1)
    // and a plain 1.
    return ComBoundary([&] { return m_core->put_LineSwitch(newVal != VARIANT_FALSE); });
}
STDMETHODIMP CAudioRecord3::get_srcAdvancedCount(LONG* pVal)
{
    // Yields the highest valid index and not the count: four controls give 3, none give -1.
    return ComBoundary([&] { return m_core->get_AdvancedCount(pVal); });
}
STDMETHODIMP CAudioRecord3::get_srcAdvancedName(LONG Index, BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_AdvancedName(Index, pVal); });
}
STDMETHODIMP CAudioRecord3::get_srcAdvancedValue(LONG Index, VARIANT* pVal)
{
    return ComBoundary([&] { return m_core->get_AdvancedValue(Index, pVal); });
}
STDMETHODIMP CAudioRecord3::put_srcAdvancedValue(LONG Index, VARIANT newVal)
{
    // A switch takes any number, with nonzero as on; other controls take 0 to 65535.
    return ComBoundary([&] { return m_core->put_AdvancedValue(Index, newVal); });
}

// These four lines supply the get_ and put_ pairs that the header declares for the AGC properties,
// so a new property needs a line here as well as its two declarations.
DEVICE_STORED_PROPERTY(CAudioRecord3, AGCLowLevel, agcLowLevel)
DEVICE_STORED_PROPERTY(CAudioRecord3, AGCHighLevel, agcHighLevel)
DEVICE_STORED_PROPERTY(CAudioRecord3, AGCAttackTime, agcAttackTime)
DEVICE_STORED_PROPERTY(CAudioRecord3, AGCEnabled, agcEnabled)

STDMETHODIMP CAudioRecord3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    // The core ignores the case of the name, and a later value replaces an earlier one of the same
    // name.
    return ComBoundary([&] { return m_core->SetAdditionalParam(ParamName, ParamValue); });
}
