/*
 * Puts the mixer members of the standard player on top of a PlayerCore. FinalConstruct makes the
 * core, FinalRelease drops it, and the line members hand their work to it inside ComBoundary. What
 * is left to do here is to fit types: the core works with LONG and with an on/off switch where the
 * interface has SHORT and a mute value.
 */
#include "suite/devices/AudioPlayer3.h"

extern const char kRgs_AudioPlayer3[];

OBJECT_ENTRY_AUTO(CLSID_AudioPlayer3, CAudioPlayer3)

HRESULT CAudioPlayer3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioPlayer3, bRegister); }

HRESULT CAudioPlayer3::FinalConstruct()
{
    return ComBoundary([&] {
        // The cast is needed because make_unique could not itself convert to a private base.
        m_core = std::make_unique<suitedevices::PlayerCore>(static_cast<suitedevices::PlayerEvents*>(this),
                                                            GetUnknown(), CLSID_AudioPlayer3, IID_IAudioPlayer3);
        return S_OK;
    });
}

void CAudioPlayer3::FinalRelease()
{
    // The core goes first, since it was given this object as its event sink.
    m_core.reset();
    UnadviseAllConnections();
}

STDMETHODIMP CAudioPlayer3::get_lineCount(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineCount(pVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineName(BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_LineName(pVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineNum(SHORT* pVal)
{
    // The core gets the address of a local, so its own null test would not catch a null pVal.
    if (!pVal) return E_POINTER;
    // Starts at 0, so a call that fails before a number is stored hands back 0 with the error.
    LONG n = 0;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineNum(&n); });
    *pVal = SHORT(n);
    return hr;
}
STDMETHODIMP CAudioPlayer3::put_lineNum(SHORT newVal)
{
    // Numbers count from 1: the core takes one off, so 1 selects the line with index 0.
    return ComBoundary([&] { return m_core->put_LineNum(newVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineVolume(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_LineVolume(pVal); });
}
STDMETHODIMP CAudioPlayer3::put_lineVolume(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_LineVolume(newVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineVolumeBalance(SHORT* pVal)
{
    if (!pVal) return E_POINTER;
    LONG b = 0;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineBalance(&b); });
    *pVal = SHORT(b);
    return hr;
}
STDMETHODIMP CAudioPlayer3::put_lineVolumeBalance(SHORT newVal)
{
    return ComBoundary([&] { return m_core->put_LineBalance(newVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineMute(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // A call that fails before the switch is read leaves this true, and the caller gets 0, not
    // muted.
    bool sounding = true;
    // Switch and mute are opposites: on gives 0, off gives 1. Without a mixer the core reports
    // off, so the mute reads 1.
    HRESULT hr = ComBoundary([&] { return m_core->get_LineSwitch(&sounding); });
    *pVal = sounding ? 0 : 1;
    return hr;
}
STDMETHODIMP CAudioPlayer3::put_lineMute(LONG newVal)
{
    // Every nonzero value mutes: 0 turns the switch on, 1 and -1 turn it off.
    return ComBoundary([&] { return m_core->put_LineSwitch(newVal == 0); });
}
STDMETHODIMP CAudioPlayer3::get_lineAdvancedCount(LONG* pVal)
{
    // The core stores one less than the number of controls, so three controls give 2.
    return ComBoundary([&] { return m_core->get_AdvancedCount(pVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineAdvancedName(SHORT Index, BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_AdvancedName(Index, pVal); });
}
STDMETHODIMP CAudioPlayer3::get_lineAdvancedValue(SHORT Index, VARIANT* pVal)
{
    return ComBoundary([&] { return m_core->get_AdvancedValue(Index, pVal); });
}
STDMETHODIMP CAudioPlayer3::put_lineAdvancedValue(SHORT Index, VARIANT newVal)
{
    return ComBoundary([&] { return m_core->put_AdvancedValue(Index, newVal); });
}
