#include "suite/devices/AudioPlayer3.h"

extern const char kRgs_AudioPlayer3[];

OBJECT_ENTRY_AUTO(CLSID_AudioPlayer3, CAudioPlayer3)

HRESULT CAudioPlayer3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioPlayer3, bRegister); }

HRESULT CAudioPlayer3::FinalConstruct()
{
    return ComBoundary([&] {
        m_core = std::make_unique<suitedevices::PlayerCore>(static_cast<suitedevices::PlayerEvents*>(this),
                                                            GetUnknown(), CLSID_AudioPlayer3, IID_IAudioPlayer3);
        return S_OK;
    });
}

void CAudioPlayer3::FinalRelease()
{
    m_core.reset();
    UnadviseAllConnections();
}

STDMETHODIMP CAudioPlayer3::OpenDevice(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelMask)
{
    return ComBoundary([&] { return m_core->OpenDevice(SampleRate, Channels, BitsPerSample, ChannelMask); });
}
STDMETHODIMP CAudioPlayer3::CloseDevice()
{
    return ComBoundary([&] { return m_core->CloseDevice(); });
}
STDMETHODIMP CAudioPlayer3::PlayArray(SAFEARRAY** Array)
{
    return ComBoundary([&] { return m_core->PlayArray(Array); });
}
STDMETHODIMP CAudioPlayer3::GetRecentArray(LONG Frames, SAFEARRAY** Array)
{
    return ComBoundary([&] { return m_core->GetRecentArray(Frames, Array); });
}
STDMETHODIMP CAudioPlayer3::SetTimerInterval(LONG Milliseconds)
{
    return ComBoundary([&] { return m_core->SetTimerInterval(Milliseconds); });
}

STDMETHODIMP CAudioPlayer3::get_devOutputCount(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceCount(pVal); });
}
STDMETHODIMP CAudioPlayer3::get_devOutputName(BSTR* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceName(pVal); });
}
STDMETHODIMP CAudioPlayer3::get_devOutputNum(LONG* pVal)
{
    return ComBoundary([&] { return m_core->get_DeviceNum(pVal); });
}
STDMETHODIMP CAudioPlayer3::put_devOutputNum(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_DeviceNum(newVal); });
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
    if (!pVal) return E_POINTER;
    LONG n = 0;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineNum(&n); });
    *pVal = SHORT(n);
    return hr;
}
STDMETHODIMP CAudioPlayer3::put_lineNum(SHORT newVal)
{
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
    bool sounding = true;
    HRESULT hr = ComBoundary([&] { return m_core->get_LineSwitch(&sounding); });
    *pVal = sounding ? 0 : 1;
    return hr;
}
STDMETHODIMP CAudioPlayer3::put_lineMute(LONG newVal)
{
    return ComBoundary([&] { return m_core->put_LineSwitch(newVal == 0); });
}
STDMETHODIMP CAudioPlayer3::get_lineAdvancedCount(LONG* pVal)
{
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

STDMETHODIMP CAudioPlayer3::get_LevelDynamicRange(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->levelDynamicRange;
    return S_OK;
}
STDMETHODIMP CAudioPlayer3::put_LevelDynamicRange(LONG newVal)
{
    m_core->levelDynamicRange = newVal;
    return S_OK;
}
STDMETHODIMP CAudioPlayer3::get_LevelTimeRange(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->levelTimeRange;
    return S_OK;
}
STDMETHODIMP CAudioPlayer3::put_LevelTimeRange(LONG newVal)
{
    m_core->levelTimeRange = newVal;
    return S_OK;
}
STDMETHODIMP CAudioPlayer3::get_LevelEnabled(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_core->levelEnabled;
    return S_OK;
}
STDMETHODIMP CAudioPlayer3::put_LevelEnabled(LONG newVal)
{
    m_core->levelEnabled = newVal;
    return S_OK;
}
